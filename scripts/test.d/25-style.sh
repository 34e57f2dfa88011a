#!/usr/bin/env bash
# Checks the house format (clang-format 14, .clang-format) of every C++ file
# and runs clang-tidy 14 (.clang-tidy) over every source file of the build:
# scripts/format --check and scripts/lint. scripts/format mends the format.
# lane: processor
# usage: scripts/test.d/25-style.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:?usage: $0 BUILD_FOLDER}

# Both are enforced; enforce_*=0 turns a check into a report while a new
# rule's findings are being mended.
enforce_format=1
enforce_lint=1

status=0
if scripts/format --check >"$build/format.log"; then
  tail -n 1 "$build/format.log"
elif [ "$enforce_format" -eq 1 ]; then
  cat "$build/format.log" >&2
  echo "style: run scripts/format" >&2
  status=1
else
  echo "$(tail -n 1 "$build/format.log") (not enforced yet)"
fi

if [ "$enforce_lint" -eq 1 ]; then
  scripts/lint "$build" || status=1
else
  echo "lint: not enforced yet (scripts/lint $build runs it)"
fi
exit "$status"
