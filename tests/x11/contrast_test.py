#!/usr/bin/python3
"""Every text of the lesson window read from the screen under the user's
colours: Qt's default palette, KDE's Breeze Dark and a black high-contrast
scheme (a user's kdeglobals in a KDE session, as Qt reads it). At each step
of the lesson each shown text stands at 4.5:1 or more against what lies
behind it; a disabled button shows the palette's disabled text colour, and
the selected number the palette's selection colours; with the default
palette the credit line keeps its defined navy.

    run_on_xvfb.py --atspi --openbox -- contrast_test.py PATH/TO/tetrad PATH/TO/palette_probe
"""

import os
import tempfile
import unittest
from unittest import mock

from Xlib import X

from support import accessibility, contrast, programs, window_manager, xdotool
from support.programs import Program
from support.lesson import CAPTION

TETRAD = None  # set from the command line
PROBE = None

# What tells Qt a KDE session and where its user's settings are.
SESSION_SETTINGS = ("XDG_CONFIG_HOME", "XDG_CURRENT_DESKTOP", "KDE_SESSION_VERSION")

# A user's colour scheme as KDE writes it into kdeglobals.
SCHEMES = {
    "Breeze Dark": {
        "Colors:Button": ((49, 54, 59), (239, 240, 241)),
        "Colors:Selection": ((61, 174, 233), (252, 252, 252)),
        "Colors:Tooltip": ((49, 54, 59), (239, 240, 241)),
        "Colors:View": ((35, 38, 41), (239, 240, 241)),
        "Colors:Window": ((49, 54, 59), (239, 240, 241)),
    },
    "high contrast, black": {
        "Colors:Button": ((0, 0, 0), (255, 255, 0)),
        "Colors:Selection": ((0, 255, 255), (0, 0, 0)),
        "Colors:Tooltip": ((0, 0, 0), (255, 255, 255)),
        "Colors:View": ((0, 0, 0), (255, 255, 255)),
        "Colors:Window": ((0, 0, 0), (255, 255, 255)),
    },
}


def write_scheme(folder, scheme):
    with open(os.path.join(folder, "kdeglobals"), "w") as f:
        for group, (background, foreground) in scheme.items():
            f.write(f"[{group}]\n")
            f.write("BackgroundNormal=%d,%d,%d\n" % background)
            f.write("ForegroundNormal=%d,%d,%d\n\n" % foreground)


class SchemeTest(window_manager.ManagedScreenTest):
    """Tests that start the program in sessions of the user's colours, one
    after another under one window manager, and read its client area from
    the screen; each prints its `table` at the end (print_table)."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Each run's session settings go with the test.
        cls.environment = mock.patch.dict(os.environ)
        cls.environment.start()
        cls.table = []

    @classmethod
    def tearDownClass(cls):
        cls.environment.stop()
        cls.print_table()
        super().tearDownClass()

    def use_scheme(self, name):
        """The session as the user set it up: no desktop (Qt's default
        palette), or KDE with the scheme in the user's kdeglobals."""
        for variable in SESSION_SETTINGS:
            os.environ.pop(variable, None)
        if name is None:
            return
        config = tempfile.mkdtemp(dir=os.environ.get("X11_TEST_WORK_DIR"))
        write_scheme(config, SCHEMES[name])
        os.environ.update({"XDG_CONFIG_HOME": config, "XDG_CURRENT_DESKTOP": "KDE",
                           "KDE_SESSION_VERSION": "5"})

    def screenshot(self):
        x, y, width, height = self.screen.client_area(self.window)
        image = self.screen.root.get_image(x, y, width, height, X.ZPixmap, 0xffffffff)
        return image.data, width


class Contrast(contrast.ReadableTexts, SchemeTest):
    @classmethod
    def print_table(cls):
        contrast.print_table("palette", cls.table)

    def click(self, seen, name):
        control = seen[name][0]
        xdotool.click(self.origin[0] + control.x + control.width // 2,
                      self.origin[1] + control.y + control.height // 2)

    def test_every_text_reads_under_each_palette_at_each_step(self):
        for scheme in (None, *SCHEMES):
            self.use_scheme(scheme)
            palette = contrast.probe_palette(PROBE)
            with Program(TETRAD) as program:
                self.window = self.screen.wait_for_window(program, CAPTION)
                self.manager.wait_until_active(self.window)
                self.origin = self.screen.client_area(self.window)[:2]
                tops = accessibility.top_level_nodes(accessibility.accessible_application(program))
                self.window_node = tops[0]

                seen = self.check_step(scheme or "default", "start", contrast.START, palette)
                if scheme is None:
                    self.assertEqual(seen["Label2"][1].text, contrast.NAVY,
                                     "the default palette keeps the credit line's navy")
                self.click(seen, "step1")
                seen = self.check_step(scheme or "default", "step 1", contrast.AFTER_STEP1, palette)
                self.click(seen, "step2")
                self.check_step(scheme or "default", "step 2", contrast.AFTER_STEP2, palette)


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    PROBE = programs.take_program_argument()
    unittest.main()
