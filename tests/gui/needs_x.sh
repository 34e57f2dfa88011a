#!/usr/bin/env bash
# Runs a test of the Qt host when what it needs is there: an X display that
# can be reached and xdotool for real input. Otherwise it exits 77, which
# ctest reports as a skip, saying why, instead of an abort in the toolkit.
# usage: needs_x.sh TEST [ARGS...]
set -euo pipefail
skip() {
  echo "skipped: $*"
  exit 77
}
command -v xdotool >/dev/null || skip "xdotool is not installed"
[ -n "${DISPLAY:-}" ] || skip "no X display (run the tests inside scripts/with-x)"
xdotool getdisplaygeometry >/dev/null 2>&1 || skip "the X display $DISPLAY cannot be reached"
exec "$@"
