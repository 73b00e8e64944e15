#!/usr/bin/env bash
# Checks the built packages as Debian's tools see them: lintian reports no
# error, each package holds the files it should and none of the other's, the
# command line's package depends on no Qt or display library and takes over
# from the single package of 1.0.0, the window's depends on it at the same
# version, and the desktop's files it holds pass their validators and are the
# ones the tests under tests/dist/ check: the file managers' actions as the
# build merged the translations into them (dist/file-manager/ under the build
# folder that holds the package), Thunar's snippet as it stands in the sources.
# Usage: dist/check-package.sh build/zeltacrypt-cli_VERSION_ARCH.deb build/zeltacrypt_VERSION_ARCH.deb
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
(($# > 0)) || { echo "usage: $0 PACKAGE.deb..." >&2; exit 2; }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT

contents_of() {
  dpkg-deb --contents "$1" | awk '{print $NF}' | grep -v '/$'
}

expect_files() {
  local deb=$1
  shift
  local contents missing=0
  contents=$(contents_of "$deb")
  for file in "$@"; do
    grep -qxF -- "$file" <<<"$contents" || { echo "missing from $deb: $file"; missing=1; }
  done
  ((missing == 0))
}

expect_field() {
  local deb=$1 field=$2 expected=$3 got
  got=$(dpkg-deb -f "$deb" "$field")
  [ "$got" = "$expected" ] || { echo "$deb: $field is '$got', expected '$expected'"; return 1; }
}

check_cli_package() {
  local deb=$1 depends
  expect_files "$deb" \
    ./usr/bin/zeltacrypt-cli \
    ./usr/share/man/man1/zeltacrypt-cli.1.gz \
    ./usr/share/bash-completion/completions/zeltacrypt-cli \
    ./usr/share/doc/zeltacrypt-cli/copyright \
    ./usr/share/doc/zeltacrypt-cli/changelog.gz
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  if grep -qiE '(^|[ ,|])(libqt|qt6|libgl|libegl|libopengl|libx11|libxcb|libxkb|libwayland|libfontconfig|libfreetype|libdbus|libgtk)' <<<"$depends"; then
    echo "$deb depends on Qt or a display library"
    return 1
  fi
  expect_field "$deb" Recommends "xdg-utils, libc-l10n"
  expect_field "$deb" Breaks "zeltacrypt (<< 1.1.0)"
  expect_field "$deb" Replaces "zeltacrypt (<< 1.1.0)"
}

check_window_package() {
  local deb=$1 root=$unpacked/window
  local expected=(
    ./usr/bin/zeltacrypt
    ./usr/share/man/man1/zeltacrypt.1.gz
    ./usr/share/applications/zeltacrypt.desktop
    ./usr/share/metainfo/org.example.zelta_crypt.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/zeltacrypt.svg
    ./usr/share/icons/hicolor/scalable/mimetypes/application-x-zelta-encrypted.svg
    ./usr/share/mime/packages/zeltacrypt.xml
    ./usr/share/doc/zeltacrypt/copyright
    ./usr/share/doc/zeltacrypt/changelog.gz
    ./usr/share/doc/zeltacrypt/thunar-uca.xml
  )
  for size in 16 22 24 32 48 64 128 256; do
    expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/zeltacrypt.png"
               "./usr/share/icons/hicolor/${size}x${size}/mimetypes/application-x-zelta-encrypted.png")
  done
  # Each installed file-manager action, and the file of the build's (or, for Thunar,
  # the sources') dist/file-manager/ it must be.
  local merged
  merged=$(cd "$(dirname "$deb")" && pwd)/dist/file-manager
  local actions=(
    usr/share/nautilus-python/extensions/zeltacrypt.py=$merged/nautilus/zeltacrypt.py
    usr/share/doc/zeltacrypt/thunar-uca.xml=$source_dir/dist/file-manager/thunar/uca.xml
  )
  for action in encrypt decrypt; do
    actions+=(usr/share/kio/servicemenus/zeltacrypt-$action.desktop=$merged/dolphin/zeltacrypt-$action.desktop
              usr/share/nemo/actions/zeltacrypt-$action.nemo_action=$merged/nemo/zeltacrypt-$action.nemo_action
              usr/share/file-manager/actions/zeltacrypt-$action.desktop=$merged/caja/zeltacrypt-$action.desktop)
  done
  for pair in "${actions[@]}"; do
    expected+=("./${pair%%=*}")
  done
  expect_files "$deb" "${expected[@]}"

  echo "Depends: $(dpkg-deb -f "$deb" Depends)"
  local version
  version=$(dpkg-deb -f "$deb" Version)
  dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//' | grep -qxF "zeltacrypt-cli (= $version)" ||
    { echo "$deb does not depend on zeltacrypt-cli (= $version)"; return 1; }
  # Qt's own words in the window's language come from Qt's translations.
  expect_field "$deb" Recommends "xdg-utils, libc-l10n, qt6-translations-l10n"

  echo "-- the desktop's files of $deb"
  mkdir -p "$root"
  dpkg-deb -x "$deb" "$root"
  desktop-file-validate "$root/usr/share/applications/zeltacrypt.desktop"
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.zelta_crypt.metainfo.xml"
  bash "$source_dir/tests/dist/mime_type_test.sh" "$root/usr/share/mime/packages/zeltacrypt.xml" \
    "$root/usr/share/applications/zeltacrypt.desktop"
  python3 -c 'import py_compile, sys; py_compile.compile(sys.argv[1], cfile=sys.argv[2], doraise=True)' \
    "$root/usr/share/nautilus-python/extensions/zeltacrypt.py" "$unpacked/extension.pyc"
  local differ=0
  for pair in "${actions[@]}"; do
    cmp -s "$root/${pair%%=*}" "${pair#*=}" ||
      { echo "$deb: /${pair%%=*} is not ${pair#*=}, which the tests check"; differ=1; }
  done
  ((differ == 0))
}

declare -A owner=()
for deb in "$@"; do
  package=$(dpkg-deb -f "$deb" Package)
  echo "== $package ($deb)"
  echo "-- lintian"
  lintian --fail-on error --tag-display-limit 0 "$deb"
  echo "-- contents and relations"
  case $package in
    zeltacrypt-cli) check_cli_package "$deb" ;;
    zeltacrypt) check_window_package "$deb" ;;
    *) echo "unknown package $package"; exit 1 ;;
  esac
  while read -r file; do
    if [ -n "${owner[$file]:-}" ]; then
      echo "both $package and ${owner[$file]} hold $file"
      exit 1
    fi
    owner[$file]=$package
  done < <(contents_of "$deb")
  echo "package checked: $deb"
done
