#!/usr/bin/python3
"""The lesson program on a real X server in a session whose language reads
right to left (Hebrew, he_IL.UTF-8, generated for the test with localedef):
its labels draw their captions in right-to-left order, so the trailing colon
of «Исходное двоичное число:» stands at the caption's left end; in a
left-to-right session it stands at the right end. The window keeps its place
and size, the buttons their centred captions.

    run_on_xvfb.py -- right_to_left_test.py PATH/TO/tetrad
"""

import os
import subprocess
import tempfile
import unittest

from PIL import Image

from support import lesson, programs, waiting
from support.programs import Program
from support.x_server import Screen
from support.lesson import CAPTION
from Xlib import X

TETRAD = None  # set from the command line


def crop_box(x, y, width, height):
    """A rectangle of the client area as a picture's crop box: left, top,
    right, bottom, the last two past the end."""
    return (x, y, x + width, y + height)


# Label1's caption from its place, wide enough for the caption in any of the
# fonts that may stand in for the form's.
LABEL1 = crop_box(*lesson.PLACES["Label1"], 292, 24)
# «Шаг №1», whose caption is centred in both directions.
STEP1 = crop_box(*lesson.area("step1"))


def ink_runs(image, box):
    """How many runs of dark pixels go down the leftmost column of `box`
    that holds any; None where there is none."""
    left, top, right, bottom = box
    dark = lambda x, y: sum(image.getpixel((x, y))) < 3 * 128
    columns = [x for x in range(left, right) if any(dark(x, y) for y in range(top, bottom))]
    if not columns:
        return None
    runs, inside = 0, False
    for y in range(top, bottom):
        if dark(columns[0], y) and not inside:
            runs += 1
        inside = dark(columns[0], y)
    return runs


class RightToLeftSession(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.TemporaryDirectory(dir=os.environ.get("X11_TEST_WORK_DIR"))
        subprocess.run(["localedef", "-i", "he_IL", "-f", "UTF-8",
                        os.path.join(cls.locales.name, "he_IL.UTF-8")],
                       check=True, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=120)
        cls.screen = Screen()

    @classmethod
    def tearDownClass(cls):
        cls.screen.close()
        cls.locales.cleanup()

    def window_image(self, language):
        """The program's client area as drawn in a session of `language`."""
        saved = dict(os.environ)
        os.environ.pop("LC_ALL", None)
        os.environ.update({"LANG": language, "LOCPATH": self.locales.name})
        try:
            program = Program(TETRAD)
        finally:
            os.environ.clear()
            os.environ.update(saved)
        with program:
            window = self.screen.wait_for_window(program, CAPTION)
            # Unframed, the client area is the whole outer area the form defines.
            self.assertEqual(self.screen.client_area(window), lesson.OUTER_AREA)
            size = lesson.OUTER_AREA[2:]

            def drawn():
                raw = window.get_image(0, 0, *size, X.ZPixmap, 0xFFFFFFFF)
                return Image.frombytes("RGB", size, raw.data, "raw", "BGRX")
            # Drawn once the caption is there and two looks in a row agree.
            last = [None]

            def settled(image):
                same = last[0] is not None and image.tobytes() == last[0].tobytes()
                last[0] = image
                return same and ink_runs(image, LABEL1) is not None
            image = waiting.poll(drawn, settled, interval=0.2)
            self.assertNotIn("locale", program.output().lower(), program.describe())
            return image

    def test_captions_read_right_to_left_in_a_hebrew_session(self):
        ltr = self.window_image("C.UTF-8")
        rtl = self.window_image("he_IL.UTF-8")
        # Left to right the caption begins with the stem of «И»; right to
        # left with the colon's two dots.
        self.assertEqual(ink_runs(ltr, LABEL1), 1, "left to right: a letter first")
        self.assertEqual(ink_runs(rtl, LABEL1), 2, "right to left: the colon first")
        self.assertEqual(ltr.crop(STEP1).tobytes(), rtl.crop(STEP1).tobytes(),
                         "a button's caption stays centred")


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
