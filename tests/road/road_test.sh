#!/usr/bin/env bash
# The whole road on the real program, driven through the X server as an
# operator would: log in, open the exit question from the console, confirm,
# and the process ends with status 0. Each key goes to a window only once
# that window has the keyboard; nothing waits on the clock.
# It needs an X display and xdotool: ctest runs it through
# tests/gui/needs_x.sh, which skips it with the reason where either lacks.
# usage: road_test.sh TARN
set -euo pipefail
tarn=${1:?usage: road_test.sh TARN}
config=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$config"
}
trap cleanup EXIT

program=tarn
. "$(dirname "$0")/../common/x_waits.sh"

# Input through the compositor where the session has a tool for it (a
# Wayland session of scripts/with-x), with XTEST otherwise.
input=xdotool
if command -v compositor-input >/dev/null; then input=compositor-input; fi

# An empty settings folder: the default password applies.
XDG_CONFIG_HOME=$config "$tarn" &
pid=$!
until_ok 20 "'TARN Login' with the keyboard" has_keyboard "TARN Login"
# The user name field has the focus; Alt+P moves to the password.
"$input" type --delay 20 "operator"
"$input" key alt+p
"$input" type --delay 20 "quill"
"$input" key Return
until_ok 20 "'TARN Tools' with the keyboard" has_keyboard "TARN Tools"
# The console's only focusable control is "Exit"; the question starts on "Yes".
"$input" key Return
until_ok 20 "'Attention!' with the keyboard" has_keyboard "Attention!"
"$input" key Return
ended() { ! kill -0 "$pid" 2>/dev/null; }
until_ok 10 "end of tarn after Yes" ended
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { echo "tarn ended with status $status" >&2; exit 1; }
echo "road: login, console, exit question, Yes: ended with status 0"
