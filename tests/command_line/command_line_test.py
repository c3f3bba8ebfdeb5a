#!/usr/bin/python3
"""The command line means nothing to the program, Qt's own options included:
started with "-platform bogus -reverse --help" on the offscreen platform, it
runs as without them (were "-platform bogus" read, Qt would stop for want of
that plugin) and ends on SIGTERM with exit code 0.

    command_line_test.py PATH/TO/tetrad
"""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None  # set from the command line


class CommandLine(unittest.TestCase):
    def test_qt_options_are_not_read(self):
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o700)
            environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder)
            running = subprocess.Popen([PROGRAM, "-platform", "bogus", "-reverse", "--help"],
                                       env=environment, stdin=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, text=True)
            try:
                running.wait(timeout=2)
            except subprocess.TimeoutExpired:
                pass
            self.assertIsNone(running.returncode, "the program ended by itself")
            running.send_signal(signal.SIGTERM)
            _, errors = running.communicate(timeout=10)
            self.assertEqual(running.returncode, 0, errors)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
