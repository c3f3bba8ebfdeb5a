#!/usr/bin/python3
"""The command line means nothing to the program, Qt's own options included:
started with "-platform bogus --help" on the offscreen platform, it starts
as without them (were "-platform bogus" read, Qt would stop for want of
that plugin before the program listens for SIGTERM) and ends on SIGTERM
with exit code 0. Qt's other options (-reverse, -style...) go the same way
as -platform, which is the one whose reading would show.

    command_line_test.py PATH/TO/tetrad
"""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

from support.waiting import poll

PROGRAM = None  # set from the command line


def listens_for_sigterm(pid):
    """Whether the process catches or blocks SIGTERM, from /proc; False once
    it is gone."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            masks = dict(line.split(":", 1) for line in status if line.startswith("Sig"))
    except OSError:
        return False
    bit = 1 << (signal.SIGTERM - 1)
    return bool((int(masks["SigCgt"], 16) | int(masks["SigBlk"], 16)) & bit)


class CommandLine(unittest.TestCase):
    def test_qt_options_are_not_read(self):
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o700)
            environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=folder)
            running = subprocess.Popen([PROGRAM, "-platform", "bogus", "--help"],
                                       env=environment, stdin=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, text=True)
            try:
                poll(lambda: listens_for_sigterm(running.pid),
                     lambda listens: listens or running.poll() is not None, timeout=20,
                     interval=0.05)
                self.assertIsNone(running.poll(), "the program ended by itself")
                self.assertTrue(listens_for_sigterm(running.pid),
                                "the program did not start within 20 seconds")
                running.send_signal(signal.SIGTERM)
                _, errors = running.communicate(timeout=10)
                self.assertEqual(running.returncode, 0, errors)
            finally:
                if running.poll() is None:
                    running.kill()
                    running.communicate()


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
