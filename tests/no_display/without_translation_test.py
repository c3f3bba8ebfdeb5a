#!/usr/bin/python3
"""With Qt's Russian translation missing (a qt.conf beside the program points
Qt's translations at an empty folder), the program starts all the same, with
Qt's English words, and ends on SIGTERM with exit code 0.

    without_translation_test.py PATH/TO/tetrad QT_PLUGINS_FOLDER
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None  # set from the command line
PLUGINS = None  # a qt.conf moves every path it does not name: Qt's plugins stay


class WithoutTranslation(unittest.TestCase):
    def test_starts_and_ends_cleanly(self):
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o700)
            empty = os.path.join(folder, "no-translations")
            os.mkdir(empty)
            program = os.path.join(folder, "tetrad")
            shutil.copy2(PROGRAM, program)
            with open(os.path.join(folder, "qt.conf"), "w", encoding="utf-8") as conf:
                conf.write(f"[Paths]\nPlugins={PLUGINS}\nTranslations={empty}\n")
            environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder)
            running = subprocess.Popen([program], env=environment, stdin=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, text=True)
            time.sleep(2)
            self.assertIsNone(running.poll(), "the program ended by itself")
            running.send_signal(signal.SIGTERM)
            _, errors = running.communicate(timeout=10)
            self.assertEqual(running.returncode, 0, errors)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    PLUGINS = sys.argv.pop(1)
    unittest.main(verbosity=2)
