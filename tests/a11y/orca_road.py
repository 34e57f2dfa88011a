"""A blind operator's road through TARN with Debian's screen reader: Orca on
the private accessibility bus, speaking through the speech server and the
espeak-ng voice to a null sound device, while real keys on the X server do
everything: a wrong password and the right one, the console's links, the
alert table along its rows, a sample message, the details with a typed rule,
Store, the pending rules with Commit and Yes, the probes, the traceroute,
Exit and Yes. At each step the test waits for what the operator must hear,
and it fails if a character typed into the password field is ever spoken.
The utterances are recorded where Orca hands them to the speech server
(orca_launcher.py).

usage: dbus-run-session -- /usr/bin/python3 orca_road.py PATH_TO_TARN
(on an X display with a window manager). Exits 77 when the screen reader or
its voice is not installed.
"""

import os
import re
import shutil
import sys
import tempfile

import bus
import screen_reader
from bus import Failure

WRONG = "Sw0rdf1s"
RIGHT = "quill"  # what applies while the settings folder is empty
USER = "op"
HINT = "F6 moves the keyboard to the links"
# The console's links as the keyboard meets them after F6: down the picture.
CONSOLE_LINKS = ["Alert Deamon", "Spam Wall Acks", "Review Pending Rules", "Traceroute", "Escalation Protocol",
                 "Probe Statistics", "Alert Window"]


def words(pattern):
    """A regular expression for text as Orca may pass it on: any run of
    white space where the text has one."""
    return r"\s+".join(re.escape(part) for part in pattern.split())


class Road:
    def __init__(self, reader):
        self.reader = reader
        self.step = 0
        self.since = 0
        self.passwords_typed = []
        self.back = 0

    def begin(self, what):
        self.step += 1
        self.since = self.reader.mark()
        self.what = what
        print(f"---- {self.step}. {what}", flush=True)

    def hear(self, what, pattern, limit=20.0):
        self.reader.wait_said(what, pattern, self.since, limit)

    def hear_lines(self, what, pattern, count, limit=20.0):
        """Waits until `count` utterances of this step match `pattern`."""
        expression = re.compile(pattern)

        def heard():
            return True if sum(bool(expression.search(u.strip())) for u in self.said()) >= count else None

        try:
            bus.wait_for(what, heard, limit)
        except Failure:
            raise Failure(f"never heard {what} ({count} times {pattern!r}); said: {self.said()}") from None

    def said(self):
        return self.reader.said_since(self.since)

    def done(self):
        print("     said: " + " | ".join(u.strip() for u in self.said()), flush=True)

    def press(self, *keys):
        bus.keys(*keys)

    def say_all(self, listen):
        """Say-all from the focus; `listen(limit)` waits for what it must
        read. Orca ends say-all at any keyboard or focus event that reaches
        it meanwhile, late ones too (Qt offers every key to it first, and
        under load an offer can arrive after the next key), so a say-all
        that stops short is asked for once more, and that is printed."""
        start = self.reader.mark()
        self.press("KP_Add")
        try:
            listen(10.0)
        except Failure:
            print(f"     say-all again: Orca stopped after {self.reader.said_since(start)}", flush=True)
            self.since = self.reader.mark()
            self.press("KP_Add")
            listen(20.0)

    def press_until(self, key, title):
        """A key that closes its window, let go once `title` has the
        keyboard. Qt holds every key until the screen reader has seen it,
        and drops without freeing one whose widget is gone by then."""
        bus.key_down(key)
        try:
            bus.wait_active(title)
        finally:
            bus.key_up(key)

    def press_back(self, *keys):
        """Keys that bring the console back."""
        self.back = self.reader.mark()
        self.press(*keys)

    def console(self):
        """Back on the console, once Orca has said so, with the keyboard
        on Exit."""
        bus.wait_active("TARN Tools")
        focus = re.compile(r"(link\.|Exit push button\.)\s*$")
        bus.wait_for("the console's announcement", lambda: self.console_focus(focus))
        if self.console_focus(focus).endswith("link."):
            mark = self.reader.mark()
            self.press("Escape")  # out of the links
            self.reader.wait_said("the Exit button", words("Exit push button"), mark)

    def console_focus(self, focus):
        """What Orca said has the keyboard as the console came back."""
        said = self.reader.said_since(self.back)
        start = next((i for i, u in enumerate(said) if u.startswith("TARN Tools frame")), None)
        if start is None:
            return None
        return next((u.strip() for u in said[start:] if focus.search(u)), None)

    def open_console_link(self, name):
        self.console()
        self.begin(f"the console's link '{name}'")
        self.press("F6")
        self.hear("the first link", words("Alert Deamon link"))
        # The console's own announcement may come late, before the links;
        # what counts is what follows the first link.
        def links_heard():
            said = self.said()
            first = next(i for i, u in enumerate(said) if re.search(words("Alert Deamon link"), u))
            return said[first:], [u for u in said[first:] if u.strip().endswith(" link.")]

        # One key at a time: a reader skips a focus that is gone already.
        for n in range(1, CONSOLE_LINKS.index(name) + 1):
            self.press("Tab")
            bus.wait_for(f"the link '{CONSOLE_LINKS[n]}'", lambda n=n: True if len(links_heard()[1]) > n else None)
        self.hear(f"the link '{name}'", words(f"{name} link"))
        said = self.said()
        after_first, links = links_heard()
        if any(HINT in u for u in after_first):
            raise Failure(f"the F6 hint was said again among the links: {said}")
        self.done()
        self.press("Return")
        return links


def log_in(road):
    road.begin("the login window")
    bus.wait_active("TARN Login")
    road.hear("the login window", words("TARN Login"))
    bus.type_text(USER)
    road.press("Tab")
    road.hear("the password field with its label", words("Password: password text"))
    road.done()

    road.begin("a wrong password, typed and sent")
    road.passwords_typed.append((road.reader.mark(), None))
    bus.type_text(WRONG)
    road.press("BackSpace")
    bus.type_text(WRONG[-1])
    road.press("Return")
    road.hear("the login's message", words("Invalid Password, try again!"))
    road.passwords_typed[-1] = (road.passwords_typed[-1][0], road.reader.mark())
    road.done()
    road.press_until("Return", "TARN Login")

    road.begin("the right password")
    bus.wait_active("TARN Login")
    road.hear("the password field again", words("Password: password text"))
    road.passwords_typed.append((road.reader.mark(), None))
    bus.type_text(RIGHT)
    road.press_back("Return")
    bus.wait_active("TARN Tools")
    road.hear("the console's hint", words(HINT))
    road.passwords_typed[-1] = (road.passwords_typed[-1][0], road.reader.mark())
    road.hear("the console's Exit button", words("Exit push button"))
    road.done()
    if sum(HINT in u for u in road.said()) != 1:
        raise Failure(f"the console's hint was not said once: {road.said()}")


def console_links(road):
    links = road.open_console_link("Alert Window")
    heard = [re.sub(r"\s+link\.$", "", u.strip()) for u in links]
    if heard != CONSOLE_LINKS:
        raise Failure(f"the links came as {heard}, not down the picture as {CONSOLE_LINKS}")


def alert_table(road):
    road.begin("the alert window's table, along the first row")
    bus.wait_active("Alert Window")
    road.hear("the Close button", words("Close push button"))
    road.press("F6")
    road.hear("the table", words("table with 3 rows 4 columns"))
    road.hear("the first column's heading", words("Attack I.D. column header"))
    road.hear("the first identifier", words("1000000 link"))
    road.done()

    road.begin("along the row to the count")
    road.press("Tab")
    road.hear("the count's heading", words("Details column header"))
    road.hear("the count", words("1000 link"))
    road.done()

    road.begin("the table read out")
    road.press("Escape", "Tab")
    road.hear("the table with the focus", words("Attack table"))
    road.say_all(lambda limit: (
        road.hear("a subject with its count", words("1000000 Make Money at home") + r"!+\s+1000\b", limit),
        road.hear("the last row", words("1000002 Visit XXX Adult Sites Today") + r"!+\s+534\b", limit)))
    road.done()


def message_and_details(road):
    road.begin("the third attack's sample message")
    road.press("F6")
    road.hear("the first identifier", words("1000000 link"))
    road.press("Tab", "Tab", "Tab", "Tab")  # along the rows to 1000002
    road.hear("the third identifier", words("1000002 link"))
    road.press("Return")
    bus.wait_active("Attack 1000002")
    road.hear("the Details button", words("Details push button"))
    road.press("Tab", "Tab")
    road.hear("the message panel", words("Message text panel"))
    road.say_all(lambda limit: (
        road.hear("the sender line", r"From: \S+@", limit),
        road.hear("the recipient line", r"To:\s+\S+@", limit),
        road.hear_lines("the web host line", r"^[\w-]+(\.[\w-]+)+$", 1, limit)))
    road.done()

    road.begin("the details, the rule field reached by Tab")
    road.press("Tab")  # to Details
    road.hear("the Details button", words("Details push button"))
    road.press("Return")
    bus.wait_active("Spam Details for Attack 1000002")
    road.hear("the attack summary", words("534 Messages Sent with the same Body."))
    road.press("Tab", "Tab", "Tab")
    road.hear("the rule field with its label, the first time", words("Write Rule text"))
    road.done()

    road.begin("a typed rule, Store")
    bus.type_text("Subject: Visit XXX")
    road.press("shift+Tab", "shift+Tab")
    road.hear("the Store button", words("Store push button"))
    road.press_until("Return", "Rule Stored")
    road.hear("the notice's text", words("Rule for Attack Stored."))
    road.done()
    road.begin("OK, back to the alert window, Close")
    road.press("Return")
    bus.wait_active("Alert Window")
    road.press("Escape")  # from the links back to the table
    road.hear("the table", words("Attack table"))
    road.press("shift+Tab")
    road.hear("the Close button", words("Close push button"))
    road.done()
    road.press_back("Return")


def rules(road):
    road.open_console_link("Review Pending Rules")
    road.begin("the pending rules")
    bus.wait_active("Rules Pending")
    road.hear("the rules panel", words("Pending rules panel"))
    road.say_all(lambda limit: road.hear_lines("the three rules", r"^\^From:\s+\S+@\S+$", 3, limit))
    road.done()

    road.begin("Commit, the question")
    road.press("Tab")
    road.hear("the Commit button", words("Commit push button"))
    road.press("Return")
    bus.wait_active("Attention!")
    road.hear("the question", words("Are you sure you want to commit the rules?"))
    road.hear("the Yes button", words("Yes push button"))
    road.done()

    road.begin("Yes, the notice")
    road.press("Return")
    bus.wait_active("Rules Committed")
    road.hear("the notice", words("The rules have been successfully committed"))
    road.done()
    road.press_back("Return")


def probes(road):
    road.open_console_link("Probe Statistics")
    road.begin("the probe query, Show")
    bus.wait_active("Probe Statistics")
    road.hear("the days field", words("Days text"))
    road.press("Tab", "Tab", "Tab")
    road.hear("the Show button", words("Show push button"))
    road.press_until("Return", "Probe Statistics Results")
    road.hear("the results panel", words("Top probes panel"))
    road.say_all(lambda limit: (
        road.hear("the heading of the results", words("The top probes were:"), limit),
        road.hear_lines("the two probes", r"^\S+@\S+$", 2, limit)))
    road.done()
    road.press_back("Tab", "Return")


def traceroute(road):
    road.open_console_link("Traceroute")
    road.begin("the traceroute, Trace Now")
    bus.wait_active("Traceroute")
    road.hear("the address field", words("I.P. Number text"))
    road.press("Tab")
    road.hear("the Trace Now button", words("Trace Now push button"))
    road.press_until("Return", "Traceroute Results")
    road.hear("the route panel", words("Route table panel"))
    road.say_all(lambda limit: road.hear_lines("the six hops, each with its time", r"^[1-6] \S+@\S+ [\d.]+ ms$", 6,
                                               limit))
    for hop, time in [(1, "3.01 ms"), (6, "216.2 ms")]:
        road.hear(f"hop {hop}", rf"(^|\s){hop} \S+@\S+ {re.escape(time)}")
    road.done()
    road.press_back("Tab", "Return")


def leave(road, tarn):
    road.console()
    road.begin("Exit, the question")
    road.press("Return")
    bus.wait_active("Attention!")
    road.hear("the exit question", words("Are you sure you want to exit the Anti-Spam system?"))
    road.done()
    # Yes acts on the key's press. Qt holds every key until the screen
    # reader has seen it, and a release still held when the program ends is
    # never freed, so the key is let go once the program has gone.
    bus.key_down("Return")
    try:
        code = tarn.wait(timeout=30)
    finally:
        bus.key_up("Return")
    if code != 0:
        raise Failure(f"the program ended with status {code} after the exit question's Yes")


def check_password_unspoken(road):
    """No utterance while a password was typed says a typed character,
    and none at all says a piece of a password."""
    typed = set(WRONG + RIGHT)
    for start, end in road.passwords_typed:
        for u in road.reader.spoken()[start:end]:
            if u.strip() in typed or u.strip().lower() in {c.lower() for c in typed}:
                raise Failure(f"a typed password character was spoken: {u!r}")
    pieces = {w[i:i + 3] for w in (WRONG,) for i in range(len(w) - 2)} | {RIGHT[:4], RIGHT[1:]}
    for u in road.reader.spoken():
        if any(p in u for p in pieces):
            raise Failure(f"a piece of a password was spoken: {u!r}")
    print(f"ok   no password character spoken in {len(road.reader.spoken())} utterances")


def run(tarn_path):
    work = tempfile.mkdtemp(prefix="tarn-orca-")
    accessibility_bus = tarn = reader = None
    errors_path = os.path.join(work, "tarn-stderr.txt")
    try:
        accessibility_bus = bus.start_accessibility_bus()
        reader = screen_reader.ScreenReader(work)
        reader.start()
        with open(errors_path, "w", encoding="utf-8") as errors:
            tarn = bus.start_tarn(tarn_path, os.path.join(work, "config"), errors)
            road = Road(reader)
            log_in(road)
            console_links(road)
            alert_table(road)
            message_and_details(road)
            rules(road)
            probes(road)
            traceroute(road)
            leave(road, tarn)
            check_password_unspoken(road)
        print("the whole road was heard, and no password character")
        return 0
    except Failure as e:
        print(f"FAIL {e}", file=sys.stderr)
        return 1
    finally:
        bus.stop(tarn)
        if reader:
            reader.stop()
        bus.stop(accessibility_bus)
        with open(errors_path, encoding="utf-8", errors="replace") as f:
            errors = f.read()
        key_errors = errors.count("keyEventError")
        print(f"TARN's standard error: {len(errors.splitlines())} lines, {key_errors} keyEventError")
        if errors.strip():
            print(errors[-4000:])
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    lacking = screen_reader.missing()
    if lacking:
        print(f"skipped: {lacking}")
        return 77
    return run(sys.argv[1])


if __name__ == "__main__":
    sys.exit(main())
