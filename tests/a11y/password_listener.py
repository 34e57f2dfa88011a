"""What any process of the operator's account can hear of the password: a
plain listener on the accessibility bus records every event with text while
real keys on the X server type into the login window. The user name's
characters must show in the events (so the listener hears the field's
edits at all); no character typed into the password field may, neither a
wrong password, its corrections, nor the right one.

usage: dbus-run-session -- /usr/bin/python3 password_listener.py PATH_TO_TARN
"""

import sys

import pyatspi

import bus
from bus import Failure, run_test

USER = "operator"
WRONG = "Sw0rdf1s"
RIGHT = "quill"  # what applies while the settings folder is empty
MASK = "*"

# Events whose detail can carry a control's text.
EVENTS = ["object:text-changed", "object:property-change:accessible-name",
          "object:property-change:accessible-description", "object:property-change:accessible-value",
          "object:text-selection-changed", "object:text-attributes-changed", "object:announcement"]


class Heard:
    def __init__(self, pid):
        self.pid = pid
        self.events = []  # (type, role of the source, text carried)

    def __call__(self, event):
        try:
            if event.source.get_process_id() != self.pid:
                return
            role = event.source.getRoleName()
        except Exception:  # a source gone by now
            role = "?"
        text = event.any_data if isinstance(event.any_data, str) else ""
        self.events.append((event.type, role, text))

    def inserted(self, role):
        return "".join(t for kind, r, t in self.events if r == role and kind.startswith("object:text-changed:insert"))


def password_field(pid):
    windows = bus.showing_windows(pid, "TARN Login")
    return bus.find(windows[0], "password text") if len(windows) == 1 else None


def characters_in(field):
    return field.queryText().characterCount


def run(tarn):
    heard = Heard(tarn.pid)
    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(heard, kind)

    field = bus.wait_for("the login window's password field", lambda: password_field(tarn.pid))
    bus.wait_active("TARN Login")
    bus.type_text(USER)
    bus.wait_for("the user name in the listener's events",
                 lambda: True if USER in heard.inserted("text") else None)
    bus.keys("Tab")
    bus.wait_for("the password field's focus",
                 lambda: True if field.getState().contains(pyatspi.STATE_FOCUSED) else None)

    # Typing, a correction, a selection replaced, then the check.
    bus.type_text(WRONG)
    bus.wait_for("the wrong password typed", lambda: True if characters_in(field) == len(WRONG) else None)
    bus.keys("BackSpace", "BackSpace")
    bus.type_text("1s")
    bus.keys("Home", "shift+End")
    bus.type_text(WRONG)
    bus.wait_for("the selection replaced", lambda: True if characters_in(field) == len(WRONG) else None)
    bus.keys("Return")
    bus.wait_active("Login")
    bus.keys("Return")
    bus.wait_active("TARN Login")
    bus.type_text(RIGHT)
    bus.wait_for("the right password typed", lambda: True if characters_in(field) == len(RIGHT) else None)
    bus.keys("Return")
    bus.wait_active("TARN Tools")

    if field.queryText().getText(0, -1) != "":
        raise Failure("the password field's text can be read")

    typed = set(WRONG + RIGHT)
    from_field = [(kind, text) for kind, role, text in heard.events if role == "password text"]
    if not any(kind.startswith("object:text-changed:insert") for kind, _ in from_field):
        raise Failure("the password field sent no insertion at all: the listener cannot have heard it")
    leaks = [(kind, text) for kind, text in from_field if text.strip(MASK)]
    pieces = {word[i:i + 3] for word in (WRONG, RIGHT) for i in range(len(word) - 2)}
    leaks += [(kind, text) for kind, role, text in heard.events
              if role != "password text" and any(piece in text for piece in pieces)]
    if leaks:
        raise Failure(f"the password reached the bus: {leaks[:10]}")
    print(f"ok   {len(heard.events)} events heard, {len(from_field)} from the password field, "
          f"none with a character of {sorted(typed)} typed there")

    bus.keys("Return")  # the console's Exit
    bus.wait_active("Attention!")
    bus.keys("Return")  # Yes
    if tarn.wait(timeout=30) != 0:
        raise Failure("the program did not end normally")




if __name__ == "__main__":
    sys.exit(run_test(__doc__, run, "no character typed into the password field reached the accessibility bus"))
