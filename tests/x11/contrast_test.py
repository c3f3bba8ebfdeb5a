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

import collections
import os
import subprocess
import sys
import tempfile
import unittest
from unittest import mock

from Xlib import X

from support import programs, waiting, windows
from support.programs import Program
from support.lesson import CAPTION

TETRAD = None  # set from the command line
PROBE = None

NAVY = (0x00, 0x00, 0x80)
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

# The window's texts, by the control that shows them, and when they show.
START = ("Label1", "Label2", "inDigit", "step1", "step2")
AFTER_STEP1 = START + ("Label4", "Label3", "Label6", "tetr2", "tetr1", "tetr0")
AFTER_STEP2 = AFTER_STEP1 + ("Label5", "Label8", "Label7", "end", "renew")
NAMES = {"Label1": "Исходное двоичное число:", "Label2": "Учебная программа «Тетрады»",
         "Label3": "на тетрады:", "Label4": "Разбиваем двоичное число",
         "Label5": "Заменив терады шестнадцатеричными", "Label6": "_" * 55,
         "Label7": "_" * 55, "Label8": "цифрами, получаем результат:",
         "step1": "Шаг №1", "step2": "Шаг №2", "renew": "Заново"}
BOXES = ("inDigit", "tetr2", "tetr1", "tetr0", "end")

Reading = collections.namedtuple("Reading", "ratio text background")


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def write_scheme(folder, scheme):
    with open(os.path.join(folder, "kdeglobals"), "w") as f:
        for group, (background, foreground) in scheme.items():
            f.write(f"[{group}]\n")
            f.write("BackgroundNormal=%d,%d,%d\n" % background)
            f.write("ForegroundNormal=%d,%d,%d\n\n" % foreground)


class Contrast(windows.ManagedScreenTest):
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
        print("\n  palette, step, text: contrast (text on background)", file=sys.stderr)
        for row in cls.table:
            print("  " + row, file=sys.stderr)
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

    def probe(self):
        out = subprocess.run([PROBE], check=True, capture_output=True, text=True,
                             timeout=waiting.WAIT).stdout
        colours = {}
        for line in out.splitlines():
            group, role, value = line.split()
            colours[(group, role)] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
        return colours

    def screenshot(self):
        x, y, width, height = self.screen.client_area(self.window)
        image = self.screen.root.get_image(x, y, width, height, X.ZPixmap, 0xffffffff)
        return image.data, width

    def read(self, shot, control):
        """The text of one control on the screen: the colour most common in
        its rectangle (inside a box's or button's frame) is what lies behind
        it, the one that stands out most from that is the text."""
        data, stride = shot
        inset = 0 if control.role == "label" else 4
        counts = collections.Counter()
        for row in range(control.y + inset, control.y + control.height - inset):
            start = (row * stride + control.x + inset) * 4
            end = (row * stride + control.x + control.width - inset) * 4
            line = data[start:end]
            for i in range(0, len(line), 4):
                counts[(line[i + 2], line[i + 1], line[i])] += 1
        background = counts.most_common(1)[0][0]
        text = max(counts, key=lambda c: contrast(c, background))
        return Reading(contrast(text, background), text, background)

    def controls_by_name(self, shown_names):
        found = {}
        for c in windows.controls(self.window_node, self.origin):
            if not c.visible:
                continue
            if c.role == "text":
                # Boxes are known by their place in the window's list.
                continue
            for name, caption in NAMES.items():
                if c.name == caption and name not in found:
                    found[name] = c
                    break
        boxes = [c for c in windows.controls(self.window_node, self.origin) if c.role == "text"]
        found.update({name: box for name, box in zip(BOXES, boxes) if box.visible})
        return {name: found[name] for name in shown_names if name in found}

    def check_step(self, scheme, step, shown_names, palette):
        def readings():
            controls = self.controls_by_name(shown_names)
            shot = self.screenshot()
            return {name: (c, self.read(shot, c)) for name, c in controls.items()}
        # Drawn once every enabled text stands out from its background at all
        # (a palette may give disabled text its background's colour).
        seen = waiting.poll(readings, lambda r: len(r) == len(shown_names) and
                            all(reading.ratio > 1.2 for c, reading in r.values() if c.enabled))
        self.assertEqual(sorted(seen), sorted(shown_names), f"{step}: the texts shown")
        for name in shown_names:
            control, reading = seen[name]
            # A box's selected text is drawn in the palette's own selection
            # colours, which the window does not define.
            selected = bool(control.selection) and any(a != b for a, b in control.selection)
            note = ", disabled" if not control.enabled else ", selected" if selected else ""
            self.table.append(f"{scheme or 'default'}, {step}, {name}: {reading.ratio:.2f} "
                              f"({hex_colour(reading.text)} on {hex_colour(reading.background)})"
                              + note)
            with self.subTest(palette=scheme, step=step, text=name):
                if selected:
                    self.assertEqual(
                        (reading.text, reading.background),
                        (palette[("active", "highlighted-text")], palette[("active", "highlight")]),
                        "selected text not in the palette's selection colours")
                elif control.enabled:
                    self.assertGreaterEqual(round(reading.ratio, 2), 4.5, "unreadable")
                else:
                    self.assertEqual(hex_colour(reading.text),
                                     hex_colour(palette[("disabled", "button-text")]),
                                     "a disabled button not in the palette's disabled colour")
        return seen

    def click(self, seen, name):
        control = seen[name][0]
        windows.click(self.origin[0] + control.x + control.width // 2,
                      self.origin[1] + control.y + control.height // 2)

    def test_every_text_reads_under_each_palette_at_each_step(self):
        for scheme in (None, *SCHEMES):
            self.use_scheme(scheme)
            palette = self.probe()
            with Program(TETRAD) as program:
                self.window = self.screen.wait_for_window(program, CAPTION)
                self.manager.wait_until_active(self.window)
                self.origin = self.screen.client_area(self.window)[:2]
                tops = windows.top_level_nodes(windows.accessible_application(program))
                self.window_node = tops[0]

                seen = self.check_step(scheme, "start", START, palette)
                if scheme is None:
                    self.assertEqual(seen["Label2"][1].text, NAVY,
                                     "the default palette keeps the credit line's navy")
                self.click(seen, "step1")
                seen = self.check_step(scheme, "step 1", AFTER_STEP1, palette)
                self.click(seen, "step2")
                self.check_step(scheme, "step 2", AFTER_STEP2, palette)


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    PROBE = programs.take_program_argument()
    unittest.main()
