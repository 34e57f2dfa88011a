#!/usr/bin/env bash
# Runs a test of the Qt host on an X server of its own (scripts/with-x, with
# the window manager TARN_WM names), so that ctest can run any number of
# them side by side without one test's windows, focus or keys reaching
# another. Where what it needs is missing (Xvfb, xdotool) it exits 77,
# which ctest reports as a skip, saying why, instead of an abort in the
# toolkit.
# usage: needs_x.sh [-s WIDTHxHEIGHT] TEST [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
skip() {
  echo "skipped: $*"
  exit 77
}
if [ -z "${TARN_ON_OWN_X:-}" ]; then
  command -v Xvfb >/dev/null || skip "Xvfb is not installed (scripts/deps.sh lists what the tests need)"
  command -v xdotool >/dev/null || skip "xdotool is not installed"
  size=()
  if [ "${1:-}" = "-s" ]; then size=(-s "$2"); shift 2; fi
  TARN_ON_OWN_X=1 exec "$here/../../scripts/with-x" "${size[@]}" "$0" "$@"
fi
xdotool getdisplaygeometry >/dev/null 2>&1 || skip "the X display $DISPLAY cannot be reached"
exec "$@"
