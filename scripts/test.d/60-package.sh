#!/usr/bin/env bash
# Installs into a scratch prefix and validates what a desktop reads there
# (menu entry, metainfo, icon, man pages), then builds the Debian package,
# checks its control fields and file list, has Debian's own checker
# (lintian) look at it, unpacks it and runs the program from it.
# usage: scripts/test.d/60-package.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_FOLDER}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The version the build was configured with: project(VERSION).
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "FAIL: no project version in $build/CMakeCache.txt" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Every file the install must provide, relative to the prefix.
expected=(bin/tarn bin/tarn-passwd
  share/applications/tarn.desktop
  share/metainfo/org.example.tarn.metainfo.xml
  share/icons/hicolor/scalable/apps/tarn.svg
  share/man/man1/tarn.1.gz share/man/man1/tarn-passwd.1.gz
  share/doc/tarn/copyright share/doc/tarn/changelog.gz share/lintian/overrides/tarn)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/tarn.png")
done

# version_is PROGRAM EXPECTED
version_is() {
  local got
  got=$("$1" --version 2>&1) || fail "$1 --version: exit status $?"
  [ "$got" = "$2" ] || fail "$1 --version printed '$got', not '$2'"
}

echo "--- cmake --install"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "install: $f is missing"
done
desktop-file-validate "$prefix/share/applications/tarn.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/org.example.tarn.metainfo.xml" || fail "appstreamcli validate"
# The menu finds the program on PATH and the icon in the theme by name.
grep -qx 'Exec=tarn' "$prefix/share/applications/tarn.desktop" || fail "desktop entry: Exec is not tarn"
grep -qx 'Icon=tarn' "$prefix/share/applications/tarn.desktop" || fail "desktop entry: Icon is not tarn"
for size in 16 22 24 32 48 64 128 256; do
  file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/tarn.png" | grep -q "PNG image data, $size x $size," ||
    fail "icon: ${size}x${size}/apps/tarn.png is not a $size x $size PNG"
done
for page in tarn tarn-passwd; do
  warnings=$(zcat "$prefix/share/man/man1/$page.1.gz" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "man page $page.1: $warnings"
done
version_is "$prefix/bin/tarn" "TARN $version"

echo "--- cpack -G DEB"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$scratch/package/tarn_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "FAIL: no package $deb" >&2; ls "$scratch/package" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarn ] || fail "package name: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version: $(field Version)"
[ "$(field Maintainer)" = "TARN developers <tarn@example.org>" ] || fail "maintainer: $(field Maintainer)"
[ "$(field Section)" = net ] || fail "section: $(field Section)"
[ -n "$(field Description)" ] || fail "no description"
# Computed by dpkg-shlibdeps from the programs, plus the face the windows use.
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for dep in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsodium23 fonts-liberation; do
  grep -Fqx "$dep" <<<"$names" || fail "Depends lacks $dep: $depends"
done

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$scratch/files"
for f in "${expected[@]}"; do
  grep -qx "usr/$f" "$scratch/files" || fail "package: usr/$f is missing"
done
# Everything under /usr, nothing for developers, nothing from the build tree.
unexpected=$(grep -Ev '^usr/(bin|share)(/|$)|^usr/$' "$scratch/files" || true)
[ -z "$unexpected" ] || fail "package: files outside /usr/bin and /usr/share: $unexpected"
grep -E '\.(a|h|hpp|cmake)$' "$scratch/files" && fail "package: holds build or development files"

echo "--- lintian"
# Nothing at any level but what the package's overrides explain (the
# described spelling "Deamon"); that includes full RELRO and bind-now.
lintian_status=0
lintian --fail-on none --display-info "$deb" >"$scratch/lintian.log" 2>"$scratch/lintian.err" || lintian_status=$?
[ "$lintian_status" -eq 0 ] || fail "lintian did not run (status $lintian_status): $(cat "$scratch/lintian.err")"
tags=$(grep -E '^[EWIPX]: ' "$scratch/lintian.log" || true)
[ -z "$tags" ] || fail "lintian: $tags"

echo "--- unpacked package"
dpkg-deb -x "$deb" "$scratch/unpacked"
for program in tarn tarn-passwd; do
  file -b "$scratch/unpacked/usr/bin/$program" | grep -q 'ELF.*, stripped' || fail "$program is not a stripped executable"
done
version_is "$scratch/unpacked/usr/bin/tarn" "TARN $version"
version_is "$scratch/unpacked/usr/bin/tarn-passwd" "tarn-passwd (TARN) $version"

if [ "$failures" -ne 0 ]; then
  echo "package: $failures failures" >&2
  exit 1
fi
echo "package: $(field Package) $(field Version), $(grep -c '' "$scratch/files") entries; Depends: $depends"
