#!/usr/bin/env bash
# Writes the pictures of the window that README and docs/window.md show, drawn
# on the offscreen platform (no display needed) on a screen large enough for
# scale 2:
#   docs/window.png         scale 1
#   docs/window-scale2.png  scale 2 (QT_SCALE_FACTOR=2), twice the pixels
#   docs/window-dark.png    scale 1, under a dark palette
#   docs/window-repeat.png  the password asked again before encrypting
#   docs/window-replace.png the question before a destination that exists is replaced
#   docs/window-tooltip.png the tooltip of method 2
#   docs/window-batch.png   holding three sources, the source field's tooltip listing them
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DZELTA_BUILD_BENCH=OFF -DZELTA_BUILD_TESTS=ON >/dev/null
cmake --build build -j2 --target ui_screenshot
screen=$(mktemp)
trap 'rm -f "$screen"' EXIT
echo '{"screens": [{"name": "docs", "x": 0, "y": 0, "width": 2560, "height": 1600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}' >"$screen"
export QT_QPA_PLATFORM="offscreen:configfile=$screen"
build/ui_screenshot docs/window.png
QT_SCALE_FACTOR=2 build/ui_screenshot docs/window-scale2.png
build/ui_screenshot --dark docs/window-dark.png
build/ui_screenshot --repeat docs/window-repeat.png
build/ui_screenshot --replace docs/window-replace.png
build/ui_screenshot --tooltip docs/window-tooltip.png
build/ui_screenshot --batch docs/window-batch.png
