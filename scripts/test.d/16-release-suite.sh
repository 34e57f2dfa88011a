#!/usr/bin/env bash
# The main suite on the Release build of the packager-builds stage (built
# here if that stage did not run), the soak left out: it repeats what the
# whole-road test does, for memory growth that -O3 does not change, and it
# is the longest test.
# after: packager-builds
# usage: scripts/test.d/16-release-suite.sh [BUILD_FOLDER]   (the folder is not used)
# TARN_RELEASE_BUILD names another folder for the Release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
release=${TARN_RELEASE_BUILD:-build-release}

cmake --preset release -B "$release" >/dev/null
# Nothing to do after the packager-builds stage.
cmake --build "$release" >"$release/build-again.log" 2>&1 || {
  tail -n 40 "$release/build-again.log" >&2
  exit 1
}
log=$release/ctest.log
# The random sessions of the model test on real windows: the main suite
# plays 20; here a third of them look for what -O3 alone brings out, which
# keeps the full run under half an hour on two processors.
export TARN_MODEL_GUI_SEQUENCES=${TARN_MODEL_GUI_SEQUENCES:-7}
if ! scripts/with-x ctest --test-dir "$release" --output-on-failure --label-exclude soak >"$log" 2>&1; then
  sed -n '/The following tests FAILED/,$p' "$log" >&2
  grep -E '(FAIL!|   (Actual|Expected|Loc))' "$log" | head -n 60 >&2 || true
  echo "release suite: failed in $release; the log is in $log" >&2
  exit 1
fi
echo "release suite: $(grep -E '^[0-9]+% tests passed' "$log") in $release (the soak left out)"
