#!/usr/bin/env bash
# Starts a real display (Xvfb), a session bus with the accessibility bus, and
# the window on a source and a destination; screen_reader_check.py reads the
# window through the bus and encrypts with the keyboard alone. The output must
# decrypt to the source through the command line.
# Usage: screen_reader_test.sh ZELTACRYPT ZELTACRYPT-CLI
# Exit 77 (skipped) when the display or the accessibility tools are missing.
set -euo pipefail
window=$1 cli=$2
source "$(dirname "$0")/display_session.sh"

head -c 300000 /dev/urandom >"$folder/plain"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$window" "$folder/plain" "$folder/out.zc" &
pids+=($!)
window_id=$(timeout 20 xdotool search --sync --name '^Zelta Crypt$' | head -n1)
xdotool windowfocus --sync "$window_id"

/usr/bin/python3 "$(dirname "$0")/screen_reader_check.py"
ZELTACRYPT_PASSWORD='Sesame 1234' "$cli" decrypt -q -m 2 -t 3 "$folder/out.zc" "$folder/back"
cmp "$folder/plain" "$folder/back"
echo "the keyboard alone encrypted the file"
