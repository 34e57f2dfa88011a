#!/usr/bin/env bash
# `bash scripts/run` as a newcomer runs it, in the checkout it is started
# in, on the X display it is given: it builds and starts the console, and
# once the login window has the keyboard, Escape cancels the login, which
# ends the program; scripts/run must then end with status 0. Nothing waits
# on the clock but the deadlines.
# usage: first_run.sh LOG (run from the checkout, inside scripts/with-x)
set -euo pipefail
log=${1:?usage: first_run.sh LOG}
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null || true' EXIT

program=scripts/run
on_failure() {
  echo "the output of scripts/run:" >&2
  tail -n 40 "$log" >&2
}
. tests/common/x_waits.sh

bash scripts/run >"$log" 2>&1 &
pid=$!
# The deadline takes in the configure and the build of a fresh clone.
until_ok 1200 "'TARN Login' with the keyboard" has_keyboard "TARN Login"
xdotool key Escape
ended() { ! kill -0 "$pid" 2>/dev/null; }
until_ok 20 "the end of scripts/run after Escape" ended
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || { echo "scripts/run ended with status $status" >&2; on_failure; exit 1; }
