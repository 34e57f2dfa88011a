#!/usr/bin/env bash
# Builds everything again with AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer in build-asan, for the sanitizers stage.
# lane: processor
# usage: scripts/test.d/18-sanitizer-build.sh [BUILD_FOLDER]   (the folder is not used)
set -euo pipefail
cd "$(dirname "$0")/../.."

# The asan preset: -O1 keeps the run fast enough and the reports exact; line
# tables are all the reports need, and they build far quicker than full
# debug information. Warnings are errors there too.
cmake --preset asan >/dev/null
cmake --build build-asan -j "$(nproc)"
