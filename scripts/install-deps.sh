#!/usr/bin/env bash
# Installs, from Debian's packages only, whatever this project needs and the
# machine lacks. Usage: scripts/install-deps.sh build|package|test|bench
set -euo pipefail

# dpkg-dev gives the hardening flags (dpkg-buildflags) and, with file, the
# package's dependencies (dpkg-shlibdeps); devscripts checks the flags (hardening-check).
# gettext compiles the translations and merges them into the desktop's files,
# python3 into the Nautilus extension; the tests make locales with localedef
# (locales) and read glibc's own translations (libc-l10n) and Qt's
# (qt6-translations-l10n); the window's texts are measured and pictured with
# fonts for every script the translations use (Noto, Noto CJK, TLWG for Thai).
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev dpkg-dev gettext python3)
case "${1:-build}" in
  package) packages+=(file) ;;
  test)  packages+=(libgtest-dev libgmock-dev libssl-dev zlib1g-dev clang libclang-rt-14-dev python3 xauth
                    file lintian desktop-file-utils appstream devscripts libxml2-utils shared-mime-info
                    xvfb xdotool dbus-x11 at-spi2-core python3-pyatspi locales libc-l10n
                    qt6-translations-l10n fonts-noto-core fonts-noto-cjk fonts-thai-tlwg) ;;
  bench) packages+=(libbenchmark-dev libssl-dev zlib1g-dev openssl hyperfine libgtest-dev libgmock-dev) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]})) || exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
