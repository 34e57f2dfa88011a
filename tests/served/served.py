#!/usr/bin/env python3
"""Checks of the served console (scripts/serve), for scripts/test.d/90-served.sh.

usage: served.py MODE OUT PID [ARG]
  browse OUT PID SHOT      the servers, then a login through noVNC in Chromium
  escape OUT PID           the desktop gives nothing, then Escape ends the console
  ready OUT PID            waits for the login window; prints the services' sessions
  sessions OUT PID         prints the services' sessions
  stopped OUT 0 SESSIONS   nothing of the service is left
OUT is what scripts/serve printed, PID its process; WORK names a scratch folder.
"""
import os, re, socket, subprocess, sys, time

work = os.environ["WORK"]


def fail(message):
    print("served console: " + message, file=sys.stderr)
    sys.exit(1)


def until(what, check, alive=None, tries=600):
    """Polls check() (every 0.1 s, at most tries times) until it is true."""
    for _ in range(tries):
        value = check()
        if value:
            return value
        if alive and not os.path.exists("/proc/%s" % alive):
            fail("the service ended while waiting for " + what)
        time.sleep(0.1)
    fail("gave up waiting for " + what)


def served(out, pid):
    """The addresses, password and display that scripts/serve printed."""
    def parsed():
        text = open(out).read()
        if "Ctrl+C" not in text:  # the last line: all is printed
            return None
        m = {k: re.search(p, text) for k, p in {
            "vnc": r"vnc://127\.0\.0\.1:(\d+)",
            "web": r"(http://127\.0\.0\.1:(\d+)/vnc\.html)",
            "password": r"One-time password: +(\S+)",
            "display": r"DISPLAY=(:\d+) XAUTHORITY=(\S+)"}.items()}
        return m if all(m.values()) else None
    m = until("the printed addresses", parsed, alive=pid)
    return {"vnc_port": int(m["vnc"].group(1)), "url": m["web"].group(1), "web_port": int(m["web"].group(2)),
            "password": m["password"].group(1), "display": m["display"].group(1),
            "xauthority": m["display"].group(2)}


def x_env(s):
    return dict(os.environ, DISPLAY=s["display"], XAUTHORITY=s["xauthority"])


def x_window(s, title):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                       env=x_env(s), capture_output=True, text=True)
    return r.stdout.split()


def active_title(s):
    r = subprocess.run(["xdotool", "getactivewindow", "getwindowname"], env=x_env(s), capture_output=True, text=True)
    return r.stdout.strip()


def listeners(port):
    """Local addresses listening on a TCP port, as /proc/net gives them."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        for line in open(table).read().splitlines()[1:]:
            f = line.split()
            addr, hexport = f[1].split(":")
            if f[3] == "0A" and int(hexport, 16) == port:
                found.append(addr)
    return found


def processes():
    """Each process's id and the fields of its /proc stat after the name:
    state, parent, process group, session, ..."""
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                stat = open("/proc/%s/stat" % entry).read()
            except OSError:
                continue
            yield int(entry), stat.rsplit(")", 1)[1].split()


def service_sessions(pid):
    """Each service runs in a session of its own, started by the script."""
    return [p for p, fields in processes() if fields[1] == str(pid)]


def running_in(sessions):
    return [p for p, fields in processes() if int(fields[3]) in sessions and fields[0] != "Z"]


def check_running(s, pid):
    # Loopback only, IPv4 only.
    for name, port in (("VNC", s["vnc_port"]), ("web", s["web_port"])):
        addrs = until("the %s server to listen" % name, lambda: listeners(port), alive=pid)
        if addrs != ["0100007F"]:
            fail("the %s server listens on %s, not on 127.0.0.1 only" % (name, addrs))
    # The VNC server offers VNC authentication and nothing else.
    with socket.create_connection(("127.0.0.1", s["vnc_port"]), timeout=30) as c:
        version = c.recv(12)
        if not version.startswith(b"RFB 003."):
            fail("unexpected VNC greeting %r" % version)
        c.sendall(b"RFB 003.008\n")
        count = c.recv(1)[0]
        types = list(c.recv(count))
        if types != [2]:
            fail("the VNC server offers security types %s, not the password alone" % types)
    # The password is on no command line, and its file is gone.
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                cmdline = open("/proc/%s/cmdline" % entry, "rb").read()
            except OSError:
                continue
            if s["password"].encode() in cmdline:
                fail("the password is on the command line of process %s" % entry)
    private = os.path.dirname(s["xauthority"])
    if os.stat(private).st_mode & 0o077:
        fail("%s is open to other accounts" % private)
    for name in os.listdir(private):
        path = os.path.join(private, name)
        if os.path.isfile(path) and s["password"].encode() in open(path, "rb").read():
            fail("the password is still stored in " + path)
    # websockify serves the page's files, never a folder listing.
    for folder in ("/", "/app/"):
        request = "GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n" % folder
        with socket.create_connection(("127.0.0.1", s["web_port"]), timeout=30) as c:
            c.sendall(request.encode())
            reply = b""
            while chunk := c.recv(65536):
                reply += chunk
        status = reply.split(b"\r\n", 1)[0]
        if b" 200 " in status or b"Directory listing" in reply:
            fail("the web server lists the folder %s: %r" % (folder, status))
    # Only the page served here may open the WebSocket to the VNC server: a
    # browser sends any page's request to a loopback port, saying which page
    # asked in the Origin header.
    own = "http://127.0.0.1:%d" % s["web_port"]
    for origin, expected in ((own, 101), ("http://localhost:%d" % s["web_port"], 101), ("http://evil.example", 403),
                             ("http://127.0.0.1:%d" % (s["web_port"] ^ 1), 403), (own + ".evil.example", 403),
                             (own + "/", 403), ("null", 403), (None, 403)):
        status = websocket_upgrade(s["web_port"], origin)
        if status != expected:
            fail("a WebSocket from the origin %s was answered with %s, not %d" % (origin, status, expected))
    # The VNC server takes no remote-control commands through the display.
    r = subprocess.run(["x11vnc", "-display", s["display"], "-auth", s["xauthority"], "-R", "ping"],
                       env=x_env(s), capture_output=True, text=True, timeout=60)
    if r.returncode == 0 or "ans=" in r.stdout:
        fail("the VNC server answers remote-control commands: %s" % r.stdout.strip())
    # Only holders of the cookie reach the private display.
    r = subprocess.run(["xdpyinfo"], env=dict(x_env(s), XAUTHORITY=os.path.join(work, "none")),
                       capture_output=True)
    if r.returncode == 0:
        fail("the private display lets in clients without its cookie")


def websocket_upgrade(port, origin):
    """The status a WebSocket upgrade request from `origin` (None: no Origin
    header) is answered with."""
    request = ("GET /websockify HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Protocol: binary\r\n" % port)
    if origin is not None:
        request += "Origin: %s\r\n" % origin
    with socket.create_connection(("127.0.0.1", port), timeout=30) as c:
        c.sendall((request + "\r\n").encode())
        reply = b""
        while b"\r\n" not in reply:
            chunk = c.recv(4096)
            if not chunk:
                break
            reply += chunk
    fields = reply.split(b"\r\n", 1)[0].split()
    return int(fields[1]) if len(fields) > 1 and fields[1].isdigit() else reply[:80]


def viewable_top_levels(s):
    """The windows mapped on the root window: frames, and any menu."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=x_env(s), capture_output=True, text=True).stdout
    found = set()
    for window in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M):
        info = subprocess.run(["xwininfo", "-id", window], env=x_env(s), capture_output=True, text=True).stdout
        if "IsViewable" in info:
            found.add(window)
    return found


def desktop_gives_nothing(s):
    """A right click on the bare desktop opens no menu. The window manager
    handles its events in order, so once it has moved the login window (which
    the right click came before) any menu would be up already."""
    login = x_window(s, "TARN Login")[0]
    before = viewable_top_levels(s)
    subprocess.run(["xdotool", "mousemove", "1000", "750", "click", "3"], env=x_env(s), check=True)
    subprocess.run(["xdotool", "windowmove", "--sync", login, "40", "40"], env=x_env(s), check=True)
    opened = viewable_top_levels(s) - before
    if opened:
        fail("a right click on the desktop opened %s" % sorted(opened))
    subprocess.run(["xdotool", "windowactivate", "--sync", login], env=x_env(s), check=True)


def canvas_digest(driver):
    return driver.execute_script(
        "const c = document.querySelector('#noVNC_container canvas');"
        "return c ? c.width + 'x' + c.height + ':' + c.toDataURL().length + ':' + c.toDataURL().slice(-64) : null;")


def browse(s, pid, shot):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys

    until("the login window", lambda: x_window(s, "TARN Login"), alive=pid)
    until("the login window to have the focus", lambda: active_title(s) == "TARN Login", alive=pid)

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1280,1024",
                 "--user-data-dir=" + os.path.join(work, "chromium")):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.get(s["url"] + "?autoconnect=1&resize=off")
        field = until("the password prompt", lambda: next(
            (e for e in driver.find_elements(By.ID, "noVNC_password_input") if e.is_displayed()), None), alive=pid)
        field.send_keys(s["password"])
        driver.find_element(By.ID, "noVNC_credentials_button").click()
        until("the page to connect", lambda: driver.execute_script(
            "return document.documentElement.classList.contains('noVNC_connected')"), alive=pid)
        size = until("the remote screen in the page", lambda: canvas_digest(driver), alive=pid)
        if not size.startswith("1024x768:"):
            fail("the page shows a screen of %s, not 1024x768" % size.split(":")[0])
        before = canvas_digest(driver)

        # The page keeps the keyboard on its screen after connecting: the
        # keys go to the login window, whose user name field has the focus.
        ActionChains(driver).send_keys(Keys.TAB).send_keys("quill").send_keys(Keys.RETURN).perform()
        until("the console window", lambda: x_window(s, "TARN Tools"), alive=pid)
        if x_window(s, "TARN Login"):
            fail("the login window is still shown")

        # Takes the picture once the page has drawn the change and settled.
        until("the page to show the change", lambda: canvas_digest(driver) != before, alive=pid)
        last = [None]

        def settled():
            now = canvas_digest(driver)
            same, last[0] = now == last[0], now
            return same
        until("the page to settle", settled, alive=pid)
        status = driver.find_element(By.ID, "noVNC_status")
        until("the page's status line to close", lambda: not status.is_displayed(), alive=pid)
        driver.save_screenshot(shot)
    finally:
        driver.quit()


def main():
    mode, out, pid = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if mode == "sessions":
        print(" ".join(map(str, service_sessions(pid))))
        return
    if mode == "stopped":
        sessions = {int(x) for x in sys.argv[4].split()}
        left = running_in(sessions)
        if left:
            fail("processes %s are still running" % left)
        s = served(out, None)
        for port in (s["vnc_port"], s["web_port"]):
            if listeners(port):
                fail("port %d still listens" % port)
        if os.path.exists(os.path.dirname(s["xauthority"])):
            fail("the private folder %s is left behind" % os.path.dirname(s["xauthority"]))
        return
    s = served(out, pid)
    if mode == "browse":
        check_running(s, pid)
        browse(s, pid, sys.argv[4])
    elif mode in ("escape", "ready"):
        until("the login window", lambda: x_window(s, "TARN Login"), alive=pid)
        until("the login window to have the focus", lambda: active_title(s) == "TARN Login", alive=pid)
        print(" ".join(map(str, service_sessions(pid))), flush=True)
        if mode == "escape":
            desktop_gives_nothing(s)
            until("the login window to have the focus", lambda: active_title(s) == "TARN Login", alive=pid)
            subprocess.run(["xdotool", "key", "Escape"], env=x_env(s), check=True)


main()
