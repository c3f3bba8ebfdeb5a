#!/usr/bin/python3
"""The whole lesson from the keyboard with the Orca screen reader listening,
asserting on what Orca says: the lines of its debug log that hold
"SPEECH OUTPUT:", in order. Each step waits for what Orca should say, with a
generous timeout, rather than for a fixed time.

    run_with_orca.py -- orca_lesson_test.py PATH/TO/tetrad
"""

import ast
import ctypes
import os
import re
import shutil
import signal
import sys
import time
import unittest

from support import programs, waiting, window_manager, xdotool
from support.programs import Program
from support.lesson import CAPTION
from support.log_reader import LogReader

WINDOW_LINES = (CAPTION + " рамка.", CAPTION + " рамка")
TETRAD = None  # set from the command line
# Orca speaks through a synthesizer on a machine that may be loaded: what it
# says may come seconds after the key.
SPEECH_WAIT = float(os.environ.get("ORCA_TEST_WAIT", "30"))
SPEECH = re.compile(r"SPEECH OUTPUT: (?P<text>'(?:[^'\\]|\\.)*'|\"(?:[^\"\\]|\\.)*\")")


def spoken_lines(log):
    """What Orca said, a line a "SPEECH OUTPUT:" of its debug log."""
    return [ast.literal_eval(m.group("text")) for m in SPEECH.finditer(log)]


class Speech(LogReader):
    """What Orca has said so far, read from its debug log."""

    def __init__(self, path):
        super().__init__(path, spoken_lines, SPEECH_WAIT)

    def wait_for(self, wanted, what):
        """Waits until Orca has said a line that is `wanted` after the lines
        handed out before; returns the new lines up to and including it.
        `wanted` is a compiled pattern the whole line must match, or a text
        the line must begin with (Orca puts the role and state after what
        the program gave)."""
        if isinstance(wanted, str):
            wanted = re.compile(re.escape(wanted) + r"( .*)?")
        return self.wait_for_match(
            lambda line: wanted.fullmatch(line) is not None,
            lambda lines: f"after {what} Orca did not say {wanted.pattern!r}; it said {lines}")

    def settle(self, quiet=0.5):
        """Waits until Orca has written nothing for `quiet` seconds: it has
        done with what came before. Returns what it said meanwhile."""
        def size():
            try:
                return os.path.getsize(self.path)
            except OSError:
                return 0
        last, since = size(), time.monotonic()

        def quiet_for():
            nonlocal last, since
            now = size()
            if now != last:
                last, since = now, time.monotonic()
            return time.monotonic() - since

        waiting.poll(quiet_for, lambda held: held >= quiet, timeout=SPEECH_WAIT, interval=0.05)
        return self.skip()


# Orca's words for a selection, in any form ("выделен", "не выделен",
# "Текст не выделен.", "1 выделен."): none may come while the learner types.
SELECTION_WORDS = re.compile(r"\b(не )?выделен[а-я]*\b", re.IGNORECASE)
SELECTION_GONE = re.compile(r"(Текст )?не выделен\.?")


def echo_of(key):
    """Orca's echo of a typed key: the key alone (Orca 43 ends it with a
    blank), not a line of the box's text that happens to begin with it."""
    return re.compile(re.escape(key) + " ?")


def qt_version():
    """The Qt the program runs on, which decides how a step is said."""
    core = ctypes.CDLL("libQt6Core.so.6")
    core.qVersion.restype = ctypes.c_char_p
    return tuple(int(n) for n in core.qVersion().decode().split(".")[:2])


def step_line(text):
    """A step's words as the window gives them: from Qt 6.8 as AT-SPI's
    announcement, said as it stands; before, by an object of role
    notification, which Orca says by its role ("уведомление.", a line of its
    own: ROLE_WORD) and then its words. Orca may end the words with a period."""
    return re.compile(re.escape(text) + r"\.?")


ROLE_WORD = "уведомление."


def role_said_before(lines):
    """Whether the lines said before a step's words are as the release says
    them: the role alone, before Qt 6.8; never from Qt 6.8 on."""
    return (ROLE_WORD in lines[:-1]) == (qt_version() < (6, 8))


def listeners_of_keys():
    """Orca and the accessibility registry of this test's display, which
    answer Qt's bridge about each key (ORCA_TEST_STALL holds them still)."""
    found = [int(os.environ["ORCA_PID"])]
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{entry}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if (name.startswith("at-spi2-registr")
                and f"DISPLAY={os.environ['DISPLAY']}".encode() in environment):
            found.append(int(entry))
    return found


class LessonHeard(window_manager.ManagedScreenTest):
    def tearDown(self):
        # For a look at everything Orca did: its whole log kept where asked.
        keep = os.environ.get("ORCA_TEST_KEEP_LOG")
        if keep:
            shutil.copyfile(os.environ["ORCA_DEBUG_LOG"], keep)
        outcome = self._outcome.result
        if outcome.failures or outcome.errors:
            # What Orca was doing when the test failed: the events it took
            # and what it said, the last forty in order.
            with open(os.environ["ORCA_DEBUG_LOG"], encoding="utf-8", errors="replace") as f:
                seen = [l for l in f if "Dequeued" in l or "SPEECH OUTPUT" in l
                        or "ERROR" in l or "EXCEPTION" in l]
            print("--- the end of Orca's log:", *seen[-40:], sep="\n", file=sys.stderr)

    def test_whole_lesson_from_the_keyboard(self):
        speech = Speech(os.environ["ORCA_DEBUG_LOG"])
        press = xdotool.press
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            self.manager.wait_until_active(window)
            # The window, then the number box with the focus, its whole
            # text selected (Orca, still learning the new program, may skip
            # the box's name here).
            speech.wait_for(re.compile("|".join(map(re.escape, WINDOW_LINES))), "the start")
            speech.wait_for(re.compile(r"(.* )?выделен\.?"), "the start")
            # Orca may say the box and its selection twice over (its name,
            # then its text): all of it before the first key.
            speech.settle()

            # Typing: each digit is echoed; the position the next one goes to
            # is the caret, not a selection that moves.
            # One digit at a time, as a learner types, each heard out before
            # the next.
            typing = []
            for i, digit in enumerate("101011110000"):
                press(digit)
                heard = speech.wait_for(echo_of(digit), f"typing {digit}") + speech.settle()
                if i == 0:
                    # The first digit replaces the whole text that entering
                    # the box selected: Orca 48 says once that the learner's
                    # selection is gone (Orca 43 says nothing).
                    heard = [l for l in heard if not SELECTION_GONE.fullmatch(l)]
                typing += heard
            self.assertEqual([l for l in typing if SELECTION_WORDS.search(l)], [],
                             f"selection spoken while typing: {typing}")
            # Leaving the box, Orca 48 says the selection made on entering
            # is gone ("Текст не выделен."): that is the Tab, not typing.
            press("Tab")
            typing += speech.wait_for("Шаг №1", "Tab")
            self.typing = typing

            press("Return")
            step1 = speech.wait_for(
                step_line("Разбиваем двоичное число на тетрады: 1010, 1111, 0000"),
                "Enter on «Шаг №1»")
            # The focus is with the window, as the step leaves it: Orca says
            # the window by its caption and role (Orca 43 ends the line with
            # a period, Orca 48 without).
            self.assertTrue(any(l.strip() in WINDOW_LINES for l in step1), step1)
            self.assertTrue(role_said_before(step1), step1)
            self.step1 = step1

            press("Tab")
            speech.wait_for("Исходное двоичное число:", "Tab into the number")
            press("Tab")
            speech.wait_for("Шаг №2", "Tab to «Шаг №2»")
            press("Return")
            step2 = speech.wait_for(
                step_line("Заменив терады шестнадцатеричными цифрами, получаем результат: AF0"),
                "Enter on «Шаг №2»")
            self.assertTrue(any(l.strip() in WINDOW_LINES for l in step2), step2)
            self.assertTrue(role_said_before(step2), step2)
            self.step2 = step2

            # Tab through the boxes: each named, the result by its whole caption.
            press("Tab")
            speech.wait_for("Исходное двоичное число:", "Tab into the number")
            for name in ("Первая тетрада", "Вторая тетрада", "Третья тетрада"):
                press("Tab")
                speech.wait_for(name, f"Tab to {name}")
            press("Tab")
            end = speech.wait_for("Заменив терады шестнадцатеричными цифрами, получаем результат:",
                                  "Tab to the result")
            self.end = end

            # An exit-check failure: back into the third tetrad, one digit
            # typed over its selected text, then Tab.
            press("shift+Tab")
            speech.wait_for("Третья тетрада", "Shift+Tab back")
            xdotool.type_text("1")
            press("Tab")
            # The box as docs/desktops.md gives it: Orca's word for an alert, the
            # message whole, which labels the box (Orca 48 adds the box's
            # title after it), then the button by its caption.
            message = "тревога Invalid input value.  Use escape key to abandon changes."
            title = " tetrad." if qt_version() >= (6, 8) else ""
            error = speech.wait_for(re.compile(re.escape(message + title)),
                                    "Tab out of an incomplete box")
            error += speech.wait_for("OK", "the error box")
            stall = float(os.environ.get("ORCA_TEST_STALL", "0"))
            stalled = listeners_of_keys() if stall else []
            for pid in stalled:
                # The screen reader's side held still while Enter closes the
                # box: Qt's bridge waits for an answer about keys whose widget
                # is then gone, gets none in time, and the run must still end
                # cleanly.
                os.kill(pid, signal.SIGSTOP)
            press("Return")
            if stalled:
                time.sleep(stall)
                for pid in stalled:
                    os.kill(pid, signal.SIGCONT)
            back = speech.wait_for("Третья тетрада", "OK")
            self.error = error + back

            self.screen.send_delete_window(window)
            self.assertEqual(program.exit_code(), 0, program.describe())
            if stalled:
                print("--- the program while its screen reader was held:", program.output(),
                      sep="\n", file=sys.stderr)
        for name in ("typing", "step1", "step2", "end", "error"):
            print(f"--- {name}:", *getattr(self, name), sep="\n  ", file=sys.stderr)


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
