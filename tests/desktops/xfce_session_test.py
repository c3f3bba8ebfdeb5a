#!/usr/bin/python3
"""The lesson program in an Xfce session on X11: it joins the session
manager (XSMP), and the session's log-out, a request to quit, ends it with
exit code 0, as a close does. Under strace, no signal reaches the program:
what ends it is the session manager's Die message, read from its ICE
connection after the log-out was asked for, and then the program's own exit.

    run_desktop.py xfce -- xfce_session_test.py PATH/TO/tetrad
"""

import codecs
import glob
import os
import re
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from support import programs, waiting
from support.programs import Traced
from support.x_server import Screen
from support.lesson import CAPTION

TETRAD = None  # set from the command line
# One trace file a thread (-ff), each call with its time (-ttt).
TRACE_OPTIONS = ["-ff", "-ttt", "-e", "trace=connect,read,exit_group"]
# "TIME connect(FD, {... sun_path=@"/tmp/.ICE-unix/PID"}, ...) = 0"
ICE_CONNECT = re.compile(r'^[\d.]+ connect\((\d+), .*sun_path=@?"[^"]*/\.ICE-unix/[^"]*".* = 0$')
# "TIME read(FD, "DATA"..., SIZE) = COUNT"
READ = re.compile(r'^([\d.]+) read\((\d+), "((?:[^"\\]|\\.)*)"')
# An XSMP message read whole: ICE's header, the major opcode that the
# program gave the session protocol (its first and only: 1), then XSMP's
# minor opcode; Die is 9.
SM_DIE = b"\x01\x09"


def lines(trace):
    with open(trace, encoding="utf-8", errors="replace") as f:
        return f.read().splitlines()


def ice_messages(trace):
    """(time, first bytes) of each read from the session manager's ICE
    connection, in one thread's trace."""
    ice, messages = set(), []
    for line in lines(trace):
        if m := ICE_CONNECT.match(line):
            ice.add(m[1])
        elif (m := READ.match(line)) and m[2] in ice:
            messages.append((float(m[1]), codecs.escape_decode(m[3])[0]))
    return messages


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
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        trace = os.path.join(folder.name, "trace")
        with Traced(TETRAD, trace, TRACE_OPTIONS) as program:
            window = self.screen.wait_for_window(program, CAPTION)
            client = waiting.poll(lambda: self.client_id(window), bool)
            self.assertTrue(client, "the program did not join the session")
            # What the session's log-out menu entry does, without its dialog.
            asked, since = time.time(), time.monotonic()
            subprocess.run(["xfce4-session-logout", "--logout", "--fast"], check=True,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=waiting.WAIT)
            code = program.exit_code()
            if code < 0:
                self.fail(f"ended by {signal.Signals(-code).name}")
            self.assertEqual(code, 0, program.describe())
            print(f"  client {client}: ended {time.monotonic() - since:.2f} s after the request",
                  file=sys.stderr)

        threads = glob.glob(f"{trace}.*")
        signals = [line for path in threads for line in lines(path)
                   if line.split(" ", 1)[-1].startswith("--- SIG")]
        self.assertEqual(signals, [], "signals delivered to the program")
        main = f"{trace}.{program.pid}"
        self.assertIn(main, threads)
        died = [t for t, data in ice_messages(main) if t >= asked and data.startswith(SM_DIE)]
        self.assertTrue(died, "no Die from the session manager after the log-out was asked for")
        last = lines(main)[-1]
        self.assertRegex(last, r"^[\d.]+ exit_group\(0\)", "the program's own end")
        self.assertGreater(float(last.split()[0]), died[0], "ended before the Die")


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
