#!/usr/bin/env bash
# The builds packagers make. The main build (the default preset, in build/)
# already is Debian's: build type None with the flags of dpkg-buildflags,
# warnings as errors, every test built and the main suite run on it. This
# stage checks that those flags still are what dpkg-buildflags gives, then
# builds everything again in Release (the release preset, -O3, in
# build-release) as a packager would: warnings are not errors there, so the
# log shows all of them, and any warning fails the check. It is the setup
# fixture of the release-suite tests (tests/stages), which run the main
# suite on that build.
# usage: scripts/test.d/15-packager-builds.sh [BUILD_FOLDER]
# TARN_RELEASE_BUILD names another folder for the Release build;
# TARN_BUILD_JOBS the build's parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
release=${TARN_RELEASE_BUILD:-build-release}

# The flags Debian's tooling passes for CMake (debhelper): the preprocessor
# flags go with the compiler's. The path map differs per machine and
# changes nothing but file names in the debug information.
debian_flags() {
  local f out=()
  for f in $(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS); do
    case $f in -ffile-prefix-map=*) ;; *) out+=("$f") ;; esac
  done
  echo "${out[*]}"
}
cache() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }
want_flags=$(debian_flags)
want_ldflags=$(dpkg-buildflags --get LDFLAGS)
if [ "$(cache "$build" CMAKE_BUILD_TYPE)" != None ] || [ "$(cache "$build" CMAKE_CXX_FLAGS)" != "$want_flags" ] ||
  [ "$(cache "$build" CMAKE_EXE_LINKER_FLAGS)" != "$want_ldflags" ]; then
  echo "packager builds: $build is not built with Debian's flags; the default preset of CMakePresets.json needs" >&2
  echo "  CMAKE_BUILD_TYPE None, CMAKE_CXX_FLAGS \"$want_flags\", linker flags \"$want_ldflags\"; it has" >&2
  echo "  $(cache "$build" CMAKE_BUILD_TYPE), \"$(cache "$build" CMAKE_CXX_FLAGS)\", \"$(cache "$build" CMAKE_EXE_LINKER_FLAGS)\"" >&2
  exit 1
fi

# A clean build, so that every file's warnings are seen.
cmake --preset release -B "$release" >/dev/null
log=$release/build.log
if ! cmake --build "$release" --clean-first -j "${TARN_BUILD_JOBS:-$(nproc)}" >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "packager builds: $release does not build; the log is in $log" >&2
  exit 1
fi
count=$(grep -c 'warning:' "$log" || true)
if [ "$count" -ne 0 ]; then
  grep -B 12 -A 4 'warning:' "$log" | head -n 200 >&2
  echo "packager builds: $count warnings in $release; the log is in $log" >&2
  exit 1
fi

# Full RELRO comes from the project's CMake, not from the flags a packager
# passes, so it holds in this build too.
for program in tarn tarn-passwd; do
  if ! readelf -lW "$release/bin/$program" | grep -q GNU_RELRO || ! readelf -dW "$release/bin/$program" | grep -q BIND_NOW; then
    echo "packager builds: $release/bin/$program lacks full RELRO (GNU_RELRO and BIND_NOW)" >&2
    exit 1
  fi
done

# The tests that GoogleTest's programs list are listed now, once: the
# release-suite tests then only read the lists, never write them side by side.
ctest --test-dir "$release" -N >/dev/null

echo "packager builds: $build has Debian's flags ($want_flags); Release built in $release with no warning"
