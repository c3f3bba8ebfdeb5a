#!/usr/bin/python3
"""The lesson window when the desktop's scale changes while it is open, as a
user changes it in the display settings, and the place a start at KWin's
150 % gives it.

- KWin 6: the scale is changed through libkscreen, as Plasma's display
  settings change it (kscreen-doctor, with libkscreen's back end on the
  session bus). KWin then rescales the windows of X clients itself and has
  Plasma's font settings tell X clients the new density in the X resources
  (Xft.dpi, 96 dpi times the scale). Plasma's settings modules are not
  installed here: the test writes Xft.dpi as they do. An XSETTINGS manager
  publishes what Plasma's does for GTK programs that matters here: no Xft/DPI,
  and no blinking caret, so that two readings of the window compare.
- GNOME 48: the scale is changed through Mutter's display configuration, as
  GNOME's Settings change it, on a 2560x2048 monitor (GNOME offers 200 %
  only from twice its smallest logical size on); GNOME's settings daemon for
  X clients publishes the new Xft/DPI over XSETTINGS.

After each change the window is either what it was (the same size, its
client area pixel for pixel what it showed) or what a start at the new scale
shows; never a grown window drawn at the old scale.

At KWin's 150 %, KWin publishes its work area in its own logical pixels
(0,0,853,683 on a 1280x1024 screen); the window still opens at its designed
place scaled, 288,161, at its designed size scaled, 816x563.

    run_desktop.py kwin -- live_scale_test.py kwin PATH/TO/tetrad [-k while_open|150_percent]
    DESKTOP_MONITOR=2560x2048 run_desktop.py gnome -- live_scale_test.py gnome PATH/TO/tetrad
"""

import re
import subprocess
import sys
import time
import unittest

from PIL import Image, ImageChops
from Xlib import X
from Xlib import error as xerror

from support import programs, waiting
from support.lesson import CAPTION, OUTER_AREA
from support.programs import Program
from support.processes import die_with_parent
from support.x_server import Screen
from support.settings import SettingsManager

DESKTOP = None  # kwin or gnome, from the command line
TETRAD = None
# How long a window is given to settle after a change.
SETTLE = 1.0


def version_of(package):
    """The installed Debian package's upstream version, as numbers."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True,
                         text=True, timeout=waiting.WAIT).stdout
    found = re.match(r"(?:\d+:)?(\d+(?:\.\d+)*)", out)
    return tuple(int(n) for n in found.group(1).split(".")) if found else ()


def skip_reason():
    """Why this release's desktop has no live scaling of X clients to test:
    measured on Debian 12."""
    if DESKTOP == "kwin" and version_of("kwin-wayland") < (6,):
        return ("KWin 5.27 rescales no X client's window with its scale: at 150 % its Xwayland "
                "screen grows from 1280 to 1920 pixels and the window stays 544x338, drawn as it "
                "was; nor does libkscreen's kscreen-doctor reach its outputs")
    if DESKTOP == "gnome" and version_of("gnome-shell") < (48,):
        return ("GNOME 43 scales no X client: at 200 % Xft/DPI 192 is published, the X screen "
                "stays 2560x2048 and the window stays drawn at 100 %, its title bar grown from "
                "37 to 74 pixels and its client area 37 pixels shorter")
    return None


def image_of(window):
    """The window's client area as the X server holds it; read again while
    the window manager resizes it under the reading."""
    while True:
        geometry = window.get_geometry()
        try:
            raw = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
        except xerror.BadMatch:
            time.sleep(0.1)
            continue
        return Image.frombytes("RGB", (geometry.width, geometry.height), raw.data, "raw", "BGRX")


def steady_size(window):
    """Waits until the window's size has stayed the same for a while."""
    size = None
    while (now := window.get_geometry()) and (now.width, now.height) != size:
        size = (now.width, now.height)
        time.sleep(SETTLE / 2)


def drawn_box(image):
    """Where the drawing ends: the box of the pixels unlike the bottom-right one."""
    corner = image.getpixel((image.width - 1, image.height - 1))
    return ImageChops.difference(image, Image.new("RGB", image.size, corner)).getbbox()


def same(image, other):
    return image.size == other.size and ImageChops.difference(image, other).getbbox() is None


class Kwin:
    """KWin's output scale, changed as Plasma's display settings change it."""

    def __init__(self, run):
        self.run = run
        run(["/usr/lib/x86_64-linux-gnu/libexec/kf6/kscreen_backend_launcher"])
        output = waiting.poll(self.output_name, bool, interval=0.2)
        if not output:
            raise RuntimeError("kscreen-doctor found no output of KWin")
        self.output = output

    @staticmethod
    def listing():
        """kscreen-doctor's listing of the outputs, without its colours."""
        out = subprocess.run(["kscreen-doctor", "-o"], capture_output=True, text=True,
                             timeout=waiting.WAIT).stdout
        return re.sub(r"\x1b\[[0-9;]*m", "", out)

    def output_name(self):
        found = re.search(r"Output: \d+ (\S+)", self.listing())
        return found.group(1) if found else None

    def scale(self):
        found = re.search(r"Scale: ([\d.]+)", self.listing())
        return float(found.group(1)) if found else None

    def set_scale(self, scale, screen, window=None):
        told = subprocess.run(["kscreen-doctor", f"output.{self.output}.scale.{scale:g}"],
                              capture_output=True, text=True, timeout=waiting.WAIT)
        taken = waiting.poll(self.scale, lambda s: s == scale)
        if taken != scale:
            raise RuntimeError(f"KWin did not take the scale {scale}: {taken} (kscreen-doctor "
                               f"ended {told.returncode}: {told.stdout}{told.stderr})")
        # What Plasma's font settings init writes, which KWin starts as a
        # program of its own on each change of its scale for X clients, just
        # before it resizes their windows: its Xft.dpi comes once KWin is done.
        if window is not None:
            steady_size(window)
        subprocess.run(["xrdb", "-merge", "-nocpp"], input=f"Xft.dpi: {round(96 * scale)}\n",
                       text=True, check=True, timeout=waiting.WAIT)


class Gnome:
    """GNOME's monitor scale, changed as GNOME's Settings change it."""

    def __init__(self, run):
        from gi.repository import Gio
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION)
        run(["/usr/libexec/dconf-service"])
        # The session bus starts no service itself: a setting written before
        # the service has its name is lost.
        owned = waiting.poll(lambda: programs.bus_name_owned("ca.desrt.dconf"), bool)
        if not owned:
            raise RuntimeError("dconf's service took no name on the session bus")
        programs.command("gsettings", "set", "org.gnome.desktop.interface", "cursor-blink", "false")
        run(["/usr/libexec/gsd-xsettings"])

    def call(self, method, parameters=None):
        from gi.repository import Gio
        return self.bus.call_sync(
            "org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig",
            "org.gnome.Mutter.DisplayConfig", method, parameters, None,
            Gio.DBusCallFlags.NONE, -1, None).unpack()

    def set_scale(self, scale, screen, window=None):
        from gi.repository import GLib
        serial, monitors, _, _ = self.call("GetCurrentState")
        connector = monitors[0][0][0]
        mode = [m for m in monitors[0][1] if m[6].get("is-current")][0][0]
        self.call("ApplyMonitorsConfig", GLib.Variant(
            "(uua(iiduba(ssa{sv}))a{sv})",
            (serial, 1, [(0, 0, float(scale), 0, True, [(connector, mode, {})])], {})))
        # GNOME's settings daemon tells X clients.
        dpi = round(96 * scale) * 1024
        published = waiting.poll(lambda: xft_dpi(screen), lambda d: d == dpi)
        if published != dpi:
            raise RuntimeError(f"GNOME published Xft/DPI {published}, not {dpi}, at {scale}")


def integer_setting(screen, name):
    """An integer XSETTINGS setting; None if not published."""
    owner = screen.d.get_selection_owner(screen.atom("_XSETTINGS_S0"))
    if owner == X.NONE:
        return None
    data = bytes(screen._property(owner, "_XSETTINGS_SETTINGS") or b"")
    at = data.find(name.encode())
    if at < 0:
        return None
    # The name padded to four bytes, its serial, its value.
    at += (len(name) + 3) // 4 * 4 + 4
    return int.from_bytes(data[at:at + 4], "big" if data[0] == 1 else "little", signed=True)


def xft_dpi(screen):
    """XSETTINGS' Xft/DPI, in 1024ths of a dot per inch; None if not published."""
    return integer_setting(screen, "Xft/DPI")


class LiveScale(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        reason = skip_reason()
        if reason:
            raise unittest.SkipTest(reason)
        cls.services = []

        def run(argv):
            cls.services.append(subprocess.Popen(argv, stdin=subprocess.DEVNULL,
                                                 stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL,
                                                 preexec_fn=die_with_parent))
        cls.screen = Screen()
        cls.settings = None
        if DESKTOP == "kwin":
            cls.settings = SettingsManager(cls.screen, {"Net/CursorBlink": 0})
            cls.desktop = Kwin(run)
        else:
            cls.desktop = Gnome(run)
            # The program reads the caret's blink once, at start: it starts
            # once GNOME's settings daemon tells it not to blink (a start
            # before then blinked, and a reading of the window caught the
            # caret hidden).
            blink = waiting.poll(lambda: integer_setting(cls.screen, "Net/CursorBlink"),
                                 lambda b: b == 0)
            if blink != 0:
                raise RuntimeError(f"GNOME's settings daemon published Net/CursorBlink {blink}")
        cls.table = []

    @classmethod
    def tearDownClass(cls):
        if cls.settings:
            cls.settings.close()
        for service in cls.services:
            service.terminate()
            service.wait()
        cls.screen.close()
        print("\n  " + "\n  ".join(cls.table), file=sys.stderr)

    def steady_image(self, window):
        image = image_of(window)
        while True:
            time.sleep(SETTLE)
            again = image_of(window)
            if same(again, image):
                return image
            image = again

    def frame_area(self, window):
        """(x, y, width, height) of the window with its frame, by the frame
        extents the window manager publishes (KWin's are not windows)."""
        extents = self.screen._property(window, "_NET_FRAME_EXTENTS")
        if extents is None:
            return None  # not framed yet
        left, right, top, bottom = extents
        x, y, width, height = self.screen.client_area(window)
        return x - left, y - top, width + left + right, height + top + bottom

    def test_a_scale_changed_while_open_leaves_the_window_whole(self):
        scales = (1.5, 2, 1) if DESKTOP == "kwin" else (2, 1)
        self.desktop.set_scale(1, self.screen)
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            before = self.steady_image(window)
            self.table.append(f"{DESKTOP} at 100 %: client area {before.size}, "
                              f"drawn within {drawn_box(before)}")
            for scale in scales:
                self.desktop.set_scale(scale, self.screen, window)
                now = self.steady_image(window)
                self.table.append(f"{DESKTOP} changed to {scale:.0%}: client area {now.size}, "
                                  f"drawn within {drawn_box(now)}")
                if same(now, before):
                    continue
                # Else it must be what a start at this scale shows.
                with Program(TETRAD) as started:
                    fresh = self.steady_image(self.screen.wait_for_window(started, CAPTION))
                self.assertTrue(
                    same(now, fresh),
                    f"at {scale:.0%} the window is {now.size[0]}x{now.size[1]}, drawn within "
                    f"{drawn_box(now)}: neither what it was ({before.size[0]}x{before.size[1]}, "
                    f"drawn within {drawn_box(before)}) nor what a start there shows "
                    f"({fresh.size[0]}x{fresh.size[1]}, drawn within {drawn_box(fresh)})")
            self.assertTrue(program.running(), program.describe())

    def test_a_start_at_kwins_150_percent_opens_at_the_designed_place_scaled(self):
        if DESKTOP != "kwin":
            self.skipTest("KWin's own work area")
        self.desktop.set_scale(1.5, self.screen)
        area = list(self.screen._property(self.screen.root, "_NET_WORKAREA"))[:4]
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            frame = waiting.poll(lambda: self.frame_area(window),
                                 lambda a: a and abs(a[2] - OUTER_AREA[2] * 1.5) <= 2)
            self.assertIsNotNone(frame, "KWin framed no window")
        self.table.append(f"a start at KWin's 150 % (work area {area}): {frame[2]}x{frame[3]} "
                          f"at {frame[0]},{frame[1]}")
        expected = [round(n * 1.5) for n in OUTER_AREA]
        for got, want, what in zip(frame, expected, ("x", "y", "width", "height")):
            self.assertLessEqual(abs(got - want), 2, f"{what} {got}, not {want}: {frame}")


if __name__ == "__main__":
    DESKTOP = sys.argv.pop(1)
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
