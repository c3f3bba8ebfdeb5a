#!/usr/bin/python3
"""The lesson window when the desktop's settings change while it is open,
as GNOME's and KDE's settings daemons publish them over XSETTINGS
(xsettingsd here, which takes new values on SIGHUP).

- The text size (a new Xft/DPI): the window is laid out once, at start, for
  the density it had then. After each change the client area is pixel for
  pixel what it was, every pixel outside the controls is the form's face
  colour, and it stays so after Tab and typing; the next start takes the
  new density. The size hints carry no resize increment and no base size at
  any density, since the form asks for neither.
- The theme (a new Net/ThemeName, read through Qt's GTK platform theme): the
  window is either wholly what a start under the new theme shows, or, where
  Qt does not follow the change while a program runs (Qt 6.4), wholly what
  it was; never part of each.

    run_on_xvfb.py --atspi -- settings_change_test.py PATH/TO/tetrad PATH/TO/palette_probe
"""

import math
import os
import sys
import time
import unittest

from PIL import Image, ImageChops, ImageDraw
from Xlib import X

from support import accessibility, contrast, programs, waiting, window_manager, xdotool
from support.programs import Program
from support.settings import SettingsManager
from support.lesson import CAPTION, OUTER_AREA

TETRAD = None  # set from the command line
PROBE = None

# WM_SIZE_HINTS flags (ICCCM 4.1.2.3).
P_RESIZE_INC = 1 << 6
P_BASE_SIZE = 1 << 8
# How long a change is given to show, if it were to show at all.
SETTLE = 1.5
# The window's outer size as designed, at 96 dpi.
DESIGNED = OUTER_AREA[2:]
# Qt rounds the frame and the client each to whole pixels at a scale above 1.
ROUNDING = 2


def dpi_value(dpi):
    """Xft/DPI as XSETTINGS carries it: dots per inch times 1024."""
    return dpi * 1024


def image_of(shot):
    data, width, height = shot
    return Image.frombytes("RGB", (width, height), data, "raw", "BGRX")


class SettingsChange(window_manager.ManagedScreenTest):
    def face_colour(self):
        return contrast.probe_palette(PROBE)[("active", "button")]

    def screenshot(self):
        x, y, width, height = self.screen.client_area(self.window)
        image = self.screen.root.get_image(x, y, width, height, X.ZPixmap, 0xffffffff)
        return image.data, width, height

    def focused_boxes(self):
        """The rectangles of the focused controls, where a caret blinks."""
        return [box for box, control in self.control_rectangles() if control.focused]

    def alike(self, shot, other, focused=None):
        """Whether two readings of the client area are the same but for the
        caret's blink: a column no wider than the caret in the focused box
        (`focused`: its rectangles, else read from the window now)."""
        difference = ImageChops.difference(image_of(shot), image_of(other)).getbbox()
        if difference is None:
            return True
        left, top, right, bottom = difference
        caret = math.ceil(self.scale) + 1
        return right - left <= caret and any(
            box[0] <= left and right <= box[2] and box[1] <= top and bottom <= box[3]
            for box in (self.focused_boxes() if focused is None else focused))

    def steady_screenshot(self):
        """The client area once two readings SETTLE seconds apart agree."""
        shot = self.screenshot()
        while True:
            time.sleep(SETTLE)
            again = self.screenshot()
            if self.alike(again, shot):
                return shot
            shot = again

    def stray_pixels(self, shot, face):
        """How many pixels outside every shown control are not the face
        colour, and the rectangle that holds them."""
        image = image_of(shot)
        width, height = image.size
        draw = ImageDraw.Draw(image)
        for (left, top, right, bottom), _ in self.control_rectangles():
            draw.rectangle((left, top, right - 1, bottom - 1), fill=face)
        counts = dict((colour, n) for n, colour in image.getcolors(width * height))
        stray = width * height - counts.get(face, 0)
        where = ImageChops.difference(image, Image.new("RGB", image.size, face)).getbbox()
        return stray, where

    def control_rectangles(self):
        """The shown controls' rectangles in the client area's pixels, with
        the controls. Qt 6.4 gives assistive technology device-independent
        coordinates, later releases the screen's own (the scale says which);
        where the scale is fractional a control's edge falls inside a pixel,
        which the rectangle then takes in, one pixel beyond."""
        margin = 0 if self.scale == round(self.scale) else 1
        rectangles = []
        for c in accessibility.controls(self.window_node):
            if c.visible and c.width > 0 and c.height > 0:
                rectangles.append(((math.floor(c.x * self.scale) - self.origin[0] - margin,
                                    math.floor(c.y * self.scale) - self.origin[1] - margin,
                                    math.ceil((c.x + c.width) * self.scale) - self.origin[0] + margin,
                                    math.ceil((c.y + c.height) * self.scale) - self.origin[1] + margin),
                                   c))
        return rectangles

    def assert_clean(self, shot, face, when):
        stray, where = self.stray_pixels(shot, face)
        self.table.append(f"{when}: {stray} stray pixels")
        self.assertEqual(stray, 0, f"{when}: pixels outside the controls that are not the face "
                                   f"colour, within {where}")

    def assert_no_unasked_hints(self, when):
        hints = self.window.get_wm_normal_hints()
        self.assertEqual(hints.flags & (P_RESIZE_INC | P_BASE_SIZE), 0,
                         f"{when}: size hints with a resize increment "
                         f"{hints.width_inc}x{hints.height_inc} or a base size "
                         f"{hints.base_width}x{hints.base_height}")

    def open_lesson(self, program):
        self.window = self.screen.wait_for_window(program, CAPTION)
        self.manager.wait_until_active(self.window)
        self.origin = self.screen.client_area(self.window)[:2]
        self.window_node = accessibility.top_level_nodes(
            accessibility.accessible_application(program))[0]
        # Screen pixels to one of Qt's device-independent pixels.
        self.scale = (self.screen.client_area(self.window)[2]
                      / accessibility.extents(self.window_node)[2])

    def test_a_density_change_while_open_waits_for_the_next_start(self):
        self.table = []
        settings = SettingsManager(self.screen, {"Xft/DPI": dpi_value(144)})
        try:
            face = self.face_colour()
            with Program(TETRAD) as program:
                self.open_lesson(program)
                at_start = self.screen.outer_area(self.window)
                self.table.append(f"screen pixels per pixel of the accessibility tree's "
                                  f"extents: {self.scale:.3f}")
                self.assert_no_unasked_hints("144 dpi at start")
                first = self.steady_screenshot()
                self.assert_clean(first, face, "144 dpi at start")
                for dpi in (96, 120, 192, 96):
                    settings.publish({"Xft/DPI": dpi_value(dpi)})
                    shot = self.steady_screenshot()
                    self.assert_clean(shot, face, f"changed to {dpi} dpi")
                    self.assertTrue(self.alike(shot, first), f"changed to {dpi} dpi: the client area is "
                                                   f"no longer what it was")
                self.assertEqual(self.screen.outer_area(self.window), at_start,
                                 "the window moved or was resized")
                self.assert_no_unasked_hints("after the changes")
                # Tab moves the focus on, typing fills the box it lands on.
                xdotool.press("Tab")
                xdotool.press("Tab")
                xdotool.type_text("1")
                self.assert_clean(self.steady_screenshot(), face, "after Tab and typing")
                self.assertTrue(program.running(), program.describe())
            # The next start is laid out for 96 dpi: the designed outer size.
            with Program(TETRAD) as program:
                self.open_lesson(program)
                area = waiting.poll(lambda: self.screen.outer_area(self.window),
                                    lambda a: a[2:] == DESIGNED)
                self.assertEqual(area[2:], DESIGNED, "the next start kept the old density")
                self.assert_no_unasked_hints("96 dpi at the next start")
                self.assert_clean(self.steady_screenshot(), face, "96 dpi at the next start")
            settings.publish({"Xft/DPI": dpi_value(144)})
            with Program(TETRAD) as program:
                self.open_lesson(program)
                area = waiting.poll(lambda: self.screen.outer_area(self.window),
                                    lambda a: abs(a[2] - DESIGNED[0] * 1.5) <= ROUNDING)
                self.assertLessEqual(abs(area[2] - DESIGNED[0] * 1.5), ROUNDING,
                                     f"not 144 dpi: {area}")
                self.assert_no_unasked_hints("144 dpi at a start")
        finally:
            settings.close()
            print("\n  " + "\n  ".join(self.table), file=sys.stderr)


    def test_a_theme_change_while_open_changes_the_whole_window_or_nothing(self):
        self.table = []
        saved = os.environ.get("QT_QPA_PLATFORMTHEME")
        # As a GNOME session has Qt read its colours.
        os.environ["QT_QPA_PLATFORMTHEME"] = "gtk3"
        settings = SettingsManager(self.screen, {"Net/ThemeName": '"Adwaita"'})
        try:
            with Program(TETRAD) as program:
                self.open_lesson(program)
                before = self.steady_screenshot()
                settings.publish({"Net/ThemeName": '"Adwaita-dark"'})
                changed = self.steady_screenshot()
                self.assertTrue(program.running(), program.describe())
            with Program(TETRAD) as program:
                self.open_lesson(program)
                started = self.steady_screenshot()
                # Both windows stand in the same place, the same box focused.
                focused = self.focused_boxes()
            self.assertFalse(self.alike(started, before, focused),
                             "the dark theme gave the window the light theme's look")
            followed = self.alike(changed, started, focused)
            for name, other in (("started", started), ("before", before)):
                where = ImageChops.difference(image_of(changed), image_of(other)).getbbox()
                self.table.append(f"the window after the change against {name}: "
                                  f"{'the same' if where is None else f'differs within {where}'}")
            kept = self.alike(changed, before, focused)
            self.table.append("the theme changed while open: " +
                              ("the window took the new theme whole" if followed else
                               "the window kept the old theme whole" if kept else
                               "part old, part new"))
            self.assertTrue(followed or kept,
                            "after the theme changed the window is neither what it was nor "
                            "what a start under the new theme shows")
        finally:
            settings.close()
            if saved is None:
                os.environ.pop("QT_QPA_PLATFORMTHEME", None)
            else:
                os.environ["QT_QPA_PLATFORMTHEME"] = saved
            print("\n  " + "\n  ".join(self.table), file=sys.stderr)


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    PROBE = programs.take_program_argument()
    unittest.main()
