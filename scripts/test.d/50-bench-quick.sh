#!/usr/bin/env bash
# Runs every benchmark once, quickly, on the given build folder so that none
# of them rots. The figures are printed, never judged: timings on a shared
# machine pass or fail nothing.
set -euo pipefail
cd "$(dirname "$0")/../.."
bench/run-all --quick "${1:-build}"
