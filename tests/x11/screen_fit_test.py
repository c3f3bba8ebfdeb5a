#!/usr/bin/python3
"""The lesson window on screens of a learner's own settings: large text
(Xft.dpi 144 and 192, the density Qt takes from the X resources) on
1024×768 and 1280×1024 screens, screens smaller than the window (a projector
of 1024×768 at 200 %), and two monitors side by side with the primary one
on the right. The framed window stays wholly on the primary monitor, moved
in from its designed place there by as little as it needs; where it is
larger than the monitor, it is given the monitor's size, so that the title
bar and its buttons stay on it. At 96 dpi nothing moves.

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
from support.processes import die_with_parent
from support.servers import start_xvfb
from support.waiting import WAIT, poll
from support.window_manager import WindowManager
from support.x_server import Screen
from support.lesson import CAPTION

TETRAD = None  # set from the command line

# Large enough for the window at every density tried: its place there is
# the designed one, scaled.
ROOMY = (4096, 3072)
# Qt rounds the frame and the client each to whole pixels at a scale above 1.
ROUNDING = 2
# A window given a monitor's size may fall short of it by the rounding and
# the pixel kept in reserve at a fractional scale.
CAPPED = 4


def split_into_monitors(monitors):
    """Divides the screen of DISPLAY into RandR monitors side by side, each
    (x, width, primary) spanning the screen's height, as two monitors of a
    desktop are. The primary one takes the server's one output, which
    leaves no monitor of the whole screen beside them."""
    server = xdisplay.Display()
    height = server.screen().height_in_pixels
    output = server.screen().root.xrandr_get_screen_resources().outputs[0]
    output_name = server.xrandr_get_output_info(output, 0).name
    for x, width, primary in monitors:
        millimetres = f"{width}/{width * 254 // 960}x{height}/{height * 254 // 960}"
        subprocess.run(["xrandr", "--setmonitor", ("*" if primary else "") + f"MONITOR-{x}",
                        f"{millimetres}+{x}+0", output_name if primary else "none"],
                       check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       timeout=WAIT)
    found = [(m.x, m.width_in_pixels, bool(m.primary))
             for m in server.screen().root.xrandr_get_monitors().monitors]
    server.close()
    if sorted(found) != sorted(monitors):
        raise RuntimeError(f"the X server made the monitors {found}, not {monitors}")


@contextlib.contextmanager
def x_screen(width, height, dpi, monitors=None, work_area=None):
    """An X server with one screen of that size, divided into `monitors`
    (see split_into_monitors) where given, Xft.dpi set as a desktop sets it,
    and openbox managing it; DISPLAY points at it meanwhile. With
    `work_area` (x, y, width, height), no window manager runs, and the
    work area is published as given, as a window manager publishes it."""
    server, name, held = start_xvfb(announced, f"{width}x{height}x24")
    saved = os.environ.get("DISPLAY")
    os.environ["DISPLAY"] = name
    manager = None
    try:
        resources = xdisplay.Display()
        resources.screen().root.change_property(
            resources.intern_atom("RESOURCE_MANAGER"), Xatom.STRING, 8,
            f"Xft.dpi:\t{dpi}\n".encode())
        if work_area:
            resources.screen().root.change_property(
                resources.intern_atom("_NET_WORKAREA"), Xatom.CARDINAL, 32, list(work_area))
        resources.sync()
        resources.close()
        if monitors:
            split_into_monitors(monitors)
        screen = Screen()
        if not work_area:
            manager = WindowManager(screen).__enter__()
        yield screen
        screen.close()
    finally:
        if manager is not None:
            manager.__exit__()
        server.terminate()
        server.wait()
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


def framed_window(width, height, dpi, monitors=None, work_area=None):
    """(x, y, width, height) of the framed lesson window on such a screen,
    once the window manager has framed it and the program has fitted it:
    at the designed outer size, scaled, or at the primary monitor's where
    that is smaller."""
    _, room, _ = primary_monitor(width, monitors)
    with x_screen(width, height, dpi, monitors, work_area) as screen, \
            Program(TETRAD) as program:
        window = screen.wait_for_window(program, CAPTION)
        scale = dpi / 96
        fitted_size = [min(size * scale, limit)
                       for size, limit in zip(lesson.OUTER_AREA[2:], (room, height))]
        fitted = lambda a: all(abs(got - size) <= CAPPED for got, size in zip(a[2:], fitted_size))
        area = poll(lambda: screen.outer_area(window), fitted)
        print(f"  Xft.dpi {dpi}, screen {width}x{height}, monitors {monitors}, "
              f"work area {work_area}: "
              f"{area[2]}x{area[3]} at {area[0]},{area[1]}", file=sys.stderr, flush=True)
        return area


def primary_monitor(width, monitors):
    """(x, width, True) of the primary monitor: the whole screen without monitors."""
    return next((m for m in monitors or () if m[2]), (0, width, True))


# A monitor of 1024×768 on the right, the primary one, beside another on
# the left.
PRIMARY_ON_THE_RIGHT = ((0, 1024, False), (1024, 1024, True))


class ScreenFit(unittest.TestCase):
    def test_at_96_dpi_the_window_stands_as_designed(self):
        self.assertEqual(framed_window(1024, 768, 96), lesson.OUTER_AREA)
        x, y, w, h = lesson.OUTER_AREA
        self.assertEqual(framed_window(2048, 768, 96, PRIMARY_ON_THE_RIGHT), (1024 + x, y, w, h),
                         "not at the designed place on the primary monitor")

    def test_with_large_text_the_window_stays_on_the_primary_monitor(self):
        for dpi in (144, 192):
            designed = framed_window(*ROOMY, dpi)
            screens = [((w, h), None) for w, h in ((1024, 768), (1280, 1024), (800, 600),
                                                    (640, 480))]
            screens.append(((2048, 768), PRIMARY_ON_THE_RIGHT))
            for (width, height), monitors in screens:
                with self.subTest(dpi=dpi, screen=f"{width}x{height}", monitors=monitors):
                    left, room, _ = primary_monitor(width, monitors)
                    x, y, w, h = framed_window(width, height, dpi, monitors)
                    for axis, at, size, start, room, place, designed_size in (
                            ("x", x, w, left, room, designed[0], designed[2]),
                            ("y", y, h, 0, height, designed[1], designed[3])):
                        self.on_monitor(axis, at - start, size, room, place, designed_size)

    def test_a_work_area_published_in_the_compositors_logical_pixels(self):
        # KWin 6 on Xwayland, drawing X programs at the session's scale
        # itself, publishes the work area in its own logical pixels, not the
        # X screen's: at 150 % on a 1280x1024 screen with Plasma's panel
        # 0,0,853,643, which Qt divides by the scale once more. The window
        # stands at its designed place, scaled, where it fits in the area
        # so meant, and is moved in by as little as it needs where not.
        for dpi, area in ((144, (0, 0, 853, 643)), (192, (0, 0, 640, 472))):
            with self.subTest(dpi=dpi, work_area=area):
                scale = dpi / 96
                x, y, w, h = framed_window(1280, 1024, dpi, work_area=area)
                for axis, at, size, place, designed_size, end in (
                        ("x", x, w, lesson.OUTER_AREA[0], lesson.OUTER_AREA[2], area[2]),
                        ("y", y, h, lesson.OUTER_AREA[1], lesson.OUTER_AREA[3], area[3])):
                    self.assertLessEqual(abs(size - designed_size * scale), ROUNDING,
                                         f"{axis}: resized though it fits")
                    self.assertLessEqual(abs(at - min(place, end - designed_size) * scale),
                                         ROUNDING, f"{axis}: not at its place in the area")

    def on_monitor(self, axis, at, size, room, place, designed_size):
        """One axis of the framed window on the monitor: its place `at` from
        the monitor's origin and its `size` against the monitor's `room`,
        the designed (scaled) place and size."""
        if designed_size > room:
            # Given the monitor's size, title bar and buttons on it.
            self.assertIn(size, range(room - CAPPED, room + 1),
                          f"{axis}: a window too large not given the monitor's size")
            self.assertIn(at, range(0, room - size + 1), f"{axis}: not wholly on the monitor")
            return
        self.assertLessEqual(abs(size - designed_size), ROUNDING, f"{axis}: resized though it fits")
        if place + size <= room:
            self.assertEqual(at, place, f"{axis} moved though it fitted")
        else:
            # Moved in by as little as it needs, and wholly on the monitor.
            self.assertIn(at, range(room - size - ROUNDING, room - size + 1),
                          f"{axis} not moved in by as little as it needs")


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main()
