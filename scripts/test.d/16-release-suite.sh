#!/usr/bin/env bash
# Tests of the main suite on the Release build that the packager-builds
# check makes (scripts/test.d/15-packager-builds.sh, their setup fixture):
# the arguments choose them, as ctest's do. tests/stages runs each test of
# the main suite so, by name, but the soak: it repeats what the whole-road
# test does, for memory growth that -O3 does not change, and it is the
# longest test.
# usage: scripts/test.d/16-release-suite.sh CTEST_ARGS...   (e.g. -R '^road_test$')
# TARN_RELEASE_BUILD names another folder for the Release build.
set -euo pipefail
cd "$(dirname "$0")/../.."
release=${TARN_RELEASE_BUILD:-build-release}
[ -f "$release/CTestTestfile.cmake" ] ||
  { echo "release suite: no tests in $release: run scripts/test.d/15-packager-builds.sh first" >&2; exit 1; }

# The random sessions of the model test on real windows: the main suite
# plays 20; here a third of them look for what -O3 alone brings out.
export TARN_MODEL_GUI_SEQUENCES=${TARN_MODEL_GUI_SEQUENCES:-7}
exec ctest --test-dir "$release" --output-on-failure --no-tests=error "$@"
