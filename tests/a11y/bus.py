"""What the accessibility tests share: the private accessibility bus, the
real program on it, waiting on a state, and real keys on the X server."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]


class Failure(Exception):
    pass


def pump():
    """Delivers what the buses have sent so far to the listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(what, probe, limit=30.0):
    """Polls until probe() gives something other than None, delivering
    events meanwhile."""
    end = time.monotonic() + limit
    while True:
        pump()
        result = probe()
        if result is not None:
            return result
        if time.monotonic() > end:
            raise Failure(f"gave up waiting for {what}")
        time.sleep(0.02)


def start_accessibility_bus():
    launcher = next((p for p in LAUNCHERS if os.access(p, os.X_OK)), None)
    if launcher is None:
        raise Failure("at-spi-bus-launcher not found (package at-spi2-core)")
    process = subprocess.Popen([launcher, "--launch-immediately"])
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def owned():
        reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                                  Gio.DBusCallFlags.NONE, -1, None)
        return True if reply.unpack()[0] else None

    wait_for("the accessibility bus", owned)
    return process


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    desktop.clearCache()
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing_windows(pid, title):
    app = application(pid)
    if app is None:
        return []
    app.clearCache()
    # A window made or dropped while the list is read reads as None.
    return [window for window in app if window is not None and window.name == title and showing(window)]


def descendants(acc):
    for child in acc:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find(window, role, name=None):
    for acc in descendants(window):
        if acc.getRoleName() == role and (name is None or acc.name == name):
            return acc
    return None


def active_window_title():
    done = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True, text=True)
    return done.stdout.strip() if done.returncode == 0 else None


def wait_active(title, limit=30.0):
    wait_for(f"'{title}' to have the keyboard", lambda: True if active_window_title() == title else None, limit)


def keys(*names):
    """Real key presses on the X server, to the window that has the keyboard."""
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def key_down(name):
    subprocess.run(["xdotool", "keydown", name], check=True)


def key_up(name):
    subprocess.run(["xdotool", "keyup", name], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "60", text], check=True)


def start_tarn(path, config, errors=None):
    """The program on the accessibility bus; its standard error goes to the
    file `errors` when given."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb")
    return subprocess.Popen([path], env=env, stderr=errors)


def stop(*processes):
    for process in processes:
        if process is not None and process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def run_test(doc, body, done):
    """The test's command line: the program named there, on a private
    accessibility bus, through `body(tarn)`; prints `done` when it passes."""
    if len(sys.argv) != 2:
        sys.exit(doc)
    config = tempfile.mkdtemp(prefix="tarn-a11y-")
    accessibility_bus = tarn = None
    try:
        accessibility_bus = start_accessibility_bus()
        tarn = start_tarn(sys.argv[1], config)
        body(tarn)
        print(done)
        return 0
    except Failure as e:
        print(f"FAIL {e}", file=sys.stderr)
        return 1
    finally:
        stop(tarn, accessibility_bus)
        shutil.rmtree(config, ignore_errors=True)
