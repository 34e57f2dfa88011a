"""Starts Debian's screen reader as its own command does, and writes every
utterance it sends to the speech server, one JSON string a line, to the file
named first on the command line. The speech still goes to the server; the
record is taken where the screen reader speaks, since its debug log misses
what say-all reads.

usage: /usr/bin/python3 orca_launcher.py RECORD_FILE PREFERENCES_FOLDER

Unlike the screen reader's own command this neither ends other screen
readers of the account nor refuses to start beside them.
"""

import json
import sys

from orca import orca, speechdispatcherfactory

record = open(sys.argv[1], "a", buffering=1, encoding="utf-8")  # noqa: SIM115: open for the whole run


def note(text):
    record.write(json.dumps(text) + "\n")


server = speechdispatcherfactory.SpeechServer
speak_as_is = server._speak
say_character = server.speakCharacter


def speak(self, text, acss, **kwargs):
    if isinstance(text, str) and text:
        note(text)
    return speak_as_is(self, text, acss, **kwargs)


def speak_character(self, character, acss=None):
    note(character)
    return say_character(self, character, acss)


server._speak = speak
server.speakCharacter = speak_character

manager = orca.getSettingsManager()
manager.activate(sys.argv[2], {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
