#!/usr/bin/env bash
# The README's steps, in the README's order, on a fresh clone of the commit
# checked out here (what is not committed is not in it), with a scratch
# home: `bash scripts/run` on a private X display (the login is cancelled
# once it has the keyboard), the install to ~/.local, the Debian package,
# the uninstall, each checked by the files that appear and disappear. The
# package's apt install and removal are made by dpkg, which apt drives,
# into a scratch root, so the machine's own packages are not touched. Each
# command is run as the README spells it, and the stage fails when the
# README no longer has it.
# usage: scripts/test.d/65-readme.sh [BUILD_FOLDER] (the build folder is not used)
set -euo pipefail
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

clone=$scratch/tarn
commit=$(git rev-parse HEAD)
git clone --quiet "$PWD" "$clone"
git -C "$clone" checkout --quiet --detach "$commit"
cd "$clone"

export HOME=$scratch/home
mkdir -m 700 "$HOME" "$HOME/.config"
export XDG_CONFIG_HOME=$HOME/.config
# A build shares the machine with others.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
prefix=$HOME/.local

# readme_step COMMAND LOG: runs COMMAND, as the README's text has it, in the
# clone, its output in LOG; stops the stage, showing LOG, if it fails.
readme_step() {
  grep -Fq -- "$1" README.md || { echo "FAIL: the README no longer has \`$1\`; this stage follows it" >&2; exit 1; }
  echo "--- $1"
  bash -c "$1" >"$2" 2>&1 || { cat "$2" >&2; echo "FAIL: \`$1\` failed" >&2; exit 1; }
}

# files_under FOLDER: every file and link under FOLDER, relative to it, sorted
files_under() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | sort); }

# Files of other programs in the same folders, which the uninstall leaves.
mkdir -p "$prefix/bin" "$prefix/share/applications"
echo other >"$prefix/bin/other-program"
echo other >"$prefix/share/applications/other.desktop"
files_under "$prefix" >"$scratch/before"

grep -Fq 'bash scripts/run' README.md || fail "the README no longer has \`bash scripts/run\`; this stage follows it"
echo "--- bash scripts/run (at $commit, on a private X display)"
start=$SECONDS
scripts/with-x bash tests/readme/first_run.sh "$scratch/run.log" || { echo "FAIL: bash scripts/run" >&2; exit 1; }
echo "built, started and closed in $((SECONDS - start)) s"

readme_step 'cmake --install build --prefix ~/.local' "$scratch/install.log"
files_under "$prefix" >"$scratch/installed-all"
comm -13 "$scratch/before" "$scratch/installed-all" >"$scratch/installed"
for f in bin/tarn bin/tarn-passwd share/applications/tarn.desktop share/icons/hicolor/48x48/apps/tarn.png \
  share/man/man1/tarn.1.gz share/man/man1/tarn-passwd.1.gz share/doc/tarn/copyright; do
  grep -qx "$f" "$scratch/installed" || fail "install: $f is missing"
done
"$prefix/bin/tarn" --version >/dev/null || fail "the installed tarn does not run"

readme_step '(cd build && cpack -G DEB)' "$scratch/cpack.log"
debs=(build/tarn_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "FAIL: not one package in build/: ${debs[*]}" >&2
  exit 1
fi
# The package holds what the install put under the prefix, under /usr.
dpkg-deb -c "${debs[0]}" | awk '$1 !~ /^d/ {print $NF}' | sed 's|^\./usr/||' | sort >"$scratch/packaged"
diff -u "$scratch/installed" "$scratch/packaged" >"$scratch/package.diff" ||
  fail "the package and the install differ: $(cat "$scratch/package.diff")"

# After the package, which installs into its own staging folder, the
# uninstall still removes the install to the prefix, and nothing else.
readme_step 'cmake --build build --target uninstall' "$scratch/uninstall.log"
files_under "$prefix" >"$scratch/after"
diff -u "$scratch/before" "$scratch/after" >"$scratch/uninstall.diff" ||
  fail "after the uninstall, $prefix is not as before the install: $(cat "$scratch/uninstall.diff")"
outside=$(sed -n 's/^-- Removing //p' "$scratch/uninstall.log" | grep -v "^$prefix/" || true)
[ -z "$outside" ] || fail "the uninstall removed files outside $prefix: $outside"
[ -d "$prefix/share/doc/tarn" ] && fail "the uninstall left share/doc/tarn"
[ -e build/installed-files.txt ] && fail "the uninstall left its record"

# The package's install and removal, as apt has dpkg make them.
if ! grep -Fq 'sudo apt install ./build/tarn_*.deb' README.md || ! grep -Fq 'sudo apt remove tarn' README.md; then
  fail "the README no longer installs and removes the package with apt"
fi
echo "--- the package installed and removed by dpkg, in a scratch root"
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
# The scratch root holds none of the libraries the package depends on.
dpkg=(dpkg --root="$root" --force-not-root --force-script-chrootless --force-depends)
"${dpkg[@]}" -i "${debs[0]}" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i"; }
files_under "$root/usr" >"$scratch/dpkg-installed"
diff -u "$scratch/packaged" "$scratch/dpkg-installed" >"$scratch/dpkg.diff" ||
  fail "dpkg installed other files than the package holds: $(cat "$scratch/dpkg.diff")"
"${dpkg[@]}" -r tarn >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -r"; }
if [ -d "$root/usr" ] && [ -n "$(files_under "$root/usr")" ]; then
  fail "dpkg -r left: $(files_under "$root/usr")"
fi

if [ "$failures" -ne 0 ]; then
  echo "readme: $failures failures" >&2
  exit 1
fi
echo "readme: run, install ($(grep -c '' "$scratch/installed") files), package, uninstall and the package's removal, from a fresh clone"
