#!/usr/bin/env bash
# The tests labelled "window" (places, hide and show, focus, the keyboard,
# close box, message box, centring, hints) under every window manager of
# scripts/window-managers.sh but openbox, which the main suite already ran
# them under. TARN_WMS chooses others.
# usage: scripts/test.d/80-window-managers.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: $0 BUILD_FOLDER}
. scripts/window-managers.sh

failed=()
for wm in ${TARN_WMS:-${TARN_WINDOW_MANAGERS#openbox }}; do
  start=$SECONDS
  log=$build/window-manager-$wm.log
  if TARN_WM=$wm scripts/with-x ctest --test-dir "$build" -L window --output-on-failure >"$log" 2>&1; then
    echo "$wm: passed ($((SECONDS - start)) s)"
  else
    echo "$wm: FAILED ($((SECONDS - start)) s); from $log:"
    grep -E '^(FAIL!|   (Actual|Expected|Loc))' "$log" | head -n 40 || tail -n 40 "$log"
    failed+=("$wm")
  fi
done
[ ${#failed[@]} -eq 0 ] || { echo "window managers with failures: ${failed[*]}" >&2; exit 1; }
