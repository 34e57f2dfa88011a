#!/usr/bin/env bash
# Regenerates the window pictures into a scratch folder, so the source tree
# stays as it was, and checks that all 24 came out at plausible sizes: each
# window between the smallest and the largest of the forms with its frame,
# the arrangement the whole 1024 x 768 screen.
# usage: scripts/test.d/70-screenshots.sh BUILD_FOLDER
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_FOLDER}")
cd "$(dirname "$0")/../.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

TARN_BUILD=$build scripts/screenshots "$scratch" >/dev/null

forms=(frmLogin AlertSystem frmDeamon frmTraceroute frmProbes frmEscalation frmRules frmAcks frmAlert
  frmMessage0 frmMessage1 frmMessage2 frmDetail0 frmDetail1 frmDetail2 frmStore frmCommit frmDelete
  frmProbes2 frmTraceroute2 frmCommitQues frmDeleteQues frmExitQues)
failures=0
# size_of FILE: "WIDTH HEIGHT" of a PNG, or nothing
size_of() { file -b "$1" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p'; }
for form in "${forms[@]}"; do
  read -r w h <<<"$(size_of "$scratch/$form.png")" || true
  if [ -z "${w:-}" ]; then
    echo "FAIL: $form.png is missing or not a PNG" >&2
    failures=$((failures + 1))
  elif [ "$w" -lt 150 ] || [ "$w" -gt 600 ] || [ "$h" -lt 80 ] || [ "$h" -gt 420 ]; then
    echo "FAIL: $form.png is $w x $h" >&2
    failures=$((failures + 1))
  fi
  unset w h
done
[ "$(size_of "$scratch/arrangement.png")" = "1024 768" ] || {
  echo "FAIL: arrangement.png is not 1024 x 768: $(file -b "$scratch/arrangement.png")" >&2
  failures=$((failures + 1))
}
count=$(find "$scratch" -name '*.png' | wc -l)
[ "$count" -eq 24 ] || { echo "FAIL: $count pictures, not 24" >&2; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1
echo "screenshots: 24 pictures"
