# Sourced by scripts/test and scripts/lane: what a stage of scripts/test.d
# is called and what it says of itself.
#
# A stage is a script that exits non-zero on failure; the build folder is
# passed as its first argument. Lines at its top tell how a full run may
# schedule it:
#   # lane: processor   it needs no display and keeps the processor busy
#                       (builds, lint, fuzzing): it runs in a lane of its
#                       own, niced, while the display stages wait on X
#   # after: NAME       it needs what stage NAME builds: it waits for it
#   # beside: yes       it spends its time waiting on window managers: it
#                       runs beside everything after the main suite

# stage_name FILE: scripts/test.d/20-sanitizers.sh -> sanitizers
stage_name() {
  local name=${1##*/}
  name=${name%.sh}
  echo "${name#[0-9]*-}"
}

# stage_tag FILE TAG: the value of "# TAG: VALUE" in FILE, or nothing
stage_tag() { sed -n "s/^# $2: *//p" "$1" | head -n 1; }
