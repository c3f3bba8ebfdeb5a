#!/usr/bin/python3
"""The lesson program in an Xfce session on X11: it joins the session
manager (XSMP), and the session's log-out, a request to quit, ends it with
exit code 0, as a close does.

    run_desktop.py xfce -- xfce_session_test.py PATH/TO/tetrad
"""

import os
import signal
import subprocess
import sys
import time
import unittest

from support import programs, waiting
from support.programs import Program
from support.windows import Screen

CAPTION = "Перевод двоичных чисел в шестнадцатеричные."
TETRAD = None  # set from the command line


class XfceSession(unittest.TestCase):
    def setUp(self):
        self.screen = Screen()
        self.addCleanup(self.screen.close)

    def client_id(self, window):
        """The session's name for the program: SM_CLIENT_ID on the window's
        client leader."""
        leader = self.screen._property(window, "WM_CLIENT_LEADER")
        if leader is None or not len(leader):
            return None
        value = self.screen._property(self.screen.d.create_resource_object("window", leader[0]),
                                      "SM_CLIENT_ID")
        return value.decode() if isinstance(value, bytes) else value

    def test_the_sessions_log_out_ends_the_program_with_zero(self):
        self.assertIn("SESSION_MANAGER", os.environ)
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            client = waiting.poll(lambda: self.client_id(window), bool)
            self.assertTrue(client, "the program did not join the session")
            # What the session's log-out menu entry does, without its dialog.
            asked = time.monotonic()
            subprocess.run(["xfce4-session-logout", "--logout", "--fast"], check=True,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=waiting.WAIT)
            code = program.exit_code()
            if code < 0:
                self.fail(f"ended by {signal.Signals(-code).name}")
            self.assertEqual(code, 0, program.describe())
            print(f"  client {client}: ended {time.monotonic() - asked:.2f} s after the request",
                  file=sys.stderr)


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
