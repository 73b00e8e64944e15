# Sourced by the tests that need a real display: checks the tools, starts Xvfb
# on a free display, a session bus and the accessibility bus, and ends them all
# when the test's shell exits. Leaves $folder (a temporary folder, removed at the
# end) and $pids (add the test's own processes, ended at the end too).
# Exits 77 (skipped) when the display or the accessibility tools are missing.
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

