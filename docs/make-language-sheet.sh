#!/usr/bin/env bash
# Draws the window in every language the catalogues of po/ give, on the
# offscreen platform (no display needed), at scale 1:
#   docs/languages/window-LL.png  one picture per language, English first
#   docs/window-languages.png     the contact sheet joining them
# Run it again whenever a translation changes. The pictures use the fonts that
# ./test.sh installs (scripts/install-deps.sh test): without them Thai, CJK,
# Arabic and Hebrew show as empty boxes.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DZELTA_BUILD_BENCH=OFF -DZELTA_BUILD_TESTS=ON >/dev/null
cmake --build build -j2 --target ui_language_sheet
export QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/ui/screen_1920x1080.json"
# The languages are the program's to choose: the caller's locale plays no part.
LANGUAGE= LC_ALL=C.UTF-8 build/ui_language_sheet docs
