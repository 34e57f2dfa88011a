#!/usr/bin/env bash
# Fuzzes the registry on the recording host for a bounded time with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, starting from
# the seed corpus in tests/fuzz/corpus. Any crash, sanitizer report, broken
# invariant, leak or slow input fails the stage; the input that caused it is
# kept in build-fuzz/findings/.
# usage: scripts/test.d/30-fuzz.sh [BUILD_FOLDER]   (the folder is not used)
# TARN_FUZZ_SECONDS sets the fuzzing time (default 60); TARN_BUILD_JOBS the
# build's parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${TARN_FUZZ_SECONDS:-60}
build=build-fuzz

cmake --preset fuzz >/dev/null
cmake --build "$build" -j "${TARN_BUILD_JOBS:-$(nproc)}" --target registry_fuzzer

# The fuzzer adds what it finds to its first folder; the seeds stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/findings" "$work/corpus"
log=$build/fuzz.log
status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/bin/registry_fuzzer" -max_total_time="$seconds" -max_len=512 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/findings/" "$work/corpus" tests/fuzz/corpus >"$log" 2>&1 || status=$?

runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
elapsed=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 || true)
if [ "$status" -ne 0 ]; then
  grep -E 'invariant broken|ERROR|SUMMARY|Test unit written' "$log" >&2 || tail -n 40 "$log" >&2
  echo "fuzz: FAILED after ${runs:-?} runs; the input is in $build/findings/ and the log in $log" >&2
  exit 1
fi
echo "fuzz: ${runs:-?} runs in ${elapsed:-?} s, ${coverage:-cov: ?} coverage points, corpus $(find "$work/corpus" -type f | wc -l) inputs grown from $(find tests/fuzz/corpus -type f | wc -l) seeds, no finding"
