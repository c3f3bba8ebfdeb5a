#!/usr/bin/python3
"""The lesson window on screens of a learner's own settings: large text
(Xft.dpi 144 and 192, the density Qt takes from the X resources) on
1024×768 and 1280×1024 screens, and screens smaller than the window. The
framed window stays within the screen, moved in from its designed place by
as little as it needs and never resized; where it is larger than the screen,
its top-left corner with the title bar stays on it. At 96 dpi nothing moves.

    run_on_xvfb.py -- screen_fit_test.py PATH/TO/tetrad

Each case starts an X server of its own with openbox on it.
"""

import contextlib
import os
import subprocess
import sys
import unittest

from Xlib import Xatom, display as xdisplay

from support import lesson, programs
from support.programs import Program
from support.servers import OPENBOX, die_with_parent, start_xvfb
from support.waiting import poll
from support.windows import Screen
from support.lesson import CAPTION

TETRAD = None  # set from the command line

# Large enough for the window at every density tried: its place there is
# the designed one, scaled.
ROOMY = (4096, 3072)
# Qt rounds the frame and the client each to whole pixels at a scale above 1.
ROUNDING = 2


@contextlib.contextmanager
def x_screen(width, height, dpi):
    """An X server with one screen of that size, Xft.dpi set as a desktop
    sets it, and openbox managing it; DISPLAY points at it meanwhile."""
    server, name, held = start_xvfb(announced, f"{width}x{height}x24")
    saved = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = name
    manager = None
    try:
        resources = xdisplay.Display()
        resources.screen().root.change_property(
            resources.intern_atom("RESOURCE_MANAGER"), Xatom.STRING, 8,
            f"Xft.dpi:\t{dpi}\n".encode())
        resources.sync()
        resources.close()
        manager = subprocess.Popen(OPENBOX, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        screen = Screen()
        managing = lambda: screen._property(screen.root, "_NET_SUPPORTING_WM_CHECK")
        if not poll(managing, lambda v: v is not None and len(v) > 0):
            raise RuntimeError("openbox did not start managing the screen")
        yield screen
        screen.close()
    finally:
        for proc in (manager, server):
            if proc is not None:
                proc.terminate()
                proc.wait()
        held.release()
        os.environ["DISPLAY"] = saved


def announced(argv):
    """Starts the X server `argv`; returns it and the line it writes to the
    descriptor '{fd}' once it is ready, or raises RuntimeError."""
    reader, writer = os.pipe()
    argv = [a.replace("{fd}", str(writer)) for a in argv]
    server = subprocess.Popen(argv, pass_fds=(writer,), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              preexec_fn=die_with_parent)
    os.close(writer)
    with os.fdopen(reader) as pipe:
        line = pipe.readline().strip()
    if not line:
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, line


def framed_window(width, height, dpi):
    """(x, y, width, height) of the framed lesson window on such a screen,
    once the window manager has framed it at its outer size."""
    with x_screen(width, height, dpi) as screen, Program(TETRAD) as program:
        window = screen.wait_for_window(program, CAPTION)
        # Framed first around the client at the outer size, then fitted: the
        # outer size is then the designed one, scaled.
        scale = dpi / 96
        designed_width, designed_height = lesson.OUTER_AREA[2:]
        fitted = lambda a: (abs(a[2] - designed_width * scale) <= ROUNDING
                            and abs(a[3] - designed_height * scale) <= ROUNDING)
        area = poll(lambda: screen.outer_area(window), fitted)
        print(f"  Xft.dpi {dpi}, screen {width}x{height}: "
              f"{area[2]}x{area[3]} at {area[0]},{area[1]}", file=sys.stderr, flush=True)
        return area


class ScreenFit(unittest.TestCase):
    def test_at_96_dpi_the_window_stands_as_designed(self):
        self.assertEqual(framed_window(1024, 768, 96), lesson.OUTER_AREA)

    def test_with_large_text_the_window_stays_on_the_screen(self):
        for dpi in (144, 192):
            designed = framed_window(*ROOMY, dpi)
            for width, height in ((1024, 768), (1280, 1024), (800, 600), (640, 480)):
                with self.subTest(dpi=dpi, screen=f"{width}x{height}"):
                    x, y, w, h = framed_window(width, height, dpi)
                    self.assertEqual((w, h), designed[2:], "the window was resized")
                    for axis, at, size, room, place in (("x", x, w, width, designed[0]),
                                                        ("y", y, h, height, designed[1])):
                        if size > room:
                            # Larger than the screen: the corner with the title bar on it.
                            self.assertIn(at, range(0, ROUNDING), f"{axis} of a window too large")
                        elif place + size <= room:
                            self.assertEqual(at, place, f"{axis} moved though it fitted")
                        else:
                            # Moved in by as little as it needs, and wholly on the screen.
                            self.assertIn(at, range(room - size - ROUNDING, room - size + 1),
                                          f"{axis} not moved in by as little as it needs")


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main()
