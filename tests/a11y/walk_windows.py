"""What a screen reader finds in TARN: runs the program on a private
accessibility bus, logs in through the password field's editable text and
the Login button's action, then opens every window by accessible actions
alone (the console's links included, though they never take the focus) and
checks the name and role of every control in each window as it appears.

usage: dbus-run-session -- /usr/bin/python3 walk_windows.py PATH_TO_TARN
(on an X display; a private session bus, since the bus address the test
environment carries leads nowhere)
"""

import subprocess
import sys

import pyatspi

from bus import Failure, run_test, showing_windows, wait_for
PASSWORD = "quill"  # what applies while the settings folder is empty

# Every role a control of ours may have. Fillers are the panels' interiors;
# lines are separators; the attack table's cells hold its texts and links.
# Only those go without a name (an empty cell has none).
ROLES = {"label", "link", "push button", "text", "password text", "check box", "panel", "image", "separator",
         "filler", "table", "table cell"}
UNNAMED = {"separator", "filler", "table cell"}
# Questions and notices are alerts, which a screen reader reads out as they
# open; the other windows are frames.
NOTICES = {"Attention!", "Rule Stored", "Rules Committed", "Rules Deleted"}
PRESSABLE = {"link", "push button"}

# Names a screen reader must find in each window, beyond the generic rules.
EXPECTED = {
    "TARN Login": [("label", "User Name:"), ("text", "User Name"), ("label", "Password:"),
                   ("password text", "Password"), ("push button", "Login"), ("push button", "Cancel")],
    "TARN Tools": [("label", "Halvorn Anti-Spam System"), ("image", "Topology of the anti-spam service"),
                   ("link", "Alert Deamon"), ("link", "Spam Wall Acks"), ("link", "Escalation Protocol"),
                   ("link", "Alert Window"), ("link", "Review Pending Rules"), ("link", "Probe Statistics"),
                   ("link", "Traceroute"), ("push button", "Exit")],
    "Monitor Alert Deamon": [("panel", "Incoming attacks"), ("push button", "Close")],
    "Spam Wall Acknowledgements": [("panel", "Spam wall status"), ("push button", "Close")],
    "Escalation Protocols": [("panel", "Escalation contacts"), ("label", "Ada Korvel  at 555-2314")],
    "Alert Window": [("table", "Attack table"), ("label", "Attack I.D."), ("label", "Rule I.D."),
                     ("link", "1000000"), ("link", "1000001"), ("link", "1000002"), ("link", "1000"),
                     ("link", "200"), ("link", "534"), ("label", "The new Viagara!!!!!!!!!!!!!!!!!!!!!!!!"),
                     ("push button", "Close")],
    "Rule Stored": [("label", "Rule for Attack Stored."), ("push button", "OK")],
    "Rules Pending": [("panel", "Pending rules"), ("label", "^From:  winner@lucky-draw.example"),
                      ("push button", "Commit"), ("push button", "Delete"), ("push button", "Cancel")],
    "Attention!": [("push button", "Yes"), ("push button", "No")],
    "Rules Committed": [("label", "The rules have been successfully committed"), ("push button", "OK")],
    "Rules Deleted": [("label", "The rules have been deleted."), ("push button", "OK")],
    "Probe Statistics": [("label", "Show me the top probes for the past:"), ("text", "Days"), ("text", "Hours"),
                         ("text", "Minutes"), ("label", "Days,"), ("push button", "Show")],
    "Probe Statistics Results": [("panel", "Top probes"), ("label", "p42@wren.example"), ("push button", "OK")],
    "Traceroute": [("label", "Trace this I.P. Number:"), ("text", "I.P. Number"), ("push button", "Trace Now")],
    "Traceroute Results": [("panel", "Route table"), ("label", "source@bulk-mailer.example"),
                           ("push button", "OK")],
}
for n in range(3):
    EXPECTED[f"Attack 100000{n}"] = [("panel", "Message text"), ("label", "Hey,"), ("push button", "Details"),
                                     ("push button", "Cancel")]
    EXPECTED[f"Spam Details for Attack 100000{n}"] = [
        ("panel", "Attack summary"), ("label", "No Rule in Archive."), ("check box", "Adult Oriented"),
        ("check box", "Home-Based Business"), ("check box", "Health Related"), ("label", "Write Rule:"),
        ("text", "Write Rule"), ("push button", "View Message"), ("push button", "Store"),
        ("push button", "Cancel")]

CONSOLE = "TARN Tools"
# From the console onwards, each step presses a link or button in a window,
# waits for the next window to show and for the windows the step takes away
# to go; together they reach every window.
WALK = [
    (CONSOLE, "link", "Alert Deamon", "Monitor Alert Deamon", []),
    (CONSOLE, "link", "Spam Wall Acks", "Spam Wall Acknowledgements", []),
    (CONSOLE, "link", "Escalation Protocol", "Escalation Protocols", []),
    (CONSOLE, "link", "Alert Window", "Alert Window", []),
    ("Alert Window", "link", "1000000", "Attack 1000000", []),
    ("Alert Window", "link", "1000001", "Attack 1000001", []),
    ("Alert Window", "link", "1000002", "Attack 1000002", []),
    ("Alert Window", "link", "1000", "Spam Details for Attack 1000000", []),
    ("Alert Window", "link", "200", "Spam Details for Attack 1000001", []),
    ("Alert Window", "link", "534", "Spam Details for Attack 1000002", []),
    ("Spam Details for Attack 1000002", "push button", "Store", "Rule Stored",
     ["Spam Details for Attack 1000002", "Attack 1000002"]),
    (CONSOLE, "link", "Review Pending Rules", "Rules Pending", []),
    ("Rules Pending", "push button", "Commit", "Attention!", []),
    ("Attention!", "push button", "Yes", "Rules Committed", ["Attention!", "Rules Pending"]),
    (CONSOLE, "link", "Review Pending Rules", "Rules Pending", []),
    ("Rules Pending", "push button", "Delete", "Attention!", []),
    ("Attention!", "push button", "Yes", "Rules Deleted", ["Attention!", "Rules Pending"]),
    (CONSOLE, "link", "Probe Statistics", "Probe Statistics", []),
    ("Probe Statistics", "push button", "Show", "Probe Statistics Results", ["Probe Statistics"]),
    (CONSOLE, "link", "Traceroute", "Traceroute", []),
    ("Traceroute", "push button", "Trace Now", "Traceroute Results", ["Traceroute"]),
    (CONSOLE, "push button", "Exit", "Attention!", []),
]
FORM_COUNT = 23






def action_names(acc):
    try:
        action = acc.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def press(acc):
    action = acc.queryAction()
    names = action_names(acc)
    if "Press" not in names:
        raise Failure(f"{acc.getRoleName()} '{acc.name}' has no press action, only {names}")
    action.doAction(names.index("Press"))


def descendants(acc):
    """Everything below acc, each with the role of its parent."""
    for child in acc:
        yield child, acc.getRoleName()
        yield from descendants(child)






def showing_window(pid, title):
    """The one window with this title that shows. Several windows share a
    title ("Attention!"): while two show, which is meant is not known."""
    found = showing_windows(pid, title)
    return found[0] if len(found) == 1 else None


def find_control(window, role, name):
    for acc, _ in descendants(window):
        if acc.getRoleName() == role and acc.name == name:
            return acc
    raise Failure(f"'{window.name}' has no {role} named '{name}'")


def check_window(window):
    """The generic rules for every control, then the window's own names.
    Returns what identifies the window among those of the same title."""
    title = window.name
    role = "alert" if title in NOTICES else "frame"
    if window.getRoleName() != role:
        raise Failure(f"window '{title}' has role {window.getRoleName()}, not {role}")
    if role == "alert" and not window.description:
        raise Failure(f"'{title}' does not say its text")
    found = set()
    for acc, parent_role in descendants(window):
        role, name = acc.getRoleName(), acc.name
        where = f"'{title}': {role} '{name}'"
        if role not in ROLES:
            raise Failure(f"{where} has an unexpected role")
        if role not in UNNAMED and not name.strip():
            raise Failure(f"'{title}': a {role} has no name")
        if role == "filler" and parent_role != "panel":
            raise Failure(f"{where} is a filler outside a panel")
        if "&" in name:
            raise Failure(f"{where} shows an access-key mark")
        if role == "check box" and name.startswith("Check"):
            raise Failure(f"{where} is named after the control, not its category")
        if role in PRESSABLE and "Press" not in action_names(acc):
            raise Failure(f"{where} cannot be pressed")
        if role == "link" and acc.getState().contains(pyatspi.STATE_FOCUSABLE):
            raise Failure(f"{where} takes the focus")
        found.add((role, name))
    if title not in EXPECTED:
        raise Failure(f"no expectations for a window titled '{title}'")
    missing = [item for item in EXPECTED[title] if item not in found]
    if missing:
        raise Failure(f"'{title}' lacks {missing}; it has {sorted(found)}")
    for acc, _ in descendants(window):
        if acc.getRoleName() in ("panel", "table"):
            check_reading_order(title, acc)
        if acc.getRoleName() == "image" and not acc.description:
            raise Failure(f"'{title}': the picture '{acc.name}' has no description")
    if title == "Alert Window":
        check_attack_table(find_control(window, "table", "Attack table"))
    print(f"ok   {title}: {len(found)} different controls")
    return title, frozenset(found)


def top_left(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.y, box.x


def check_reading_order(title, panel):
    """A panel reads as its texts, top to bottom and left to right."""
    texts = [acc for acc, _ in descendants(panel) if acc.getRoleName() in ("label", "link") and acc.name]
    texts.sort(key=top_left)
    read = panel.queryText().getText(0, -1)
    at = 0
    for acc in texts:
        found = read.find(acc.name.strip(), at)
        if found < 0:
            raise Failure(f"'{title}': panel '{panel.name}' does not read '{acc.name}' after {read[:at]!r}")
        at = found + len(acc.name.strip())


def check_attack_table(table):
    """One row per attack, the headings as column headers, each identifier
    and count in its cell, the links still links."""
    grid = table.queryTable()
    headers = [grid.getColumnHeader(c).name for c in range(grid.nColumns)]
    if headers != ["Attack I.D.", "Subject", "Details", "Rule I.D."]:
        raise Failure(f"the attack table's column headers are {headers}")
    rows = [[grid.getAccessibleAt(r, c).name for c in range(grid.nColumns)] for r in range(grid.nRows)]
    if [row[0] for row in rows] != ["1000000", "1000001", "1000002"] or [row[2] for row in rows] != [
            "1000", "200", "534"] or any(row[3] for row in rows):
        raise Failure(f"the attack table reads {rows}")
    for r in range(grid.nRows):
        for c in (0, 2):
            cell = grid.getAccessibleAt(r, c)
            if cell.childCount != 1 or cell[0].getRoleName() != "link":
                raise Failure(f"the attack table's cell {r},{c} holds no link")


def walk(tarn):
    def window(title):
        return showing_window(tarn.pid, title)

    def gone(title):
        return True if not showing_windows(tarn.pid, title) else None

    seen = set()
    login = wait_for("the login window", lambda: window("TARN Login"))
    seen.add(check_window(login))
    find_control(login, "password text", "Password").queryEditableText().setTextContents(PASSWORD)
    press(find_control(login, "push button", "Login"))
    seen.add(check_window(wait_for("the console", lambda: window(CONSOLE))))
    wait_for("the login window to hide", lambda: gone("TARN Login"))

    for window_title, role, name, opens, takes_away in WALK:
        current = wait_for(f"'{window_title}'", lambda: window(window_title))
        press(find_control(current, role, name))
        seen.add(check_window(wait_for(f"'{opens}' after {role} '{name}'", lambda: window(opens))))
        # A clicked window that goes stays up until the one shown has the
        # keyboard; the next step must not find it.
        for title in takes_away:
            wait_for(f"'{title}' to go after {role} '{name}'", lambda title=title: gone(title))

    if len(seen) != FORM_COUNT:
        raise Failure(f"{len(seen)} different windows seen, not {FORM_COUNT}")

    # The exit question's "Yes" ends the program normally.
    press(find_control(window("Attention!"), "push button", "Yes"))
    try:
        code = tarn.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise Failure("the program did not end after the exit question's Yes") from None
    if code != 0:
        raise Failure(f"the program ended with status {code}")




if __name__ == "__main__":
    sys.exit(run_test(__doc__, walk, "every window read and opened through the accessibility bus"))
