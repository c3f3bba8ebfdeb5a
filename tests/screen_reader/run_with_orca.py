#!/usr/bin/python3
"""Runs one command in a Russian desktop session with the Orca screen reader
speaking, and ends everything it started.

    run_with_orca.py [--timeout SECONDS] -- COMMAND [ARG...]

On top of support/servers.py's X server, session bus, accessibility bus and
window manager (all always started here): the ru_RU.UTF-8 locale (built into
the run's own folder with localedef when the system has none), a private
PulseAudio server whose default sink is a null sink, and Orca with fresh
settings, speaking through speech-dispatcher (started first, and heard
speaking) and espeak-ng. Orca writes its
debug log to the file named by ORCA_DEBUG_LOG, which COMMAND reads; COMMAND
starts once Orca has said that it is on.

With ORCA_TEST_BRAILLE set, Orca shows braille as well, on a display of
brltty's (start_braille): each line the display shows is a line of the file
named by BRAILLE_LOG.

Everything else, and the promise to end every process started under it
whatever happens, is support/servers.py's, whose runner this one extends.
"""

import os
import socket
import subprocess
import sys
import threading
import tty

from support import servers
from support.waiting import poll

HERE = os.path.dirname(os.path.abspath(__file__))

LOCALE = "ru_RU.UTF-8"
# How long the slow starts (locale, sound server, Orca) may take on a loaded
# machine: generous, since each ends as soon as its condition holds.
START_WAIT = 60
# The braille display's width: wider than any line of the lesson, so that
# each line Orca puts out is shown, and read, whole (a learner's 40 cells
# show it a part at a time, panned by the display's keys).
BRAILLE_CELLS = 200


def has_locale(name):
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    # Listed as e.g. "ru_RU.utf8".
    wanted = name.lower().replace("-", "")
    return any(l.lower().replace("-", "") == wanted for l in listed)


class OrcaRun(servers.Run):
    def prepare_environment(self):
        super().prepare_environment()
        if not has_locale(LOCALE):
            # A private copy of the locale: nothing is written outside the run.
            locales = os.path.join(self.work, "locales")
            os.mkdir(locales)
            built = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                                    os.path.join(locales, LOCALE)],
                                   capture_output=True, text=True)
            if built.returncode not in (0, 1):  # 1: built, with warnings
                raise RuntimeError(f"localedef could not build {LOCALE}: {built.stderr}")
            self.env["LOCPATH"] = locales
        self.env.update({"LANG": LOCALE, "LC_ALL": LOCALE, "LANGUAGE": "ru"})
        self.env["ORCA_DEBUG_LOG"] = os.path.join(self.work, "orca-debug.log")

    def start_sound_server(self):
        self.spawn("pulseaudio", [
            "pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
            "--load=module-null-sink sink_name=probe", "--load=module-native-protocol-unix"])
        self.wait_for(["pactl", "info"], lambda out: True,
                      "the sound server did not start", timeout=START_WAIT)
        self.wait_for(["pactl", "set-default-sink", "probe"], lambda out: True,
                      "the sound server has no null sink", timeout=START_WAIT)

    def start_speech(self):
        """speech-dispatcher, up and speaking through espeak-ng before Orca
        connects: started by Orca's client library instead, on a loaded
        machine it may not answer within the time Orca waits."""
        self.spawn("speech-dispatcher", ["speech-dispatcher", "--run-single", "--timeout", "0"])

        def spoke():
            try:
                # Returns once the words have been spoken into the null sink.
                said = subprocess.run(["spd-say", "--wait", "--language", "ru", "готово"],
                                      env=self.env, stdin=subprocess.DEVNULL,
                                      capture_output=True, timeout=START_WAIT)
                return said.returncode == 0
            except subprocess.TimeoutExpired:
                return False

        if not poll(spoke, bool, timeout=START_WAIT, interval=0.2):
            raise RuntimeError("speech-dispatcher did not speak")

    def start_orca(self):
        prefs = os.path.join(self.work, "orca-prefs")
        os.mkdir(prefs)
        log_path = self.env["ORCA_DEBUG_LOG"]
        # Orca looks for other Orcas of the same user on the whole machine
        # (pgrep -x orca): it refuses to start beside one, and --replace
        # kills them all, a test's in another session or a desktop's own.
        # This one has a session of its own, so its pgrep finds none.
        shim = os.path.join(self.work, "orca-bin")
        os.mkdir(shim)
        with open(os.path.join(shim, "pgrep"), "w") as f:
            f.write("#!/bin/sh\nexit 1\n")
        os.chmod(os.path.join(shim, "pgrep"), 0o755)
        session_env = self.env
        self.env = dict(session_env, PATH=shim + os.pathsep + session_env.get("PATH", ""))
        try:
            orca = self.spawn("orca", ["orca", "-u", prefs,
                                       f"--debug-file={self.line_by_line(log_path)}"])
        finally:
            self.env = session_env
        # Orca says that it is on once its speech is up and it listens for
        # events; until then what the program does goes unheard.
        if not poll(lambda: self.orca_is_on(log_path),
                    lambda on: on or orca.poll() is not None, timeout=START_WAIT, interval=0.1):
            raise RuntimeError("Orca did not start speaking; the end of its log:\n" +
                               self.log_end(log_path))
        # For a test that holds Orca still on purpose (ORCA_TEST_STALL).
        self.env["ORCA_PID"] = str(orca.pid)

    @staticmethod
    def line_by_line(log_path):
        """A terminal for Orca to write its debug log to, copied to `log_path`
        as it comes. Orca writes a file in blocks of several kilobytes, which
        would hold back what it said for many seconds; a terminal it writes
        line by line."""
        master, slave = os.openpty()
        tty.setraw(slave)  # no "\r" added to each line
        path = os.ttyname(slave)

        def copy():
            with open(log_path, "ab", buffering=0) as log:
                while True:
                    try:
                        chunk = os.read(master, 65536)
                    except OSError:
                        return
                    if not chunk:
                        return
                    log.write(chunk)

        open(log_path, "wb").close()
        # The writing end stays open here too: with no writer at all, reads
        # would fail before Orca has opened it. The copy ends with this process.
        threading.Thread(target=copy, daemon=True).start()
        return path

    @staticmethod
    def log_end(log_path, lines=40):
        try:
            with open(log_path, encoding="utf-8", errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return "(none)"

    @staticmethod
    def orca_is_on(log_path):
        try:
            with open(log_path, "rb") as f:
                log = f.read()
        except OSError:
            return False
        return b"SPEECH OUTPUT:" in log

    def start_braille(self):
        """brltty serving BrlAPI, for Orca's braille, on a socket numbered
        as this run's X display (held for it alone), its display a virtual
        one: each line brltty would put on a braille display is written, as
        its text, to the file named by BRAILLE_LOG, one line of the file a
        line of the display."""
        number = self.env["DISPLAY"].lstrip(":")
        state = os.path.join(self.work, "brltty")
        os.mkdir(state)
        display = os.path.join(state, "display")
        log_path = os.path.join(self.work, "braille.log")
        brltty = self.spawn("brltty", [
            "brltty", "-n", "-e", "-q", "-f", "/dev/null", "-b", "vr",
            "-d", f"server:{display}", "-x", "no", "-s", "no",
            "-A", f"host=:{number},auth=none", "-U", state, "-W", state,
            "-P", os.path.join(state, "pid"), "-l", "warning"])
        self.wait_until(lambda: os.path.exists(display), brltty,
                        "brltty did not make its display's socket", timeout=START_WAIT)
        BrailleDisplay(display, log_path).start()
        self.env.update({"BRLAPI_HOST": f":{number}", "BRLAPI_AUTH": "none",
                         "BRAILLE_LOG": log_path})

    def main(self):
        self.args.atspi = True
        self.args.openbox = True
        return super().main()

    def start_window_manager(self):
        super().start_window_manager()
        # Orca starts last: it needs the accessibility bus, the sound and,
        # to show braille, the braille display.
        self.start_sound_server()
        self.start_speech()
        if os.environ.get("ORCA_TEST_BRAILLE"):
            self.start_braille()
        self.start_orca()


class BrailleDisplay(threading.Thread):
    """The display end of brltty's virtual braille driver: says it has
    BRAILLE_CELLS cells and writes each text it is given to `log_path`, a
    line a time, as it comes. The driver's protocol: lines of words and
    quoted strings; "Visual" carries the text of the line."""

    def __init__(self, socket_path, log_path):
        super().__init__(daemon=True)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.connect(socket_path)
        self.socket.sendall(f"cells {BRAILLE_CELLS}\n".encode())
        self.log_path = log_path
        open(log_path, "wb").close()

    def run(self):
        pending = b""
        with open(self.log_path, "ab", buffering=0) as log:
            while True:
                chunk = self.socket.recv(65536)
                if not chunk:
                    return
                pending += chunk
                *lines, pending = pending.split(b"\n")
                for line in lines:
                    text = visual_text(line.rstrip(b"\r"))
                    if text is not None:
                        log.write(text.encode() + b"\n")


def visual_text(line):
    r"""The text of the driver's "Visual" line, None for any other line: its
    quoted string with the escapes \\, \" and \Xhh undone (bytes of UTF-8)."""
    word, _, rest = line.partition(b" ")
    if word.lower() != b"visual":
        return None
    rest = rest.strip()
    if not (rest.startswith(b'"') and rest.endswith(b'"')):
        return None
    quoted, text, i = rest[1:-1], bytearray(), 0
    while i < len(quoted):
        c = quoted[i:i + 1]
        if c == b"\\" and quoted[i + 1:i + 2] in (b"X", b"x"):
            text.append(int(quoted[i + 2:i + 4], 16))
            i += 4
        elif c == b"\\":
            text += quoted[i + 1:i + 2]
            i += 2
        else:
            text += c
            i += 1
    return text.decode("utf-8", errors="replace")


if __name__ == "__main__":
    sys.exit(servers.main(OrcaRun))
