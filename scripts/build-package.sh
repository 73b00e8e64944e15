#!/usr/bin/env bash
# Builds the Debian package of both programs in Release into build-package/
# and, with --install, installs it with apt (which brings its dependencies).
# Usage: scripts/build-package.sh [--install]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTA_BUILD_TESTS=OFF -DZELTA_BUILD_BENCH=OFF
rm -f build-package/zeltacrypt_*.deb
cmake --build build-package -j "$(nproc)" --target package
deb=$(ls build-package/zeltacrypt_*.deb)
echo "built $deb"
if [ "${1:-}" = "--install" ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y "./$deb"
fi
