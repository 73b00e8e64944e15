#!/usr/bin/env bash
# Writes docs/window.png, the picture of the window that README shows: drawn
# on the offscreen platform, so no display is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DZELTA_BUILD_BENCH=OFF -DZELTA_BUILD_TESTS=ON >/dev/null
cmake --build build -j2 --target ui_screenshot
QT_QPA_PLATFORM=offscreen build/ui_screenshot docs/window.png
