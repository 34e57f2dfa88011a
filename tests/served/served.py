#!/usr/bin/env python3
"""Checks of the served console (scripts/serve), for scripts/test.d/90-served.sh.

usage: served.py MODE OUT PID [ARG]
  browse OUT PID SHOT SESSIONS
                           the servers, then a login and an exit by clicks through
                           noVNC in Chromium, a second account's tries in between
  desktop OUT PID          the desktop gives nothing; prints the services' sessions
  ready OUT PID            waits for the login window; prints the services' sessions
  sessions OUT PID         prints the services' sessions
  stopped OUT 0 SESSIONS   nothing of the service is left
  neighbour stall|flood tcp:PORT|unix:PATH...
                           what the second account does, as that account
OUT is what scripts/serve printed, PID its process; WORK names a scratch folder.
TARN_NEIGHBOUR names the second account, TARN_NEIGHBOUR_SCRIPT a copy of this
file that it can read.
"""
import json, os, re, socket, subprocess, sys, threading, time

work = os.environ.get("WORK")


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
    """The address, secret, password, socket and display that scripts/serve
    printed."""
    def parsed():
        text = open(out).read()
        if "Ctrl+C" not in text:  # the last line: all is printed
            return None
        m = {k: re.search(p, text) for k, p in {
            "web": r"(http://127\.0\.0\.1:(\d+)/vnc\.html)#path=websockify%3Ftoken%3D([A-Za-z0-9_-]+)\n",
            "password": r"One-time password: +(\S+)",
            "socket": r"through the socket (\S+),",
            "display": r"DISPLAY=(:\d+) XAUTHORITY=(\S+)"}.items()}
        return m if all(m.values()) else None
    m = until("the printed addresses", parsed, alive=pid)
    return {"url": m["web"].group(1), "web_port": int(m["web"].group(2)), "token": m["web"].group(3),
            "password": m["password"].group(1), "vnc_socket": m["socket"].group(1),
            "display": m["display"].group(1), "xauthority": m["display"].group(2)}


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


def socket_inodes(pids):
    """The inodes of the sockets the processes hold, with each holder."""
    found = {}
    for p in pids:
        try:
            fds = os.listdir("/proc/%d/fd" % p)
        except OSError:
            continue
        for fd in fds:
            try:
                target = os.readlink("/proc/%d/fd/%s" % (p, fd))
            except OSError:
                continue
            if target.startswith("socket:["):
                found[target[8:-1]] = p
    return found


def service_listeners(pid):
    """Every socket the service's processes listen on, as /proc/net gives
    them: ("tcp", address, port, holder) and ("unix", path, None, holder);
    an abstract Unix socket's path starts with "@"."""
    inodes = socket_inodes(running_in(set(service_sessions(pid))))
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        for line in open(table).read().splitlines()[1:]:
            f = line.split()
            addr, hexport = f[1].split(":")
            if f[3] == "0A" and f[9] in inodes:
                found.append(("tcp", addr, int(hexport, 16), inodes[f[9]]))
    for line in open("/proc/net/unix").read().splitlines()[1:]:
        f = line.split()
        # Flags 00010000: accepting connections.
        if len(f) >= 8 and f[3] == "00010000" and f[6] in inodes:
            found.append(("unix", f[7], None, inodes[f[6]]))
    return found


def check_running(s, pid):
    # One TCP listener, the page's, on 127.0.0.1 only (no IPv6); the VNC
    # server on a Unix socket in the private folder.
    until("the page's server to listen", lambda: listeners(s["web_port"]), alive=pid)
    tcp = [(addr, port) for kind, addr, port, _ in service_listeners(pid) if kind == "tcp"]
    if tcp != [("0100007F", s["web_port"])]:
        fail("the service listens on TCP %s, not on 127.0.0.1:%d alone" % (tcp, s["web_port"]))
    private = os.path.dirname(s["xauthority"])
    if os.path.dirname(s["vnc_socket"]) != private:
        fail("the VNC socket %s is not in the private folder %s" % (s["vnc_socket"], private))
    if os.stat(private).st_mode & 0o077:
        fail("%s is open to other accounts" % private)
    # The VNC server offers VNC authentication and nothing else, and a
    # viewer at the printed socket, with the printed password, gets the
    # console's screen.
    with socket.socket(socket.AF_UNIX) as c:
        c.settimeout(30)
        c.connect(s["vnc_socket"])
        version = c.recv(12)
        if not version.startswith(b"RFB 003."):
            fail("unexpected VNC greeting %r" % version)
        c.sendall(b"RFB 003.008\n")
        count = c.recv(1)[0]
        types = list(c.recv(count))
        if types != [2]:
            fail("the VNC server offers security types %s, not the password alone" % types)
        c.sendall(b"\2")
        c.sendall(vnc_response(s["password"], receive(c, 16)))
        if receive(c, 4) != b"\0\0\0\0":
            fail("the VNC server refused the printed password")
        c.sendall(b"\1")  # shared
        init = receive(c, 24)
        name = receive(c, int.from_bytes(init[20:24], "big"))
        if (init[0:2], init[2:4], name) != ((1024).to_bytes(2, "big"), (768).to_bytes(2, "big"), b"TARN"):
            fail("the VNC server offers %r, %dx%d, not TARN's 1024x768 screen"
                 % (name, int.from_bytes(init[0:2], "big"), int.from_bytes(init[2:4], "big")))
    secrets_kept_private(s)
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
    # Only the page served here, showing this run's secret, may open the
    # WebSocket to the VNC server: a browser sends any page's request to a
    # loopback port, saying which page asked in the Origin header, and any
    # local program can say what it likes there.
    own = "http://127.0.0.1:%d" % s["web_port"]
    token = s["token"]
    wrong = token[:-1] + ("A" if token[-1] != "A" else "B")
    for origin, secret, expected in (
            (own, token, 101), ("http://localhost:%d" % s["web_port"], token, 101),
            ("http://evil.example", token, 403), ("http://127.0.0.1:%d" % (s["web_port"] ^ 1), token, 403),
            (own + ".evil.example", token, 403), (own + "/", token, 403), ("null", token, 403), (None, token, 403),
            (own, None, "closed"), (own, "", "closed"), (own, wrong, "closed"), (own, token[:-1], "closed"),
            (own, token + "A", "closed"), (own, token.upper(), "closed")):
        status = websocket_upgrade(s["web_port"], origin, secret)
        if status != expected:
            fail("a WebSocket from the origin %s with the secret %s was answered with %s, not %s"
                 % (origin, "given" if secret == token else repr(secret), status, expected))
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


def receive(c, size):
    data = b""
    while len(data) < size:
        chunk = c.recv(size - len(data))
        if not chunk:
            fail("the VNC server closed the connection")
        data += chunk
    return data


def vnc_response(password, challenge):
    """VNC authentication's answer: the challenge encrypted with DES, keyed
    by the password with each byte's bits reversed."""
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
    key = bytes(int("{:08b}".format(b)[::-1], 2) for b in password.encode().ljust(8, b"\0")[:8])
    # Triple DES with one key three times is DES.
    des = Cipher(algorithms.TripleDES(key), modes.ECB()).encryptor()
    return des.update(challenge) + des.finalize()


def secrets_kept_private(s):
    """The password and the page's secret are on no command line, and in no
    file of the private folder (the logs included)."""
    secrets = (s["password"].encode(), s["token"].encode())
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                cmdline = open("/proc/%s/cmdline" % entry, "rb").read()
            except OSError:
                continue
            if any(x in cmdline for x in secrets):
                fail("a secret is on the command line of process %s" % entry)
    private = os.path.dirname(s["xauthority"])
    for name in os.listdir(private):
        path = os.path.join(private, name)
        if os.path.isfile(path) and any(x in open(path, "rb").read() for x in secrets):
            fail("a secret is still stored in " + path)


def websocket_upgrade(port, origin, token):
    """The status a WebSocket upgrade request from `origin` (None: no Origin
    header) showing `token` (None: none) is answered with; "closed" if the
    connection is closed with no answer."""
    path = "/websockify" if token is None else "/websockify?token=" + token
    with socket.create_connection(("127.0.0.1", port), timeout=30) as c:
        c.sendall(upgrade_request(port, origin, path))
        return status_line(c)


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


# The served console's limits, as scripts/serve sets them: handler
# processes at once, and seconds a connection has to prove it holds the
# page's secret.
CONNECTIONS = 12
DEADLINE = 10

PIXEL = ("const c = document.querySelector('#noVNC_container canvas');"
         "return Array.from(c.getContext('2d').getImageData(arguments[0], arguments[1], 1, 1).data.slice(0, 3));")
COLOURS = ("#204080", "#802040")


def update_latency(driver, s, changes=[0]):
    """Seconds from a change on the served display to the page showing it:
    the desktop's colour, at the screen's bottom right corner, where no
    window is. Each call sets the other colour than the last."""
    changes[0] += 1
    colour = COLOURS[changes[0] % 2]
    want = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    subprocess.run(["xsetroot", "-solid", colour], env=x_env(s), check=True)
    start = time.monotonic()
    while True:
        got = driver.execute_script(PIXEL, 1020, 764)
        if all(abs(a - b) <= 8 for a, b in zip(got, want)):
            return time.monotonic() - start
        if time.monotonic() - start > 60:
            fail("the page did not show the desktop's new colour within 60 s")
        time.sleep(0.01)


class Neighbour:
    """served.py neighbour MODE, run as the second account."""

    def __init__(self, mode, targets):
        command = ["runuser", "-u", os.environ["TARN_NEIGHBOUR"], "--", "/usr/bin/python3",
                   os.environ["TARN_NEIGHBOUR_SCRIPT"], "neighbour", mode] + ["%s:%s" % t for t in targets]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.refused = {}
        for line in self.process.stdout:
            message = json.loads(line)
            if "refused" in message:
                self.refused[message["refused"]] = message["why"]
            if "ready" in message:
                return
        fail("the second account's %s did not start" % mode)

    def release(self):
        """Lets go; gives when the server closed each connection (seconds
        from the start, None: still open after 25 s)."""
        self.process.stdin.close()
        report = json.loads(self.process.stdout.readline())["closed"]
        self.process.wait(timeout=60)
        return report


def session_of(p):
    return int(open("/proc/%d/stat" % p).read().rsplit(")", 1)[1].split()[3])


def memory_kib(p):
    """The process's proportional share of the memory it uses (what it
    shares with others counted in part)."""
    try:
        for line in open("/proc/%d/smaps_rollup" % p):
            if line.startswith("Pss:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def hostile_neighbour(driver, s, pid):
    """A second account stalls a handshake on every listener, then floods
    them; the operator's page must go on showing changes as before."""
    if not os.environ.get("TARN_NEIGHBOUR"):
        print("served console: no second account to try the listeners from (adding one needs root): "
              "the stall and flood checks did not run", flush=True)
        return
    listeners = service_listeners(pid)
    targets = [("tcp", port) for kind, _, port, _ in listeners if kind == "tcp"]
    targets += [("unix", path) for kind, path, _, _ in listeners if kind == "unix"]
    print("served console: the listeners: %s" % ", ".join("%s %s" % t for t in targets), flush=True)
    usual = max(update_latency(driver, s) for _ in range(3))
    stall_every_listener(driver, s, targets, usual)
    web = [holder for kind, _, port, holder in listeners if kind == "tcp" and port == s["web_port"]]
    flood_every_listener(driver, s, pid, targets, session_of(web[0]), usual)


def stall_every_listener(driver, s, targets, usual):
    """Half-open handshakes on every listener: the page's updates are as
    quick as `usual` (seconds) give or take one, the VNC socket is closed to
    the second account, and the page's server ends what is left unfinished
    within its deadline."""
    stall = Neighbour("stall", targets)
    during = [update_latency(driver, s) for _ in range(3)]
    closed = stall.release()
    print("served console: update latency at most %.2f s alone, %s s while a second account holds handshakes "
          "halfway" % (usual, "/".join("%.2f" % x for x in during)), flush=True)
    for what, when in sorted(closed.items()):
        print("served console:   %s: closed by the server after %s s" % (what, ", ".join(map(str, when))))
    for path, why in sorted(stall.refused.items()):
        print("served console:   %s: refused to the second account (%s)" % (path, why))
    if max(during) > usual + 1:
        fail("a second account's half-open handshake delays the operator's screen updates by %.2f s"
             % (max(during) - usual))
    for kind, path in targets:
        if kind == "unix" and "X11-unix" not in path and path not in stall.refused:
            fail("the second account can connect to %s" % path)
    late = {w: t for w, t in closed.items() if any(x is None or x > DEADLINE + 5 for x in t)}
    if late:
        fail("unfinished handshakes held past %d s: %s" % (DEADLINE + 5, late))


def flood_every_listener(driver, s, pid, targets, web_session, usual):
    """40 silent connections to every TCP listener: the page's server (its
    processes are the session web_session) makes no more processes than
    its cap, the page's updates stay as quick, and the server is back to
    what it was once the connections time out (the kernel forgets, with no
    process, those it never put through)."""
    normal = len(running_in({web_session}))
    peak = {"processes": 0, "kib": 0, "busy": 0}
    sampling = threading.Event()

    def sample():
        while not sampling.is_set():
            procs = running_in({web_session})
            peak["processes"] = max(peak["processes"], len(procs))
            peak["kib"] = max(peak["kib"], sum(map(memory_kib, procs)))
            if len(procs) > normal:
                peak["busy"] = time.monotonic()
            sampling.wait(0.02)
    sampler = threading.Thread(target=sample)
    sampler.start()
    try:
        flood = Neighbour("flood", targets)
        start = time.monotonic()
        during = [update_latency(driver, s) for _ in range(3)]
        closed = flood.release()
        until("the page's server to be back to %d processes after the flood" % normal,
              lambda: len(running_in({web_session})) <= normal, alive=pid)
    finally:
        sampling.set()
        sampler.join()
    answered = [x for when in closed.values() for x in when if x is not None]
    print("served console: 40 silent connections per TCP listener: at most %d processes and %d MiB in the "
          "page's server (%d before); update latency %s s; %d closed by the server, the last after %s s, "
          "the rest never put through; the server back to %d processes after %.1f s"
          % (peak["processes"], peak["kib"] // 1024, normal, "/".join("%.2f" % x for x in during), len(answered),
             max(answered, default=None), normal, peak["busy"] - start), flush=True)
    if peak["processes"] > CONNECTIONS + 1:
        fail("40 connections made %d processes in the page's server, more than its cap of %d and itself"
             % (peak["processes"], CONNECTIONS))
    if max(during) > usual + 1:
        fail("a second account's flood delays the operator's screen updates by %.2f s" % (max(during) - usual))


def canvas_digest(driver):
    return driver.execute_script(
        "const c = document.querySelector('#noVNC_container canvas');"
        "return c ? c.width + 'x' + c.height + ':' + c.toDataURL().length + ':' + c.toDataURL().slice(-64) : null;")


# Where the controls the test clicks are, in twips from their window's
# client area (15 to the pixel): left, top, width, height.
CONTROLS = {
    "the password field": ("TARN Login", 1290, 525, 2325, 345),
    '"Login"': ("TARN Login", 480, 1020, 1140, 390),
    '"Exit"': ("TARN Tools", 6480, 4560, 1215, 375),
    '"No"': ("Attention!", 2280, 840, 1215, 375),
    '"Yes"': ("Attention!", 240, 840, 1215, 375),
}


def visible_titles(s):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=x_env(s),
                       capture_output=True, text=True)
    titles = set()
    for window in r.stdout.split():
        name = subprocess.run(["xdotool", "getwindowname", window], env=x_env(s), capture_output=True, text=True)
        if name.stdout.strip():
            titles.add(name.stdout.strip())
    return titles


def client_area(s, title):
    """Where the served display shows a window's client area: x, y, width,
    height."""
    window = x_window(s, title)
    if len(window) != 1:
        fail("%d windows titled %s" % (len(window), title))
    info = subprocess.run(["xwininfo", "-id", window[0]], env=x_env(s), capture_output=True, text=True).stdout
    return [int(re.search(r"%s: +(-?\d+)" % field, info).group(1))
            for field in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]


def control_area(s, control):
    """Where the served display shows a control: x, y, width, height."""
    title, left, top, width, height = CONTROLS[control]
    x, y, _, _ = client_area(s, title)
    return [round(x + left / 15), round(y + top / 15), round(width / 15), round(height / 15)]


def click(driver, s, control):
    """Clicks a control through the page, at the middle of where the served
    display shows it."""
    x, y, width, height = control_area(s, control)
    click_at(driver, x + width / 2, y + height / 2)


def picture_of(driver, area):
    """The page's picture of an area of the served display, as a string."""
    return driver.execute_script(
        "const c = document.querySelector('#noVNC_container canvas');"
        "return Array.from(c.getContext('2d').getImageData(...arguments).data).join();", *area)


def click_at(driver, x, y):
    """Clicks through the page where the served display has (x, y)."""
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    page_x, page_y = driver.execute_script(
        "const r = document.querySelector('#noVNC_container canvas').getBoundingClientRect();"
        "return [r.left, r.top];")
    action = ActionBuilder(driver)
    action.pointer_action.move_to_location(int(page_x + x), int(page_y + y))
    action.pointer_action.click()
    action.perform()


def after_click(s, pid, control, shown, hidden=(), lost=None):
    """Waits for the windows a click shows and hides; fails, naming the
    click, when they do not come within 10 s, or when `lost` (a title that
    means an earlier click went astray) shows up."""
    for _ in range(100):
        titles = visible_titles(s)
        if lost and lost[0] in titles:
            fail(lost[1])
        if shown <= titles and not titles & set(hidden):
            return
        if not os.path.exists("/proc/%s" % pid):
            fail("the service ended after the click on %s" % control)
        time.sleep(0.1)
    fail("the click on %s was lost: the windows shown are %s" % (control, sorted(visible_titles(s))))


def browse(s, pid, shot, sessions):
    """Logs in and out through the page by clicks, a screen picture and the
    second account's tries in between. Writes the services' sessions to the
    file `sessions` once the console is up."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By

    until("the login window", lambda: x_window(s, "TARN Login"), alive=pid)
    until("the login window to have the focus", lambda: active_title(s) == "TARN Login", alive=pid)
    with open(sessions, "w") as f:
        f.write(" ".join(map(str, service_sessions(pid))))

    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1280,1024",
                 "--user-data-dir=" + os.path.join(work, "chromium")):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        driver.get(s["url"] + "?autoconnect=1&resize=off#path=websockify%3Ftoken%3D" + s["token"])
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

        # The focus starts in the user name field: if the click on the
        # password field is lost, the password goes into the user name and
        # the login is refused with a message box titled "Login". Typing
        # waits, as the operator does, until the page shows the field
        # focused: the window manager holds each click until it has handled
        # it (focus, raise), and keys typed meanwhile go where the focus was
        # (with the manager stopped for a moment, "quill" went into the user
        # name).
        field = control_area(s, "the password field")
        unfocused = picture_of(driver, field)
        click(driver, s, "the password field")
        until("the page to show the password field focused after the click on it",
              lambda: picture_of(driver, field) != unfocused, alive=pid, tries=100)
        ActionChains(driver).send_keys("quill").perform()
        click(driver, s, '"Login"')
        after_click(s, pid, '"Login"', {"TARN Tools"}, {"TARN Login"},
                    lost=("Login", "the click on the password field was lost: the login was refused"))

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

        hostile_neighbour(driver, s, pid)
        secrets_kept_private(s)

        click(driver, s, '"Exit"')
        after_click(s, pid, '"Exit"', {"TARN Tools", "Attention!"})
        until("the question to have the focus", lambda: active_title(s) == "Attention!", alive=pid)
        # A press on a frame's edge focuses and raises its window, as one
        # on the window itself does: the bottom edge of the console, left
        # of the question ("No" is clear of the console either way).
        x, y, _, height = client_area(s, "TARN Tools")
        click_at(driver, x + 100, y + height + 2)
        until("the console to have the focus after a click on its frame's bottom edge",
              lambda: active_title(s) == "TARN Tools", alive=pid, tries=100)
        click(driver, s, '"No"')
        after_click(s, pid, '"No"', {"TARN Tools"}, {"Attention!"})
        click(driver, s, '"Exit"')
        after_click(s, pid, '"Exit" the second time', {"TARN Tools", "Attention!"})
        click(driver, s, '"Yes"')
        until("the service to end after the click on \"Yes\"", lambda: not os.path.exists("/proc/%s" % pid)
              or not (visible_titles(s) & {"TARN Tools", "Attention!"}), tries=100)
    except SystemExit:
        # A failing check leaves a picture of the page as it was.
        picture = os.path.splitext(shot)[0] + "-failed.png"
        driver.save_screenshot(picture)
        print("served console: the page as it was: " + picture, file=sys.stderr)
        raise
    finally:
        driver.quit()


# --- What a second local account can do to the served console. It runs as
# that account, with this file copied where it can read it.

def upgrade_request(port, origin, path="/websockify"):
    request = ("GET %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
               "Sec-WebSocket-Protocol: binary\r\n" % (path, port))
    if origin is not None:
        request += "Origin: %s\r\n" % origin
    return (request + "\r\n").encode()


def status_line(c):
    """The status of the reply on c, or "closed" when it closes with none."""
    reply = b""
    while b"\r\n" not in reply:
        try:
            chunk = c.recv(4096)
        except TimeoutError:
            return "none"
        if not chunk:
            break
        reply += chunk
    fields = reply.split(b"\r\n", 1)[0].split()
    return int(fields[1]) if len(fields) > 1 and fields[1].isdigit() else "closed"


def masked_frame(payload):
    """A binary WebSocket frame as a client sends it (masked, here with 0)."""
    return bytes([0x82, 0x80 | len(payload), 0, 0, 0, 0]) + payload


def neighbour_stall(listeners):
    """Opens a handshake on every listener and stops halfway: raw RFB, an
    unfinished HTTP request, RFB inside a WebSocket that claims to come from
    the page; on Unix sockets, RFB or X connection setup cut short."""
    opened = []
    for kind, where in listeners:
        if kind == "tcp":
            port = int(where)
            c = socket.create_connection(("127.0.0.1", port), timeout=10)
            c.sendall(b"RFB 003.")
            opened.append(("raw RFB to port %d" % port, c))
            c = socket.create_connection(("127.0.0.1", port), timeout=10)
            c.sendall(b"GET /websockify HTTP/1.1\r\nHost: 127.0.0.1\r\n")
            opened.append(("an unfinished HTTP request to port %d" % port, c))
            c = socket.create_connection(("127.0.0.1", port), timeout=5)
            c.sendall(upgrade_request(port, "http://127.0.0.1:%d" % port))
            answer = status_line(c)
            if answer == 101:
                c.sendall(masked_frame(b"RFB 003."))
            opened.append(("RFB in a WebSocket to port %d (upgrade answered %s)" % (port, answer), c))
        else:
            c = socket.socket(socket.AF_UNIX)
            address = "\0" + where[1:] if where.startswith("@") else where
            try:
                c.connect(address)
            except OSError as e:
                print(json.dumps({"refused": where, "why": e.strerror}), flush=True)
                continue
            c.sendall(b"l\0\x0b" if "X11-unix" in where else b"RFB 003.")
            opened.append(("a cut-short handshake on %s" % where, c))
    return opened


def neighbour_flood(listeners):
    """Opens 40 connections to every TCP listener and sends nothing."""
    opened = []
    for kind, where in listeners:
        if kind == "tcp":
            for _ in range(40):
                c = socket.socket()
                c.setblocking(False)
                c.connect_ex(("127.0.0.1", int(where)))
                opened.append(("a silent connection to port %s" % where, c))
    return opened


def neighbour(mode, listeners):
    """Holds its connections until its standard input closes, and reports
    when the server closed each TCP one, waiting for them up to 25 s from
    the start."""
    import selectors
    start = time.monotonic()
    opened = (neighbour_stall if mode == "stall" else neighbour_flood)(listeners)
    print(json.dumps({"ready": len(opened)}), flush=True)
    sel = selectors.DefaultSelector()
    sel.register(sys.stdin, selectors.EVENT_READ, "release")
    tcp = [i for i, (_, c) in enumerate(opened) if c.family != socket.AF_UNIX]
    for i in tcp:
        opened[i][1].setblocking(False)
        sel.register(opened[i][1], selectors.EVENT_READ, i)
    released = False
    closed = {}
    while time.monotonic() - start < 25 and not (released and len(closed) == len(tcp)):
        for key, _ in sel.select(timeout=0.5):
            if key.data == "release":
                if not os.read(0, 4096):
                    sel.unregister(sys.stdin)
                    released = True
                continue
            try:
                data = key.fileobj.recv(65536)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if not data:
                closed[key.data] = round(time.monotonic() - start, 2)
                sel.unregister(key.fileobj)
    report = {}
    for i in tcp:
        report.setdefault(opened[i][0], []).append(closed.get(i))
    print(json.dumps({"closed": report}), flush=True)


def main():
    if sys.argv[1] == "neighbour":
        neighbour(sys.argv[2], [tuple(a.split(":", 1)) for a in sys.argv[3:]])
        return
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
        if listeners(s["web_port"]):
            fail("port %d still listens" % s["web_port"])
        if os.path.exists(os.path.dirname(s["xauthority"])):
            fail("the private folder %s is left behind" % os.path.dirname(s["xauthority"]))
        return
    s = served(out, pid)
    if mode == "browse":
        check_running(s, pid)
        browse(s, pid, sys.argv[4], sys.argv[5])
    elif mode in ("desktop", "ready"):
        until("the login window", lambda: x_window(s, "TARN Login"), alive=pid)
        until("the login window to have the focus", lambda: active_title(s) == "TARN Login", alive=pid)
        if mode == "desktop":
            desktop_gives_nothing(s)
        print(" ".join(map(str, service_sessions(pid))), flush=True)


main()
