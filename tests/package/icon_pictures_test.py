#!/usr/bin/python3
"""The package's 16 and 32 pixel icons, as the build made them from the
window's XPM pictures, are those pictures pixel for pixel: each PNG and each
XPM decoded by PIL, not by the Qt code that converted them. (The larger
icons are the 32 pixel one scaled, which scripts/check-icon-scaling holds.)

    icon_pictures_test.py BUILT_ICONS_FOLDER
"""

import os
import sys
import unittest

from PIL import Image

from support import icons

BUILT = None  # set from the command line: the folder with 16x16/tetrad.png...


class IconPictures(unittest.TestCase):
    def test_the_small_icons_are_the_pictures_pixel_for_pixel(self):
        for size in icons.SIZES:
            with self.subTest(size=size):
                png = os.path.join(BUILT, f"{size}x{size}", "tetrad.png")
                with Image.open(png) as image:
                    self.assertEqual(image.format, "PNG", png)
                    shown = icons.pixels(image)
                self.assertIsNone(icons.differences(shown, icons.picture(size)), png)


if __name__ == "__main__":
    BUILT = sys.argv.pop(1)
    unittest.main(verbosity=2)
