# shellcheck shell=bash
# Waits of the shell tests that drive a program through the X server.
# Sourced; the caller sets `pid` to the program's process and `program` to
# what to call it, and may define `on_failure` to say more when a wait fails.

# until_ok SECONDS WHAT COMMAND...: polls COMMAND until it succeeds; fails
# the test, naming WHAT, when the deadline passes or the program has ended.
until_ok() {
  local seconds=$1 what=$2
  local deadline=$((SECONDS + seconds))
  shift 2
  until "$@"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$program ended while waiting for $what" >&2
    elif [ "$SECONDS" -ge "$deadline" ]; then
      echo "no $what within $seconds s; the keyboard is at" \
        "'$(xdotool getwindowfocus getwindowname 2>/dev/null || echo nothing)'" >&2
    else
      sleep 0.05
      continue
    fi
    if declare -F on_failure >/dev/null; then on_failure; fi
    exit 1
  done
}

# has_keyboard TITLE: the window titled TITLE is mapped, the window manager
# calls it active and the X server gives it the keyboard. Polled rather than
# waited for with --sync, which fails when a window it inspects goes away.
has_keyboard() {
  local windows focus active
  windows=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null) || return 1
  focus=$(xdotool getwindowfocus 2>/dev/null) || return 1
  active=$(xdotool getactivewindow 2>/dev/null) || return 1
  grep -qx "$focus" <<<"$windows" && grep -qx "$active" <<<"$windows"
}
