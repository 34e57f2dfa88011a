#!/usr/bin/env bash
# Builds everything again with AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer in build-asan: the setup fixture of the
# sanitizers tests (tests/stages, scripts/test.d/20-sanitizers.sh).
# usage: scripts/test.d/18-sanitizer-build.sh
# TARN_BUILD_JOBS sets the build's parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/../.."

# The asan preset: -O1 keeps the run fast enough and the reports exact; line
# tables are all the reports need, and they build far quicker than full
# debug information. Warnings are errors there too.
cmake --preset asan >/dev/null
cmake --build build-asan -j "${TARN_BUILD_JOBS:-$(nproc)}"
# The tests that GoogleTest's programs list are listed now, once: the
# sanitizers tests then only read the lists, never write them side by side.
ctest --test-dir build-asan -N >/dev/null
