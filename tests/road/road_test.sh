#!/usr/bin/env bash
# The whole road on the real program, driven through the X server as an
# operator would: log in, open the exit question from the console, confirm,
# and the process ends with status 0.
set -euo pipefail
tarn=$1
config=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT

# Polls rather than --sync, which fails when a window it is inspecting goes
# away under it.
wait_for_window() {
  for _ in $(seq 200); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "no window titled '$1'" >&2
  exit 1
}

# An empty settings folder: the default password applies.
XDG_CONFIG_HOME=$config "$tarn" &
pid=$!
wait_for_window "TARN Login"
sleep 0.2
xdotool type --delay 20 "operator"
xdotool key alt+p
xdotool type --delay 20 "quill"
xdotool key Return
wait_for_window "TARN Tools"
sleep 0.2
# The console's only focusable control is "Exit"; the question starts on "Yes".
xdotool key Return
wait_for_window "Attention!"
sleep 0.2
xdotool key Return
status=0
timeout 10 tail --pid="$pid" -f /dev/null || { echo "tarn did not end after Yes" >&2; exit 1; }
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { echo "tarn ended with status $status" >&2; exit 1; }
echo "road: login, console, exit question, Yes: ended with status 0"
