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

# until_ok SECONDS WHAT COMMAND...: polls COMMAND until it succeeds; fails,
# naming WHAT and showing the run's output, when the deadline passes or
# scripts/run has ended first.
until_ok() {
  local seconds=$1 what=$2
  local deadline=$((SECONDS + seconds))
  shift 2
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "scripts/run ended while waiting for $what; its output:" >&2
      tail -n 40 "$log" >&2
      exit 1
    fi
    [ "$SECONDS" -lt "$deadline" ] || { echo "no $what within $seconds s" >&2; tail -n 40 "$log" >&2; exit 1; }
    sleep 0.2
  done
}

# has_keyboard TITLE: the window titled TITLE is mapped, and both the window
# manager and the X server give it the keyboard.
has_keyboard() {
  local windows focus active
  windows=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) || return 1
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  active=$(xdotool getactivewindow 2>/dev/null) || return 1
  grep -qx "$focus" <<<"$windows" && grep -qx "$active" <<<"$windows"
}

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
[ "$status" -eq 0 ] || { echo "scripts/run ended with status $status; its output:" >&2; tail -n 40 "$log" >&2; exit 1; }
