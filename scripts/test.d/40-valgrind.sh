#!/usr/bin/env bash
# Runs the whole road (login, every window opened, typed into and closed,
# "Exit", "Yes") under valgrind's memcheck on a private X server. Fails on
# any invalid access, use of uninitialised memory or definitely lost block
# that third_party.supp does not explain, and prints the leak figures.
# usage: scripts/test.d/40-valgrind.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: $0 BUILD_FOLDER}
log=$build/valgrind-road.log
status=0
scripts/with-x valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=99 \
  --num-callers=40 --gen-suppressions=all --suppressions=tests/valgrind/third_party.supp --log-file="$log" \
  "$build/bin/whole_road_test" -platform xcb >"$build/valgrind-road.out" 2>&1 || status=$?

figure() { sed -n "s/^==[0-9]*== *$1: *\([0-9,]*\) bytes in \([0-9,]*\) blocks.*/\1 bytes in \2 blocks/p" "$log" | tail -n 1; }
errors=$(sed -n 's/^==[0-9]*== ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log" | tail -n 1)
suppressed=$(sed -n 's/^==[0-9]*== ERROR SUMMARY: .*(suppressed: \([0-9]*\) from.*/\1/p' "$log" | tail -n 1)
if [ "$status" -ne 0 ]; then
  cat "$build/valgrind-road.out" >&2
  grep -A 40 -E '^==[0-9]*== (Invalid|Conditional|Use of|Syscall param|Mismatched|Source and destination|Argument|[0-9,]+ (\([^)]*\) )?bytes in [0-9,]+ blocks are definitely)' "$log" >&2 || true
  echo "valgrind: FAILED (status $status, ${errors:-?} errors); the full log is in $log" >&2
  exit 1
fi
echo "valgrind: the road ran clean: ${errors} errors (${suppressed} suppressed in third-party code);" \
  "definitely lost $(figure 'definitely lost'), indirectly lost $(figure 'indirectly lost')," \
  "possibly lost $(figure 'possibly lost'), still reachable $(figure 'still reachable')"
