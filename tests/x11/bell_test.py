#!/usr/bin/python3
"""The X bell of the real program on a real X server, heard as a desktop
hears it: through the XKB extension's bell event (xkb_bells). A character
the number box refuses (a letter) rings it exactly once; an allowed one (a
digit) rings nothing.

    run_on_xvfb.py --atspi -- bell_test.py PATH/TO/tetrad PATH/TO/xkb_bells
"""

import subprocess
import sys
import threading
import time
import unittest

from support import accessibility, programs, waiting, window_manager, xdotool
from support.programs import Program
from support.processes import die_with_parent
from support.lesson import CAPTION

TETRAD = None  # set from the command line
XKB_BELLS = None  # set from the command line
# How long no further bell may come after a keystroke has been handled. The
# bell is written to the server while the key is handled, so any that
# belongs to the key is there long before this.
QUIET = 1.0


class Bells:
    """The bells the server rings from now on, counted by xkb_bells."""

    def __init__(self):
        self.proc = subprocess.Popen([XKB_BELLS], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, text=True,
                                     preexec_fn=die_with_parent)
        self.lines = []
        first = self.proc.stdout.readline().strip()
        if first != "listening":
            self.proc.kill()
            self.proc.wait()
            raise AssertionError(f"xkb_bells did not start listening: {first!r}")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.append(line.strip())

    def count(self):
        return len(self.lines)

    def close(self):
        self.proc.kill()
        self.proc.wait()
        self.reader.join()


class Bell(window_manager.ManagedScreenTest):
    def box_text(self):
        """The number box's text, as assistive technology reads it."""
        return next(c.text for c in accessibility.controls(self.window_node) if c.role == "text")

    def wait_for_text(self, text):
        shown = waiting.poll(self.box_text, lambda t: t == text)
        self.assertEqual(shown, text, "the number box")

    def bells_after_quiet(self, bells):
        time.sleep(QUIET)
        return bells.count()

    def test_a_refused_character_rings_the_bell_once_and_an_allowed_one_never(self):
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            self.manager.wait_until_active(window)
            self.window_node = accessibility.top_level_nodes(
                accessibility.accessible_application(program))[0]
            # The box starts focused with the whole number selected.
            self.wait_for_text("111111111111")
            bells = Bells()
            self.addCleanup(bells.close)

            # Typing over the selection blanks it and takes the digit.
            xdotool.type_text("0")
            self.wait_for_text("0" + " " * 11)
            self.assertEqual(self.bells_after_quiet(bells), 0,
                             f"bells for an allowed digit: {bells.lines}")

            xdotool.type_text("x")
            heard = waiting.poll(bells.count, lambda n: n > 0)
            self.assertGreater(heard, 0, f"no bell for a refused character; {program.describe()}")
            self.assertEqual(self.bells_after_quiet(bells), 1,
                             f"bells for one refused character: {bells.lines}")
            self.assertEqual(self.box_text(), "0" + " " * 11, "the refused character was taken")

            self.screen.send_delete_window(window)
            self.assertEqual(program.exit_code(), 0, program.describe())
            print(f"  heard: {bells.lines}", file=sys.stderr)


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    XKB_BELLS = programs.take_program_argument()
    unittest.main(verbosity=2)
