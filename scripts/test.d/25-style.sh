#!/usr/bin/env bash
# Checks the house format (clang-format 14, .clang-format) of every C++ file
# and runs clang-tidy 14 (.clang-tidy) over every source file of the build:
# scripts/format --check and scripts/lint. scripts/format mends the format.
# usage: scripts/test.d/25-style.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: $0 BUILD_FOLDER}

status=0
if scripts/format --check >"$build/format.log"; then
  tail -n 1 "$build/format.log"
else
  cat "$build/format.log" >&2
  echo "style: run scripts/format" >&2
  status=1
fi
scripts/lint "$build" || status=1
exit "$status"
