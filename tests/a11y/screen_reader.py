"""Debian's screen reader in the test's private session: the speech server
with the espeak-ng voice, its sound sent to the null sound device, and the
screen reader started through orca_launcher.py, which records every
utterance. Needs the accessibility bus running already."""

import importlib.util
import json
import os
import re
import shutil
import subprocess

from bus import Failure, stop, wait_for

HERE = os.path.dirname(os.path.abspath(__file__))
SPEECH_SERVER = "/usr/bin/speech-dispatcher"
VOICE_MODULE = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
VOICE_SETTINGS = "/etc/speech-dispatcher/modules/espeak-ng.conf"

SPEECH_SETTINGS = """\
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
LogLevel 2
"""


def missing():
    """What the session lacks, or None."""
    for path in (SPEECH_SERVER, VOICE_MODULE, VOICE_SETTINGS):
        if not os.path.exists(path):
            return f"{path} is not installed"
    if importlib.util.find_spec("orca") is None:
        return "the screen reader (package orca) is not installed"
    return None


class ScreenReader:
    def __init__(self, work):
        self.work = work
        self.record = os.path.join(work, "spoken.jsonl")
        self.processes = []
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "runtime")
        speech_config = os.path.join(work, "speech")
        for folder in (home, runtime, os.path.join(speech_config, "modules")):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        with open(os.path.join(speech_config, "speechd.conf"), "w", encoding="utf-8") as f:
            f.write(SPEECH_SETTINGS)
        shutil.copy(VOICE_SETTINGS, os.path.join(speech_config, "modules"))
        socket = os.path.join(runtime, "speechd.sock")
        self.env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"), GSETTINGS_BACKEND="memory",
                        SPEECHD_ADDRESS=f"unix_socket:{socket}", NO_AT_BRIDGE="1")
        self.socket = socket
        self.speech_config = speech_config

    def start(self):
        self.processes.append(subprocess.Popen(
            [SPEECH_SERVER, "-s", "-t", "0", "-C", self.speech_config, "-S", self.socket,
             "-L", self.work], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for("the speech server's socket", lambda: True if os.path.exists(self.socket) else None)
        open(self.record, "w", encoding="utf-8").close()
        log = open(os.path.join(self.work, "screen-reader.log"), "w", encoding="utf-8")  # noqa: SIM115
        self.processes.append(subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "orca_launcher.py"), self.record,
             os.path.join(self.work, "orca-preferences")], env=self.env, stdout=log, stderr=log))
        self.wait_said("the screen reader's greeting", r"Screen reader on", 0, limit=60)

    def spoken(self):
        with open(self.record, encoding="utf-8") as f:
            return [json.loads(line) for line in f if line.endswith("\n")]

    def mark(self):
        """Where what is spoken next begins."""
        return len(self.spoken())

    def said_since(self, start):
        return self.spoken()[start:]

    def wait_said(self, what, pattern, since, limit=20.0):
        """Waits until what was said since `since` matches `pattern`; the
        utterances are taken together, since the screen reader splits a
        line where it sees a sentence end."""
        expression = re.compile(pattern)

        def heard():
            return True if expression.search(" ".join(self.said_since(since))) else None

        try:
            wait_for(what, heard, limit)
        except Failure:
            raise Failure(f"never said {what} ({pattern!r}); said: {self.said_since(since)}") from None

    def stop(self):
        stop(*reversed(self.processes))
