#!/usr/bin/env bash
# The served console, as on a machine without a display: scripts/serve is
# started with no DISPLAY, the noVNC page is opened in headless Chromium, the
# password is entered there, and the operator logs in and out by clicks
# through the page: the password field, "Login", "Exit", "No", "Exit", "Yes",
# with the served display's windows checked after each click. Also checks that
# the page's server is the only TCP listener, on loopback, that the VNC server
# is on a socket in the private folder, asks for the password and shows a
# viewer there the console's screen, that the password and the page's secret
# are on no command line and not on disk, that the web server lists no folder
# and lets only its own page, showing the secret, open a WebSocket (a forged
# Origin or a wrong secret is refused), that a second account's half-open
# handshakes and a flood of 40 connections on every listener do not delay the
# page's updates by more than a second and make no more processes than the
# cap, that the VNC server takes no remote-control commands, that a right
# click on the desktop opens nothing, that -platform and -display are refused,
# and that the console's own end, Ctrl+C and two TERMs in a row stop
# everything. The checks themselves are in tests/served/served.py.
# usage: scripts/test.d/90-served.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "$1" && pwd)
# Job control gives each background job a process group of its own, so a
# Ctrl+C can be sent to the service as a terminal would, and the browser's
# driver and its children can be stopped together.
set -m

work=$(mktemp -d)
py=/usr/bin/python3 # Debian's, which has Debian's selenium
jobs_started=()
serve_pid=
# Stops what the test started; should the service fail to stop its own
# servers, they are stopped here by their sessions, so a failing run leaves
# nothing behind either.
services=
cleanup() {
  local left=$services
  [ -n "$serve_pid" ] && left+=" $("$py" tests/served/served.py sessions - "$serve_pid" 2>/dev/null || true)"
  for p in "${jobs_started[@]}"; do kill -TERM -- "-$p" 2>/dev/null || true; done
  for p in "${jobs_started[@]}"; do wait "$p" 2>/dev/null || true; done
  for p in $left; do kill -KILL -- "-$p" 2>/dev/null || true; done
  [ -z "$added_neighbour" ] || userdel "$neighbour" 2>/dev/null || true
  rm -rf "$work" ${neighbour_dir:+"$neighbour_dir"}
}
trap cleanup EXIT

# The default password applies with an empty settings folder.
mkdir -m 700 "$work/config"
export WORK=$work

# A second local account tries the listeners. Adding one needs root; a
# run without says that those checks did not run.
neighbour=tarn-served-neighbour
added_neighbour=
neighbour_dir=
if [ "$(id -u)" -eq 0 ]; then
  if ! id "$neighbour" >/dev/null 2>&1; then
    useradd --system --no-create-home --shell /usr/sbin/nologin "$neighbour"
    added_neighbour=1
  fi
  # It reads its part of the test from a copy open to it, in a folder of
  # its own: the scratch folder holds what the service prints, secrets
  # included.
  neighbour_dir=$(mktemp -d)
  chmod 755 "$neighbour_dir"
  export TARN_NEIGHBOUR=$neighbour TARN_NEIGHBOUR_SCRIPT=$neighbour_dir/served.py
  install -m 644 tests/served/served.py "$TARN_NEIGHBOUR_SCRIPT"
fi

# Starts scripts/serve as a terminal would, with no display at all.
serve() {
  local name=$1
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY TARN_BIN="$build/bin/tarn" XDG_CONFIG_HOME="$work/config" \
    scripts/serve "$@" >"$work/$name.out" 2>"$work/$name.err" &
  serve_pid=$!
  jobs_started+=("$serve_pid")
}

# Waits for a job to end, for a bounded while, and gives its status.
ended() {
  local pid=$1
  for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { echo "served console: $2 did not end" >&2; return 1; }
  status=0
  wait "$pid" || status=$?
}

show() { cat "$work/$1.err" >&2; }

# 1. Through the browser by clicks; "Yes" ends the console, and that ends
# the service.
serve first
shot=$build/served-console.png
"$py" tests/served/served.py browse "$work/first.out" "$serve_pid" "$shot" "$work/first.sessions" &
browser=$!
jobs_started+=("$browser")
status=0
wait "$browser" || status=$?
sessions=$(cat "$work/first.sessions" 2>/dev/null || true)
services+=" $sessions"
[ "$status" -eq 0 ] || { show first; exit 1; }
[ -n "$sessions" ] || { echo "served console: no services found" >&2; exit 1; }
ended "$serve_pid" "the service after \"Yes\"" || { show first; exit 1; }
[ "$status" -eq 0 ] || { echo "served console: ended with status $status after \"Yes\"" >&2; show first; exit 1; }
"$py" tests/served/served.py stopped "$work/first.out" 0 "$sessions" || { show first; exit 1; }
echo "served console: logged in and out by clicks through the page; picture in $shot; \"Yes\" stopped everything"

# 2. The desktop offers nothing; Ctrl+C stops everything.
serve second
sessions=$("$py" tests/served/served.py desktop "$work/second.out" "$serve_pid") || { show second; exit 1; }
services+=" $sessions"
kill -INT -- "-$serve_pid"
ended "$serve_pid" "the service after Ctrl+C" || { show second; exit 1; }
[ "$status" -eq 130 ] || { echo "served console: Ctrl+C ended the service with status $status" >&2; show second; exit 1; }
"$py" tests/served/served.py stopped "$work/second.out" 0 "$sessions" || { show second; exit 1; }
echo "served console: a right click on the desktop opened nothing; Ctrl+C stopped everything"

# 3. The display and the platform are the service's own to choose.
for option in -platform --platform -display --display=:0; do
  serve refused "$option" vnc
  ended "$serve_pid" "the service given $option" || exit 1
  [ "$status" -eq 2 ] && [ "$(grep -c '' "$work/refused.err")" -eq 1 ] &&
    grep -q "^serve: $option cannot be given" "$work/refused.err" ||
    { echo "served console: $option was not refused with one line and status 2 (status $status)" >&2; show refused; exit 1; }
  [ ! -s "$work/refused.out" ] || { echo "served console: started despite $option" >&2; exit 1; }
done
echo "served console: -platform and -display refused"

# 4. A second TERM while the first is being handled does not cut the
# cleanup short. The two are spaced as an impatient operator or a service
# manager would send them.
serve third
sessions=$("$py" tests/served/served.py ready "$work/third.out" "$serve_pid") || { show third; exit 1; }
services+=" $sessions"
kill -TERM "$serve_pid"
sleep 0.05
kill -TERM "$serve_pid" 2>/dev/null || true
ended "$serve_pid" "the service after two TERMs" || { show third; exit 1; }
[ "$status" -eq 143 ] || { echo "served console: two TERMs ended the service with status $status" >&2; show third; exit 1; }
"$py" tests/served/served.py stopped "$work/third.out" 0 "$sessions" || { show third; exit 1; }
echo "served console: two TERMs 50 ms apart stopped everything"
