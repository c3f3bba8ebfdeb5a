#!/usr/bin/python3
"""The lesson program on a real X server: its window appears as defined (its
icon the 32 pixel picture, pixel for pixel), and every way a session ends it
— the window manager's close, Alt+F4, the termination signals — ends it with
exit code 0.

    run_on_xvfb.py -- close_test.py PATH/TO/tetrad
"""

import os
import signal
import sys
import time
import unittest

from support import icons, lesson, programs, window_manager, xdotool
from support.programs import Program
from support.x_server import Screen
from support.lesson import CAPTION

TETRAD = None  # set from the command line


class WithoutWindowManager(unittest.TestCase):
    def setUp(self):
        self.screen = Screen()
        self.addCleanup(self.screen.close)

    def test_close_message_ends_the_program_with_zero(self):
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            # Unframed, the client area is the whole outer size the form defines.
            self.assertEqual(self.screen.client_area(window), lesson.OUTER_AREA)
            # The class is the title, which keeps the file name's first character.
            self.assertEqual(self.screen.wm_class(window)[1], "tetrad", "window class")
            # A panel labels the taskbar button with the title, not the caption.
            self.assertEqual(self.screen.icon_names(window), ("tetrad", "tetrad"), "icon name")
            self.assertEqual([self.screen.caption(w) for w in self.screen.windows_of(program.pid)],
                             [CAPTION], "the lesson shows exactly one window")
            self.screen.send_delete_window(window)
            self.assertEqual(program.exit_code(), 0, program.describe())

    def test_the_window_icon_is_the_32_pixel_picture_pixel_for_pixel(self):
        # What a panel or the window list draws: _NET_WM_ICON. The lesson
        # window's icon is the one 32 pixel picture, compared with its XPM
        # file as PIL reads it.
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            shown = self.screen.icon_images(window)
            self.assertIsNotNone(shown, "no _NET_WM_ICON")
            self.assertEqual(list(shown), [(32, 32)], "the icon's images")
            self.assertIsNone(icons.differences(shown[(32, 32)], icons.picture(32)),
                              "the 32 pixel image of _NET_WM_ICON")

    def test_an_empty_title_gives_a_blank_icon_name(self):
        # Named with a leading dot, the program has an empty title: a panel
        # must show neither the caption nor the file's name.
        with programs.copy_named(TETRAD, ".tetrad") as hidden, Program(hidden) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            self.assertEqual(self.screen.icon_names(window), (" ", " "), "icon name")

    # "At once" is printed, not timed: a busy machine or the sanitizers may
    # take seconds, which is no fault.
    def test_termination_signals_end_the_program_with_zero_at_once(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name), Program(TETRAD) as program:
                self.screen.wait_for_window(program, CAPTION)
                sent = time.monotonic()
                os.kill(program.pid, sig)
                self.assertEqual(program.exit_code(timeout=15.0), 0, program.describe())
                print(f"  {sig.name}: ended {time.monotonic() - sent:.3f} s after the signal",
                      file=sys.stderr)


class WithWindowManager(window_manager.ManagedScreenTest):
    def test_closing_through_the_window_manager_ends_the_program_with_zero(self):
        closes = {
            # What a taskbar or a pager does: asks the manager to close it.
            "wmctrl -c": lambda window: programs.command(
                "wmctrl", "-i", "-c", f"{window.id:#x}"),
            # The manager's own key for closing the active window.
            "Alt+F4": lambda window: xdotool.press("alt+F4"),
        }
        for how, close in closes.items():
            with self.subTest(how), Program(TETRAD) as program:
                window = self.screen.wait_for_window(program, CAPTION)
                self.manager.wait_until_active(window)
                close(window)
                self.assertEqual(program.exit_code(), 0, program.describe())


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
