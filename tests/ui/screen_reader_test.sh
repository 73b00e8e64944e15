#!/usr/bin/env bash
# Starts a real display (Xvfb), a session bus with the accessibility bus, and
# the window on a source and a destination; screen_reader_check.py reads the
# window through the bus and encrypts with the keyboard alone. The output must
# decrypt to the source through the command line.
# Usage: screen_reader_test.sh ZELTACRYPT ZELTACRYPT-CLI
# Exit 77 (skipped) when the display or the accessibility tools are missing.
set -euo pipefail
window=$1 cli=$2
for tool in Xvfb xdotool dbus-launch /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is missing"; exit 77; }

folder=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # A server still on its way out removes the socket of the display it had,
  # which may be the next server's by then: it goes before the test ends.
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$folder"
}
trap cleanup EXIT

# Starts Xvfb on a free display and sets DISPLAY once a client can connect.
# A busy machine can take many seconds to bring the server up. Without
# -noreset the server starts over whenever its last client leaves (the probe
# below, or a tool between two steps), and a client that connects meanwhile is
# refused.
start_display() {
  : >"$folder/display"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
  server=$!
  for _ in $(seq 600); do [ -s "$folder/display" ] && break; sleep 0.1; done
  [ -s "$folder/display" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; return 1; }
  export DISPLAY=":$(cat "$folder/display")"
  for _ in $(seq 100); do
    if xdotool getmouselocation >/dev/null 2>&1; then pids+=("$server"); return 0; fi
    sleep 0.1
  done
  kill "$server" 2>/dev/null; wait "$server" 2>/dev/null
  return 1
}
started=0
for _ in 1 2 3; do start_display && { started=1; break; }; done
((started)) || { echo "no display could be started:" >&2; cat "$folder/xvfb.log" >&2; exit 1; }
eval "$(dbus-launch --sh-syntax)"
pids+=("$DBUS_SESSION_BUS_PID")
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)

head -c 300000 /dev/urandom >"$folder/plain"
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$window" "$folder/plain" "$folder/out.zc" &
pids+=($!)
window_id=$(timeout 20 xdotool search --sync --name '^Zelta Crypt$' | head -n1)
xdotool windowfocus --sync "$window_id"

/usr/bin/python3 "$(dirname "$0")/screen_reader_check.py"
ZELTACRYPT_PASSWORD='Sesame 1234' "$cli" decrypt -q -m 2 -t 3 "$folder/out.zc" "$folder/back"
cmp "$folder/plain" "$folder/back"
echo "the keyboard alone encrypted the file"
