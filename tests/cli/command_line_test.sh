#!/usr/bin/env bash
# The command line of tarn and tarn-passwd: what each option prints, on which
# stream, in how many lines, and the exit status. Needs an X display with a
# window manager for the last case (ctest runs it inside scripts/with-x).
# usage: command_line_test.sh TARN TARN_PASSWD VERSION
set -uo pipefail
tarn=$1
passwd=$2
version=$3

scratch=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# A settings file of our own, so nothing here reads or writes the user's.
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# One case per row:
#   name | status | stdout lines | stdout pattern | stderr lines | stderr pattern | command
# A pattern is an extended regular expression that some line must match; "-"
# means the stream must be empty, "*" that its line count is not checked.
# A status of 128 or more would be a signal, a crash with or without a core
# dump, so comparing it exactly also catches those; a command that has not
# ended after 30 seconds (one that started the console when it should not
# have) is stopped, with status 124.
cases=$(cat <<'TABLE'
version                     | 0 | 1 | ^TARN VERSION$                    | 0 | -                                  | TARN --version
short version               | 0 | 1 | ^TARN VERSION$                    | 0 | -                                  | TARN -v
version after -platform     | 0 | 1 | ^TARN VERSION$                    | 0 | -                                  | TARN -platform offscreen --version
version after --platform    | 0 | 1 | ^TARN VERSION$                    | 0 | -                                  | TARN --platform offscreen -v
version after -display      | 0 | 1 | ^TARN VERSION$                    | 0 | -                                  | TARN -display :987 --version
version after Qt flags      | 0 | 1 | ^TARN VERSION$                    | 0 | -                                  | TARN -style fusion -reverse --version
Qt option joined with =     | 2 | 0 | -                                | 1 | ^tarn: unknown option '-style=     | TARN -style=fusion --version
help                        | 0 | * | ^Usage: tarn                     | 0 | -                                  | TARN --help
short help                  | 0 | * | ^Usage: tarn                     | 0 | -                                  | TARN -h
unknown long option         | 2 | 0 | -                                | 1 | ^tarn: unknown option '--bogus'    | TARN --bogus
unknown short option        | 2 | 0 | -                                | 1 | ^tarn: unknown option '-x'         | TARN -x
unknown after Qt option     | 2 | 0 | -                                | 1 | ^tarn: unknown option '--bogus'    | TARN -platform offscreen --bogus
stray argument              | 2 | 0 | -                                | 1 | ^tarn: .*'notes\.txt'              | TARN notes.txt
Qt option without value     | 2 | 0 | -                                | 1 | ^tarn: option '-platform' needs    | TARN -platform
platform vnc                | 2 | 0 | -                                | 1 | ^tarn: the platform 'vnc' is not   | TARN -platform vnc
platform vnc with options   | 2 | 0 | -                                | 1 | ^tarn: the platform 'vnc:size=8    | TARN -platform vnc:size=800x600
platform minimal            | 2 | 0 | -                                | 1 | ^tarn: the platform 'minimal' is   | TARN --platform minimal
platform before --version   | 2 | 0 | -                                | 1 | ^tarn: the platform 'vnc' is not   | TARN -platform vnc --version
xcb with options            | 2 | 0 | -                                | 1 | ^tarn: the platform 'xcb:x' is not | TARN -platform xcb:x --version
xcb then vnc as a fallback  | 2 | 0 | -                                | 1 | ^tarn: the platform 'xcb:x;vnc' is | TARN -platform xcb:x;vnc --version
xcb;vnc                     | 2 | 0 | -                                | 1 | ^tarn: the platform 'xcb;vnc' is n | TARN --platform xcb;vnc --version
offscreen then vnc          | 2 | 0 | -                                | 1 | ^tarn: the platform 'offscreen:x;v | TARN -platform offscreen:x;vnc
vnc in the environment      | 1 | 0 | -                                | 1 | ^tarn: no X display.*':987'        | env QT_QPA_PLATFORM=vnc DISPLAY=:987 TARN
offscreen;vnc in the env    | 1 | 0 | -                                | 1 | ^tarn: no X display.*':987'        | env QT_QPA_PLATFORM=offscreen:x;vnc DISPLAY=:987 TARN
xcb;vnc in the environment  | 1 | 0 | -                                | 1 | ^tarn: no X display.*':987'        | env QT_QPA_PLATFORM=xcb:x;vnc DISPLAY=:987 TARN
no DISPLAY at all           | 1 | 0 | -                                | 1 | ^tarn: no X display.*not set       | env -u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY TARN
unreachable DISPLAY         | 1 | 0 | -                                | 1 | ^tarn: no X display.*':987'        | env -u QT_QPA_PLATFORM DISPLAY=:987 TARN
unreachable -display        | 1 | 0 | -                                | 1 | ^tarn: no X display.*':987'        | TARN -display :987
passwd version              | 0 | 1 | ^tarn-passwd \(TARN\) VERSION$    | 0 | -                                  | PASSWD --version
passwd help                 | 0 | * | ^Usage: tarn-passwd$             | 0 | -                                  | PASSWD --help
passwd unknown option       | 2 | 0 | -                                | 1 | ^tarn-passwd: unknown option '-x'  | PASSWD -x
TABLE
)
# VERSION in a pattern is the project's version, its dots taken literally.
cases=${cases//VERSION/${version//./\\.}}

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; printf '%s' "${s%"${s##*[![:space:]]}"}"; }

# check_stream NAME STREAM FILE LINES PATTERN
check_stream() {
  local name=$1 stream=$2 file=$3 lines=$4 pattern=$5 count
  count=$(grep -c '' "$file")
  if [ "$pattern" = "-" ]; then
    [ -s "$file" ] && fail "$name: $stream should be empty, has: $(head -c 300 "$file")"
    return
  fi
  [ "$lines" != "*" ] && [ "$count" -ne "$lines" ] && fail "$name: $stream has $count lines, not $lines: $(head -c 300 "$file")"
  grep -Eq -- "$pattern" "$file" || fail "$name: no line of $stream matches /$pattern/: $(head -c 300 "$file")"
}

while IFS='|' read -r name status out_lines out_pattern err_lines err_pattern command; do
  name=$(trim "$name") status=$(trim "$status") out_lines=$(trim "$out_lines") err_lines=$(trim "$err_lines")
  out_pattern=$(trim "$out_pattern") err_pattern=$(trim "$err_pattern")
  read -r -a argv <<<"$(trim "$command")"
  for i in "${!argv[@]}"; do
    case ${argv[$i]} in TARN) argv[i]=$tarn ;; PASSWD) argv[i]=$passwd ;; esac
  done
  timeout -k 5 30 "${argv[@]}" >"$scratch/out" 2>"$scratch/err" </dev/null
  got=$?
  [ "$got" -eq "$status" ] || fail "$name: exit status $got, not $status (stderr: $(head -c 300 "$scratch/err"))"
  check_stream "$name" stdout "$scratch/out" "$out_lines" "$out_pattern"
  check_stream "$name" stderr "$scratch/err" "$err_lines" "$err_pattern"
done <<<"$cases"

# The help names every option it accepts.
"$tarn" --help >"$scratch/out"
for option in -h --help -v --version -platform -display; do
  grep -Eq -- "(^|[ ,])$option( |,|$)" "$scratch/out" || fail "help: $option is not listed"
done

# The console's login window, once it is up (PID: the console's process);
# nothing if it never comes or the console ends first.
login_window_of() {
  local window=""
  for _ in $(seq 600); do
    window=$(xdotool search --name '^TARN Login$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$1" 2>/dev/null || break
    sleep 0.05
  done
  printf '%s' "$window"
}

# starts NAME [ENV...] -- [ARGS...]: the console, started with the
# environment and arguments given, shows its login window on the X display
# and ends normally when the login is cancelled with Escape, printing
# nothing on either stream.
starts() {
  local name=$1 environment=() window="" got
  shift
  while [ "$1" != "--" ]; do environment+=("$1"); shift; done
  shift
  env "${environment[@]}" "$tarn" "$@" >"$scratch/out" 2>"$scratch/err" </dev/null &
  pid=$!
  window=$(login_window_of "$pid")
  if [ -z "$window" ]; then
    fail "$name: no login window appeared on the X display (stderr: $(head -c 300 "$scratch/err"))"
  else
    xdotool windowactivate --sync "$window" key Escape
    for _ in $(seq 600); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  if kill -0 "$pid" 2>/dev/null; then
    fail "$name: still running after Escape on the login window"
    kill "$pid"
  else
    wait "$pid"
    got=$?
    [ "$got" -eq 0 ] || fail "$name: exit status $got, not 0 (stderr: $(head -c 300 "$scratch/err"))"
  fi
  pid=""
  check_stream "$name" stdout "$scratch/out" 0 -
  check_stream "$name" stderr "$scratch/err" 0 -
}

if [ -z "${DISPLAY:-}" ]; then
  fail "starts: needs an X display"
else
  # Qt's own options reach Qt: with DISPLAY pointing nowhere, the real
  # display is given by -display.
  starts "starts on -display" DISPLAY=:987 -- -platform xcb -display "$DISPLAY"
  # In a Wayland session, whatever it names, the console runs on X11
  # (through Xwayland): the login window is an X window.
  starts "starts on X11 in a Wayland session" WAYLAND_DISPLAY="${WAYLAND_DISPLAY:-wayland-tarn-test}" \
    XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland --
fi

# The login holds a password from the start: SIGQUIT then leaves no core
# file, even where core files are allowed (the console marks itself
# non-dumpable, which also keeps other processes of the account out).
if [ -n "${DISPLAY:-}" ]; then
  mkdir "$scratch/cores"
  (cd "$scratch/cores" && ulimit -c unlimited && exec "$tarn" -platform xcb) >"$scratch/out" 2>"$scratch/err" &
  pid=$!
  window=$(login_window_of "$pid")
  if [ -z "$window" ]; then
    fail "quit at the login: no login window appeared (stderr: $(head -c 300 "$scratch/err"))"
  else
    kill -QUIT "$pid"
    wait "$pid"
    got=$?
    [ "$got" -eq $((128 + 3)) ] || fail "quit at the login: exit status $got, not that of SIGQUIT"
    cores=$(ls "$scratch/cores")
    [ -z "$cores" ] || fail "quit at the login: left a core file ($cores)"
  fi
  pid=""
fi

echo "command line: $(grep -c '' <<<"$cases") cases, the help's option list, two starts and a quit; $failures failures"
[ "$failures" -eq 0 ]
