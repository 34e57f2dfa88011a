#!/usr/bin/env bash
# Builds everything, every test included, as packagers build it, and fails on
# any compiler or linker warning: in Release (the release preset, -O3, in
# build-release) and with Debian's default flags (dpkg-buildflags, with
# CMAKE_BUILD_TYPE=None as Debian's tooling sets it, in build-deb). Warnings
# are not errors there (TARN_WERROR is off, as for a packager), so each log
# shows all of them. Then the main suite runs on the Debian build, the one
# furthest from the default build: no NDEBUG, so every assert is live, plus
# _FORTIFY_SOURCE and the stack protector. The soak is left out there: it
# repeats what the whole-road test does, for memory growth that these flags
# do not change, and it is the longest test (about 150 s of about 390).
# usage: scripts/test.d/15-packager-builds.sh [BUILD_FOLDER]   (not used)
# TARN_RELEASE_BUILD and TARN_DEBIAN_BUILD name other folders.
set -euo pipefail
cd "$(dirname "$0")/../.."
release=${TARN_RELEASE_BUILD:-build-release}
debian=${TARN_DEBIAN_BUILD:-build-deb}

# build_all FOLDER: a clean build, so that every file's warnings are seen.
build_all() {
  local log=$1/build.log count
  if ! cmake --build "$1" --clean-first >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "packager builds: $1 does not build; the log is in $log" >&2
    exit 1
  fi
  count=$(grep -c 'warning:' "$log" || true)
  if [ "$count" -ne 0 ]; then
    grep -B 12 -A 4 'warning:' "$log" | head -n 200 >&2
    echo "packager builds: $count warnings in $1; the log is in $log" >&2
    exit 1
  fi
}

cmake --preset release -B "$release" >/dev/null
build_all "$release"

# What debhelper does for CMake: the build type None, so only these flags
# apply, with the preprocessor flags added to the compiler's. Given on the
# command line rather than through the environment, which only a first
# configure reads.
flags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$debian" -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=ON -DTARN_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" >/dev/null
build_all "$debian"

log=$debian/ctest.log
if ! scripts/with-x ctest --test-dir "$debian" --output-on-failure --label-exclude soak >"$log" 2>&1; then
  sed -n '/The following tests FAILED/,$p' "$log" >&2
  echo "packager builds: the suite failed in $debian; the log is in $log" >&2
  exit 1
fi
echo "packager builds: Release and Debian flags ($flags) built with no warning;" \
  "$(grep -E '^[0-9]+% tests passed' "$log") in $debian (the soak left out)"
