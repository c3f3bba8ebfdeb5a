#!/usr/bin/python3
"""The text caret's blink on a real X server, counted as the wake-ups of the
program's threads (the kernel's count of times each was run,
/proc/PID/task/*/schedstat): it blinks while the learner works and stops once
the desktop's timeout has passed without a key or click (GTK's 10 s where
the desktop says nothing), after which the program wakes not once in a
minute; a click starts it again. The desktop's own XSETTINGS
(Net/CursorBlink, Net/CursorBlinkTime, Net/CursorBlinkTimeout, published by
xsettingsd here) are followed.

    run_on_xvfb.py -- caret_blink_test.py PATH/TO/tetrad [-k start|box|settings]

Each case watches the program for a minute or more, so CTest runs them as
three tests side by side.
"""

import glob
import sys
import time
import unittest

from support import lesson, programs, window_manager, xdotool
from support.lesson import CAPTION
from support.programs import Program
from settings_change_test import SettingsManager

TETRAD = None  # set from the command line

# GTK's timeout where the desktop gives none. The minute watched begins just
# after it: nothing else may wake the program then. (Qt's pixmap cache would:
# it trims itself by a timer 30 s after its first entry, once on Qt 6.4 and
# every 10 s after that on Qt 6.8 until it is empty; the program keeps none.)
DEFAULT_TIMEOUT = 10
SETTLE = 2
# How long the program, once steady, is watched.
WATCHED = 60


def runs(pid):
    """How many times each thread of the process has been run, by thread."""
    counts = {}
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                counts[path] = int(f.read().split()[2])
        except (OSError, IndexError, ValueError):
            continue  # a thread that just ended
    return counts


def wakeups(pid, seconds):
    """How often the program's threads woke over the next `seconds`."""
    before = runs(pid)
    time.sleep(seconds)
    after = runs(pid)
    return sum(count - before.get(thread, 0) for thread, count in after.items())


class CaretBlink(window_manager.ManagedScreenTest):
    def open_lesson(self, program):
        window = self.screen.wait_for_window(program, CAPTION)
        self.manager.wait_until_active(window)
        self.origin = self.screen.client_area(window)[:2]
        return time.monotonic()

    def click(self, name):
        x, y, width, height = lesson.area(name)
        xdotool.click(self.origin[0] + x + width // 2, self.origin[1] + y + height // 2)
        return time.monotonic()

    def wait_until(self, moment):
        time.sleep(max(0.0, moment - time.monotonic()))

    def assert_steady(self, program, since, where):
        self.wait_until(since + DEFAULT_TIMEOUT + SETTLE)
        woken = wakeups(program.pid, WATCHED)
        print(f"{where}: {woken} wake-ups in {WATCHED} s after the timeout", file=sys.stderr)
        self.assertEqual(woken, 0, f"{where}: the program woke {woken} times in {WATCHED} s "
                                   f"once the caret should have stopped; {program.describe()}")

    def test_the_caret_stops_after_the_timeout_at_start(self):
        with Program(TETRAD) as program:
            # At start the focus is in the number box.
            started = self.open_lesson(program)
            self.assertGreater(wakeups(program.pid, 3), 0, "the caret does not blink at start")
            self.assert_steady(program, started, "at start")
            self.close(program)

    def test_the_caret_stops_after_the_timeout_in_a_tetrad_box(self):
        with Program(TETRAD) as program:
            # «Шаг №1», then a click into a tetrad box: it blinks there, then
            # is steady once the timeout has passed since the click.
            self.open_lesson(program)
            self.click("step1")
            clicked = self.click("tetr1")
            self.wait_until(clicked + 1)
            self.assertGreater(wakeups(program.pid, 3), 0,
                               "the caret does not blink after a click")
            self.assert_steady(program, clicked, "in a tetrad box")
            self.close(program)

    def close(self, program):
        self.screen.send_delete_window(self.screen.wait_for_window(program, CAPTION))
        self.assertEqual(program.exit_code(), 0, program.describe())

    def test_the_desktops_settings_are_followed(self):
        # (settings, wake-ups seen from the first to the third second, the
        # second from which the program must be steady)
        cases = [
            ({"Net/CursorBlinkTime": 400, "Net/CursorBlinkTimeout": 3}, True, 5),
            ({"Net/CursorBlink": 0}, False, 1),
        ]
        for settings, blinks, steady_from in cases:
            with self.subTest(settings=settings):
                manager = SettingsManager(self.screen, settings)
                try:
                    with Program(TETRAD) as program:
                        started = self.open_lesson(program)
                        self.wait_until(started + 1)
                        early = wakeups(program.pid, 2)
                        if blinks:
                            self.assertGreater(early, 0, "no blink before the timeout")
                        self.wait_until(started + steady_from)
                        late = wakeups(program.pid, 10)
                        print(f"{settings}: {early} wake-ups from 1 s to 3 s, {late} in 10 s "
                              f"from {steady_from} s", file=sys.stderr)
                        self.assertEqual(late, 0, f"woken {late} times in 10 s from "
                                                  f"{steady_from} s; {program.describe()}")
                        if not blinks:
                            self.assertEqual(early, 0, "the caret blinks where the desktop "
                                                       "says it does not")
                finally:
                    manager.close()


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
