#!/usr/bin/python3
"""With Qt's Russian translation missing (a qt.conf beside the program points
Qt's translations at an empty folder), the program starts all the same: on a
real X server its window appears, and the window manager's close ends it
with exit code 0. Under strace, Qt is seen to look for its translation in
that folder and to find none, there or anywhere else.

    run_on_xvfb.py -- without_translation_test.py PATH/TO/tetrad QT_PLUGINS_FOLDER
"""

import os
import re
import shutil
import sys
import tempfile
import unittest

from support.programs import Traced
from support.x_server import Screen
from support.lesson import CAPTION

PROGRAM = None  # set from the command line
PLUGINS = None  # a qt.conf moves every path it does not name: Qt's plugins stay
# The file lookups Qt makes for a translation and what it opens.
TRACED = "trace=access,faccessat,faccessat2,open,openat,stat,statx,newfstatat"
# One traced call on a path: "PID name(..."PATH"...) = RESULT".
CALL = re.compile(r'^\d+ +(\w+)\((?:AT_FDCWD, )?"([^"]*)".*\) += (-?\d+)(?: (\w+))?')


def lookups(trace):
    """(call, path, found) for each traced call on a path."""
    with open(trace, encoding="utf-8", errors="replace") as f:
        return [(m[1], m[2], int(m[3]) >= 0) for m in map(CALL.match, f) if m]


class WithoutTranslation(unittest.TestCase):
    def test_starts_and_ends_cleanly_having_looked_for_the_translation_in_vain(self):
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o700)
            empty = os.path.join(folder, "no-translations")
            os.mkdir(empty)
            program = os.path.join(folder, "tetrad")
            shutil.copy2(PROGRAM, program)
            with open(os.path.join(folder, "qt.conf"), "w", encoding="utf-8") as conf:
                conf.write(f"[Paths]\nPlugins={PLUGINS}\nTranslations={empty}\n")
            environment = dict(os.environ, XDG_RUNTIME_DIR=folder)
            environment.pop("QT_QPA_PLATFORM", None)
            trace = os.path.join(folder, "trace")
            screen = Screen()
            self.addCleanup(screen.close)
            with Traced(program, trace, ["-e", TRACED], environment) as running:
                window = screen.wait_for_window(running, CAPTION)
                screen.send_delete_window(window)
                self.assertEqual(running.exit_code(), 0, running.describe())

            calls = lookups(trace)
            asked = [path for _, path, _ in calls if os.path.dirname(path) == empty]
            self.assertIn(os.path.join(empty, "qtbase_ru.qm"), asked,
                          "Qt never looked for its Russian translation there")
            found = [(call, path) for call, path, ok in calls
                     if ok and (path.endswith(".qm") or os.path.dirname(path) == empty)]
            self.assertEqual(found, [], "a translation was found")
            print(f"  looked for in vain: {asked}", file=sys.stderr)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    PLUGINS = sys.argv.pop(1)
    unittest.main(verbosity=2)
