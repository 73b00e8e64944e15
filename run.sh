#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the window
# (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELTA_BUILD_BENCH=OFF -DZELTA_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)"
if [ -x build/zeltacrypt ]; then
  exec build/zeltacrypt "$@"
fi
exec build/zeltacrypt-cli --help
