#!/usr/bin/env bash
# Runs the whole test suite in build-asan, the build of the sanitizer-build
# stage (built here if that stage did not run), under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, the Qt host's tests
# included, on a private X server. Any report fails the test it comes from;
# suppressions for third-party libraries only are in tests/sanitizers/.
# after: sanitizer-build
# usage: scripts/test.d/20-sanitizers.sh [BUILD_FOLDER]   (the folder is not used)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-asan
here=$(pwd)

mkdir -p "$build"
bash scripts/test.d/18-sanitizer-build.sh >"$build/build-again.log" 2>&1 || {
  tail -n 40 "$build/build-again.log" >&2
  exit 1
}

export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=suppressions=$here/tests/sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1
log=$build/sanitizers.log
# The random sessions of the model test on real windows: the main suite
# plays 20; here half of them, under the sanitizers, which keeps the full
# run under half an hour on two processors.
export TARN_MODEL_GUI_SEQUENCES=${TARN_MODEL_GUI_SEQUENCES:-10}
status=0
scripts/with-x ctest --test-dir "$build" --output-on-failure >"$log" 2>&1 || status=$?

reports=$(grep -cE '^(==[0-9]+==ERROR: (Address|Leak)Sanitizer|.*runtime error:)' "$log" || true)
summary=$(grep -E '^[0-9]+% tests passed' "$log" || true)
if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
  sed -n '/The following tests FAILED/,$p' "$log" >&2
  grep -E '(FAIL!|   (Actual|Expected|Loc))' "$log" | head -n 60 >&2 || true
  grep -E -A 30 '^(==[0-9]+==ERROR: (Address|Leak)Sanitizer|.*runtime error:)' "$log" | head -n 200 >&2 || true
  echo "sanitizers: FAILED: ${summary:-no summary}; $reports sanitizer reports; the log is in $log" >&2
  exit 1
fi
echo "sanitizers: $summary under ASan, LSan and UBSan; $reports reports"
