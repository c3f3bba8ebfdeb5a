#!/usr/bin/python3
"""The border of every masked box read from the screen under each style
Debian gives a Qt program: Fusion, Breeze (where its Qt 6 style is
installed: Debian 13's kde-style-breeze) and Qt's GTK platform theme, each
with light and dark colours. On each side of each box the border stands
out from the window at 3:1 or more, the least contrast of a control's
boundary WCAG 2.1 asks for (success criterion 1.4.11): more than GNOME's
own entries show (2.01:1 against the window, measured with GNOME 48's
Adwaita). Breeze leaves out the frame of a line edit lower than its frame
and its font together, which the boxes' 29 px are.

    run_on_xvfb.py --openbox -- box_border_test.py PATH/TO/tetrad
"""

import collections
import glob
import os
import sys
import unittest

from support import contrast, lesson, programs, xdotool
from support.lesson import CAPTION
from support.programs import Program
from support.waiting import poll
from contrast_test import SchemeTest

TETRAD = None  # set from the command line

# The least contrast of a control's boundary against what lies around it.
BOUNDARY = 3.0

# How far into the box its border is looked for: a style's frame is one or
# two pixels wide.
BAND = 2

DARK_KDE = {"scheme": "Breeze Dark"}
# Each style as a user meets it: its environment, and the KDE colour scheme
# written into the user's kdeglobals where there is one.
STYLES = {
    "Fusion": {"QT_STYLE_OVERRIDE": "Fusion"},
    "Fusion, Breeze Dark colours": {"QT_STYLE_OVERRIDE": "Fusion", **DARK_KDE},
    "Breeze": {"QT_STYLE_OVERRIDE": "Breeze"},
    "Breeze, Breeze Dark colours": {"QT_STYLE_OVERRIDE": "Breeze", **DARK_KDE},
    "Qt's GTK theme": {"QT_QPA_PLATFORMTHEME": "gtk3"},
    "Qt's GTK theme, Adwaita dark": {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"},
}


def breeze_installed():
    return bool(glob.glob("/usr/lib/*/qt6/plugins/styles/breeze*.so"))


def sides(shot, box, around):
    """The contrast of each side's border (top, bottom, left, right) of
    the box at `box` (x, y, width, height in the picture): the pixel of the
    side's outer band that stands out most from `around`, the window's
    colour, along the middle half of the side (a style may round the
    corners)."""
    data, stride = shot
    x, y, width, height = box

    def pixel(px, py):
        at = (py * stride + px) * 4
        return data[at + 2], data[at + 1], data[at]

    def side(points):
        return max(contrast.contrast(pixel(px, py), around) for px, py in points)

    across = range(x + width // 4, x + 3 * width // 4)
    down = range(y + height // 4, y + 3 * height // 4)
    return {
        "top": side([(px, y + d) for px in across for d in range(BAND)]),
        "bottom": side([(px, y + height - 1 - d) for px in across for d in range(BAND)]),
        "left": side([(x + d, py) for py in down for d in range(BAND)]),
        "right": side([(x + width - 1 - d, py) for py in down for d in range(BAND)]),
    }


# A box's place in the client area, as support.contrast reads a control.
Box = collections.namedtuple("Box", "name x y width height role", defaults=("text",))


class BoxBorders(SchemeTest):
    @classmethod
    def print_table(cls):
        print("\n  style: least contrast of a side of a box's border against the window",
              file=sys.stderr)
        for row in cls.table:
            print("  " + row, file=sys.stderr)

    def use_style(self, settings):
        for name in ("QT_STYLE_OVERRIDE", "QT_QPA_PLATFORMTHEME", "GTK_THEME"):
            os.environ.pop(name, None)
        settings = dict(settings)
        self.use_scheme(settings.pop("scheme", None))
        os.environ.update(settings)

    def click(self, name):
        x, y, width, height = lesson.area(name)
        xdotool.click(self.origin[0] + x + width // 2, self.origin[1] + y + height // 2)

    def borders(self):
        """Each box's least side contrast against the window, by name, once
        every box is drawn with its text; None until then."""
        shot = self.screenshot()
        if any(contrast.read(shot, box) is None or contrast.read(shot, box).ratio == 1
               for box in self.boxes):
            return None
        around = contrast.most_common_colour(shot)
        return {box.name: min(sides(shot, lesson.area(box.name), around).values())
                for box in self.boxes}

    def test_every_box_has_a_border_under_each_style(self):
        for style, settings in STYLES.items():
            with self.subTest(style=style):
                if "Breeze" == settings.get("QT_STYLE_OVERRIDE") and not breeze_installed():
                    self.table.append(f"{style}: no Qt 6 Breeze style on this release")
                    continue
                self.use_style(settings)
                with Program(TETRAD) as program:
                    self.window = self.screen.wait_for_window(program, CAPTION)
                    self.manager.wait_until_active(self.window)
                    self.origin = self.screen.client_area(self.window)[:2]
                    self.boxes = [Box(name, *lesson.area(name)) for name in contrast.BOXES]
                    # Every box shown: after both steps.
                    self.click("step1")
                    self.click("step2")
                    seen = poll(self.borders, lambda b: b is not None)
                    self.assertIsNotNone(seen, f"{style}: the boxes were not all drawn")
                    self.table.append(f"{style}: " + ", ".join(
                        f"{name} {ratio:.2f}" for name, ratio in seen.items()))
                    for name, ratio in seen.items():
                        self.assertGreaterEqual(ratio, BOUNDARY,
                                                f"{style}: {name}'s border against the window")


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main()
