#!/usr/bin/python3
"""The lesson program in a Wayland session of a real desktop (GNOME Shell or
KWin, headless), started as the session starts it: it takes the session's
Xwayland, where the desktop frames its window at the defined outer size and
place; the desktop's close ends it with exit code 0, and so does the
compositor going away under it (a log-out), on the X platform and on the
Wayland one alike, without a signal and within a few seconds.

    run_desktop.py gnome|kwin -- wayland_session_test.py PATH/TO/tetrad
"""

import os
import re
import signal
import sys
import time
import unittest

from support import lesson, programs, waiting
from support.programs import Program
from support.x_server import Screen
from support.lesson import CAPTION

TETRAD = None  # set from the command line

# How long a program may take to end once its display has gone.
GONE = 5.0


class NativeProgram(Program):
    """The program on the compositor itself (QT_QPA_PLATFORM=wayland), its
    Wayland traffic logged so that a test sees when it has drawn its window."""

    def __init__(self, path):
        saved = {name: os.environ.get(name) for name in ("QT_QPA_PLATFORM", "WAYLAND_DEBUG")}
        os.environ.update({"QT_QPA_PLATFORM": "wayland", "WAYLAND_DEBUG": "client"})
        try:
            super().__init__(path)
        finally:
            for name, value in saved.items():
                if value is None:
                    os.environ.pop(name, None)
                else:
                    os.environ[name] = value

    def drawn(self):
        # A buffer attached to a surface: the window has been shown
        # (libwayland 1.21 logs "wl_buffer@32", 1.23 "wl_buffer#32").
        return re.search(r"\.attach\(wl_buffer[@#]\d", self.output()) is not None


def ended_process(pid):
    """Whether the process `pid`, not a child of this one, has ended (its
    parent has yet to reap it)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("Z", "X")
    except FileNotFoundError:
        return True


def frame_extents(screen, window):
    """(left, right, top, bottom) of the frame the window manager put round it."""
    value = screen._property(window, "_NET_FRAME_EXTENTS")
    return tuple(value) if value is not None else None


class WaylandSession(unittest.TestCase):
    def setUp(self):
        self.screen = Screen()
        self.addCleanup(self.close_screen)

    def close_screen(self):
        if self.screen:
            self.screen.close()
            self.screen = None

    def test_the_program_takes_the_sessions_x_server_and_ends_with_zero(self):
        # As the session starts it: no platform chosen.
        self.assertNotIn("QT_QPA_PLATFORM", os.environ)
        self.assertEqual(os.environ.get("XDG_SESSION_TYPE"), "wayland")
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            extents = waiting.poll(lambda: frame_extents(self.screen, window),
                                   lambda e: e is not None and any(e))
            self.assertTrue(extents and any(extents), "the desktop put no frame round the window")
            left, right, top, bottom = extents
            outer = waiting.poll(
                lambda: self.outer_geometry(window, extents),
                lambda g: g == lesson.OUTER_AREA)
            print(f"  frame {extents}, outer {outer}", file=sys.stderr)
            self.assertEqual(outer, lesson.OUTER_AREA, "outer place and size, frame included")
            self.assertIsNotNone(self.screen._property(window, "_NET_WM_ICON"), "icon")
            # What a taskbar does: asks the desktop to close the window.
            programs.command("wmctrl", "-i", "-c", f"{window.id:#x}")
            self.assertEqual(program.exit_code(), 0, program.describe())

        # A log-out: the compositor ends, and its Xwayland with it. The X
        # program starts once the Wayland one has drawn its window: GNOME
        # Shell 48 gives a new X window the first Wayland surface made with
        # the number Xwayland announced for it, whichever client makes that
        # surface, and a Wayland program whose window surface has that
        # number then ends on "already has a different role" (mutter's
        # meta_wayland_compositor_notify_surface_id; about one start in a
        # hundred where both started together).
        with NativeProgram(TETRAD) as native:
            drawn = waiting.poll(native.drawn, bool)
            # The whole Wayland log: the request a compositor's error answers
            # may stand long before the error.
            self.assertTrue(drawn, f"not drawn on Wayland; {native.describe()}")
            with Program(TETRAD) as on_x:
                self.screen.wait_for_window(on_x, CAPTION)
                self.close_screen()
                desktop = int(os.environ["DESKTOP_PID"])
                os.kill(desktop, signal.SIGTERM)
                # The programs' time counts from the compositor's end, not
                # from its signal: on a loaded machine the shell has taken
                # more than the programs' time to end.
                signalled = time.monotonic()
                self.assertTrue(waiting.poll(lambda: ended_process(desktop), bool),
                                "the compositor did not end")
                ended = time.monotonic()
                print(f"  the compositor ended {ended - signalled:.2f} s after its signal",
                      file=sys.stderr)
                for name, program in (("X", on_x), ("Wayland", native)):
                    with self.subTest(platform=name):
                        code = program.exit_code(timeout=GONE)
                        if code < 0:
                            self.fail(f"ended by {signal.Signals(-code).name}")
                        self.assertEqual(code, 0, program.describe()[-2000:])
                        self.assertNotIn("connection broke", program.output())
                print(f"  both ended {time.monotonic() - ended:.2f} s after the compositor's end",
                      file=sys.stderr)

    def outer_geometry(self, window, extents):
        left, right, top, bottom = extents
        x, y, width, height = self.screen.client_area(window)
        return x - left, y - top, width + left + right, height + top + bottom


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
