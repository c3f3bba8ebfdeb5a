#!/usr/bin/python3
"""The lesson window's legacy title (WM_NAME), read as an X client reads it:
the bytes decoded by the type the property declares. It is the caption in
every locale a learner's session may have, the C locale and none included.

    run_on_xvfb.py -- legacy_title_test.py PATH/TO/tetrad
"""

import os
import subprocess
import tempfile
import unittest
from unittest import mock

from support import programs
from support.programs import Program
from support.x_server import Screen
from support.lesson import CAPTION

TETRAD = None  # set from the command line

# The locale variables a session may set; each run sets only its own.
LOCALE_VARIABLES = ("LANG", "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES")

# Compound text (ICCCM): ISO 2022, ASCII in the left half and Latin-1 in the
# right half to start. Only the sets X libraries write for Latin and
# Cyrillic text (in a UTF-8 locale the X library takes Cyrillic from JIS X
# 0208) and the UTF-8 segments are known here; anything else fails the test.
COMPOUND_RIGHT_HALVES = {b"\x1b-A": "latin-1", b"\x1b-L": "iso8859-5"}
COMPOUND_LEFT_HALVES = {b"\x1b(B": "ascii", b"\x1b$(B": "jisx0208"}


def decode_compound_text(data):
    text, left, right, i = "", "ascii", "latin-1", 0
    while i < len(data):
        if data.startswith(b"\x1b%G", i):
            end = data.index(b"\x1b%@", i)
            text += data[i + 3:end].decode("utf-8")
            i = end + 3
        elif data[i:i + 3] in COMPOUND_RIGHT_HALVES:
            right = COMPOUND_RIGHT_HALVES[data[i:i + 3]]
            i += 3
        elif data[i:i + 3] in COMPOUND_LEFT_HALVES or data[i:i + 4] in COMPOUND_LEFT_HALVES:
            length = 3 if data[i:i + 3] in COMPOUND_LEFT_HALVES else 4
            left = COMPOUND_LEFT_HALVES[data[i:i + length]]
            i += length
        elif data[i] == 0x1b:
            raise AssertionError(f"compound text with an unknown designation: {data[i:i + 4]!r}")
        elif data[i] >= 0x80:
            text += bytes([data[i]]).decode(right)
            i += 1
        elif left == "jisx0208" and data[i] > 0x20:
            text += (b"\x1b$B" + data[i:i + 2] + b"\x1b(B").decode("iso2022_jp")
            i += 2
        else:
            text += chr(data[i])
            i += 1
    return text


class LegacyTitle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.screen = Screen()
        # The Russian locale, generated for the test as a learner's machine has it.
        cls.locales = tempfile.TemporaryDirectory(dir=os.environ.get("X11_TEST_WORK_DIR"))
        subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                        os.path.join(cls.locales.name, "ru_RU.UTF-8")],
                       check=True, stdin=subprocess.DEVNULL, capture_output=True)
        # Each run's locale goes with the test.
        cls.environment = mock.patch.dict(os.environ)
        cls.environment.start()

    @classmethod
    def tearDownClass(cls):
        cls.environment.stop()
        cls.locales.cleanup()
        cls.screen.close()

    def legacy_title(self, window):
        """WM_NAME decoded by its declared type, and that type's name."""
        prop = window.get_full_property(self.screen.atom("WM_NAME"), 0)
        self.assertIsNotNone(prop, "the window has no WM_NAME")
        self.assertEqual(prop.format, 8, "WM_NAME is no text")
        kind = self.screen.d.get_atom_name(prop.property_type)
        data = prop.value if isinstance(prop.value, bytes) else prop.value.encode("latin-1")
        decoders = {"STRING": lambda b: b.decode("latin-1"),
                    "UTF8_STRING": lambda b: b.decode("utf-8"),
                    "COMPOUND_TEXT": decode_compound_text}
        self.assertIn(kind, decoders, f"WM_NAME has the type {kind}, which no client decodes")
        return decoders[kind](data), kind

    def test_the_legacy_title_is_the_caption_in_every_locale(self):
        for language in ("C", "C.UTF-8", "ru_RU.UTF-8", None):
            with self.subTest(LANG=language):
                for name in LOCALE_VARIABLES:
                    os.environ.pop(name, None)
                os.environ["LOCPATH"] = self.locales.name
                if language is not None:
                    os.environ["LANG"] = language
                with Program(TETRAD) as program:
                    window = self.screen.wait_for_window(program, CAPTION)
                    title, kind = self.legacy_title(window)
                    print(f"  LANG={language}: WM_NAME typed {kind}", flush=True)
                    self.assertEqual(title, CAPTION, f"WM_NAME typed {kind}")
                    # The locale was there: the program complains of none.
                    self.assertNotIn("locale", program.output().lower(), program.describe())


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main()
