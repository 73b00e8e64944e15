#!/usr/bin/env bash
# Builds the two Debian packages in Release into build-package/ (zeltacrypt-cli:
# the command line; zeltacrypt: the window and the desktop's files) and, with
# --install, installs both with apt (which brings their dependencies).
# Usage: scripts/build-package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTA_BUILD_TESTS=OFF -DZELTA_BUILD_BENCH=OFF
rm -f build-package/zeltacrypt_*.deb build-package/zeltacrypt-cli_*.deb
cmake --build build-package -j "$(nproc)" --target package
debs=(build-package/zeltacrypt-cli_*.deb build-package/zeltacrypt_*.deb)
echo "built ${debs[*]}"
if [ "${1:-}" = "--install" ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y "${debs[@]/#/./}"
fi
