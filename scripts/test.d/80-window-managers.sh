#!/usr/bin/env bash
# The tests labelled "window" (places, hide and show, focus, the keyboard,
# close box, message box, centring, hints) under every window manager of
# scripts/window-managers.sh but openbox, which the main suite already ran
# them under. TARN_WMS chooses others. Each manager takes one to two
# minutes, nearly all of it waiting on the manager, so in the full run this
# stage runs beside the others:
# beside: yes
# usage: scripts/test.d/80-window-managers.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: $0 BUILD_FOLDER}
. scripts/window-managers.sh

# The window managers are installed only for this stage.
. scripts/deps.sh
wms=${TARN_WMS:-${TARN_WINDOW_MANAGERS#openbox }}
for wm in $wms; do ensure_packages $(window_manager_packages "$wm"); done

failed=()
for wm in $wms; do
  start=$SECONDS
  log=$build/window-manager-$wm.log
  # A test that hangs under one manager must not hold up the others. An
  # input a manager is known to drop is made again inside the test, by its
  # policy (tests/gui/window_manager.hpp), and each such repeat is printed
  # here. A failed test fails the stage: it is printed, never run again.
  if TARN_WM=$wm scripts/with-x ctest --test-dir "$build" -L window --timeout 300 -V \
    --output-on-failure >"$log" 2>&1; then
    echo "$wm: passed ($((SECONDS - start)) s)"
  else
    echo "$wm: FAILED ($((SECONDS - start)) s); from $log:"
    grep -E '(FAIL!|   (Actual|Expected|Loc))' "$log" | head -n 60 || tail -n 40 "$log"
    failed+=("$wm")
  fi
  grep -E '^(QINFO  : .*)?REPEAT|REPEAT under' "$log" | sed "s/^/  $wm: /" || true
done
[ ${#failed[@]} -eq 0 ] || { echo "window managers with failures: ${failed[*]}" >&2; exit 1; }
