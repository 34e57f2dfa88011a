#!/usr/bin/env bash
# Tests of the main suite in build-asan, the build that the sanitizer-build
# check makes (scripts/test.d/18-sanitizer-build.sh, their setup fixture),
# under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, the
# Qt host's tests included, each on an X server of its own: the arguments
# choose them, as ctest's do. tests/stages runs every test of the main suite
# so, by name. Any report fails the test it comes from, even one from a
# child process whose status the test does not see; suppressions for
# third-party libraries only are in tests/sanitizers/.
# usage: scripts/test.d/20-sanitizers.sh CTEST_ARGS...   (e.g. -R '^road_test$')
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-asan
here=$(pwd)
[ -f "$build/CTestTestfile.cmake" ] ||
  { echo "sanitizers: no tests in $build: run scripts/test.d/18-sanitizer-build.sh first" >&2; exit 1; }

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=suppressions=$here/tests/sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# The random sessions of the model test on real windows: the main suite
# plays 20; here half of them, under the sanitizers.
export TARN_MODEL_GUI_SEQUENCES=${TARN_MODEL_GUI_SEQUENCES:-10}
status=0
# Verbose, so that a report in a passing test's output is seen too.
ctest --test-dir "$build" -V --no-tests=error "$@" >"$log" 2>&1 || status=$?

reports=$(grep -cE '^([0-9]+: )?(==[0-9]+==ERROR: (Address|Leak)Sanitizer|.*runtime error:)' "$log" || true)
summary=$(grep -E '^[0-9]+% tests passed' "$log" || true)
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
  sed -n '/The following tests FAILED/,$p' "$log" >&2
  grep -E '(FAIL!|   (Actual|Expected|Loc))' "$log" | head -n 60 >&2 || true
  grep -E -A 30 '^([0-9]+: )?(==[0-9]+==ERROR: (Address|Leak)Sanitizer|.*runtime error:)' "$log" | head -n 200 >&2 || true
  echo "sanitizers: FAILED: ${summary:-no summary}; $reports sanitizer reports; the whole log:" >&2
  cat "$log" >&2
  exit 1
fi
echo "sanitizers: $summary under ASan, LSan and UBSan; $reports reports"
