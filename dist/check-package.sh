#!/usr/bin/env bash
# Checks a built package as Debian's tools see it: lintian reports no error,
# the package holds every file a desktop expects, and the desktop entry and the
# AppStream metadata it holds pass their validators.
# Usage: dist/check-package.sh build/zeltacrypt_VERSION_ARCH.deb
set -euo pipefail
deb=${1:?usage: $0 PACKAGE.deb}

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb"

echo "-- contents"
expected=(
  ./usr/bin/zeltacrypt
  ./usr/bin/zeltacrypt-cli
  ./usr/share/applications/zeltacrypt.desktop
  ./usr/share/metainfo/org.example.zelta_crypt.metainfo.xml
  ./usr/share/icons/hicolor/scalable/apps/zeltacrypt.svg
  ./usr/share/man/man1/zeltacrypt.1.gz
  ./usr/share/man/man1/zeltacrypt-cli.1.gz
  ./usr/share/bash-completion/completions/zeltacrypt-cli
  ./usr/share/doc/zeltacrypt/copyright
  ./usr/share/doc/zeltacrypt/changelog.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/zeltacrypt.png")
done
contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
missing=0
for file in "${expected[@]}"; do
  grep -qxF -- "$file" <<<"$contents" || { echo "missing from the package: $file"; missing=1; }
done
((missing == 0))

echo "-- desktop entry and AppStream metadata"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/zeltacrypt.desktop"
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.example.zelta_crypt.metainfo.xml"

echo "package checked: $deb"
