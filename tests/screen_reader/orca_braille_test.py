#!/usr/bin/python3
"""The lesson on a braille display with the Orca screen reader: what Orca
puts on the display at start, after each step, in the error box, after
Escape and at «Заново», each line read whole from brltty's virtual display (the file
BRAILLE_LOG, a line of the display a line), and what it says there.

    ORCA_TEST_BRAILLE=1 run_with_orca.py -- orca_braille_test.py PATH/TO/tetrad
"""

import os
import re
import sys
import unittest

from support import programs, window_manager, xdotool
from support.programs import Program
from support.lesson import CAPTION
from support.log_reader import LogReader

from orca_lesson_test import SPEECH_WAIT, Speech, qt_version

TETRAD = None  # set from the command line

ERROR = "Invalid input value.  Use escape key to abandon changes."


def display_lines(log):
    """The display's lines, a line of the log each, blanks at the end cut."""
    return [line.rstrip() for line in log.splitlines()]


class Braille(LogReader):
    """The lines brltty's display has shown so far."""

    def __init__(self, path):
        super().__init__(path, display_lines, SPEECH_WAIT)

    def wait_for(self, wanted, what):
        """Waits until the display shows the line `wanted`, whole, after the
        lines handed out before; returns the new lines up to and including it."""
        return self.wait_for_match(
            lambda line: line == wanted,
            lambda lines: f"after {what} the braille display did not show {wanted!r}; "
                          f"it showed {lines}")


class Lines:
    """What each release's Orca puts on the display. Orca pans the line to the
    object that has the focus: what stands before it (the application, the
    window) is there to pan back to, not on the display."""

    def __init__(self):
        self.orca43 = qt_version() < (6, 8)
        self.window = CAPTION + " рамка"

    def error_box(self):
        # The box by its message (the alert's label), its title and Orca's
        # word for an alert; then the focused OK.
        return [ERROR + " tetrad тревога", "OK нажимаемая кнопка" if self.orca43 else "OK кнопка"]


def said(text):
    """A line of what Orca said: the text, Orca 43 ending it with a period."""
    return re.compile(re.escape(text) + r"\.?")


class LessonOnBraille(window_manager.ManagedScreenTest):
    def tearDown(self):
        outcome = self._outcome.result
        if outcome.failures or outcome.errors:
            print("--- the braille display showed:", *Braille(os.environ["BRAILLE_LOG"]).lines(),
                  sep="\n  ", file=sys.stderr)

    def test_each_moment_of_the_lesson_on_the_braille_line(self):
        braille = Braille(os.environ["BRAILLE_LOG"])
        speech = Speech(os.environ["ORCA_DEBUG_LOG"])
        lines = Lines()
        press = xdotool.press
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            self.manager.wait_until_active(window)
            braille.wait_for("Исходное двоичное число: 111111111111 $l", "the start")
            speech.wait_for(re.compile(r"(.* )?выделен\.?"), "the start")
            speech.settle()
            xdotool.type_text("101011110000")
            braille.wait_for("Исходное двоичное число: 101011110000 $l", "typing")
            press("Tab")
            speech.wait_for("Шаг №1", "Tab")

            # Each step: the window, which the focus goes to, then the step's
            # words, until Orca's time for a flash message has passed.
            steps = (("«Шаг №1»", "Разбиваем двоичное число на тетрады: 1010, 1111, 0000"),
                     ("«Шаг №2»", "Заменив терады шестнадцатеричными цифрами, получаем "
                                  "результат: AF0"))
            for name, words in steps:
                speech.settle()
                braille.skip()
                press("Return")
                self.assertEqual(braille.wait_for(words, f"Enter on {name}"),
                                 [lines.window, words])
                self.assertEqual(braille.wait_for(lines.window, f"the words of {name}"),
                                 [lines.window], "the words went before their time")
                speech.wait_for(said(words), f"Enter on {name}")
                if name == "«Шаг №1»":
                    press("Tab")
                    speech.wait_for("Исходное двоичное число:", "Tab into the number")
                    press("Tab")
                    speech.wait_for("Шаг №2", "Tab to «Шаг №2»")

            # The error box: into the third tetrad, a digit over its text, Tab.
            press("Tab")
            speech.wait_for("Исходное двоичное число:", "Tab into the number")
            for name in ("Первая тетрада", "Вторая тетрада", "Третья тетрада"):
                press("Tab")
                speech.wait_for(name, f"Tab to {name}")
            speech.settle()
            xdotool.type_text("1")
            press("Tab")
            alert, focused = lines.error_box()
            shown = braille.wait_for(focused, "Tab out of an incomplete box")
            self.assertIn(alert, shown)
            speech.wait_for("OK", "the error box")
            press("Return")
            # The box again, as the learner left it.
            braille.wait_for("Третья тетрада 1    $l", "OK")
            aftermath = speech.wait_for("Третья тетрада", "OK")
            aftermath += speech.wait_for(said("1   "), "OK")
            # Escape puts the text back: the box shows it, and the window
            # says it, on the line as in speech, where Orca would not.
            speech.settle()
            braille.skip()
            press("Escape")
            self.assertEqual(braille.wait_for("0000", "Escape"), ["Третья тетрада 0000 $l", "0000"])
            aftermath += speech.wait_for(said("0000"), "Escape")
            speech.settle()

            # «Заново»: the window, then the number the lesson starts again from.
            press("Tab")
            speech.wait_for("Заменив терады шестнадцатеричными цифрами, получаем результат:",
                            "Tab to the result")
            press("Tab")
            speech.wait_for("Заново", "Tab to «Заново»")
            speech.settle()
            braille.skip()
            press("Return")
            renewed = "Исходное двоичное число: 111111111111"
            self.assertEqual(braille.wait_for(renewed, "Enter on «Заново»"),
                             [lines.window, renewed])
            restart = speech.wait_for(said(renewed), "Enter on «Заново»")

            self.screen.send_delete_window(window)
            self.assertEqual(program.exit_code(), 0, program.describe())
        print("--- the braille display showed:", *braille.lines(), sep="\n  ", file=sys.stderr)
        print("--- said after the error box:", *aftermath, sep="\n  ", file=sys.stderr)
        print("--- said at «Заново»:", *restart, sep="\n  ", file=sys.stderr)


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
