"""Openbox, the tests' window manager, with the tests' own settings
(openbox-rc.xml): the one way a test or a runner starts it."""

import os
import subprocess
import unittest

from support.processes import die_with_parent
from support.waiting import WAIT, poll
from support.x_server import Screen

# The tests' window manager with the tests' own settings.
OPENBOX = ["openbox", "--sm-disable", "--config-file",
           os.path.join(os.path.dirname(os.path.abspath(__file__)), "openbox-rc.xml")]


def quietly(argv):
    """Starts `argv` with its output dropped, to die with this process."""
    return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)


class WindowManager:
    """Openbox with the tests' own settings, from start until it is managing
    the screen, to its end. `start(argv)` starts its process: by default
    quietly, a runner in its own way (with its own log and environment)."""

    def __init__(self, screen, start=quietly):
        self.screen = screen
        self.start = start
        self.proc = None

    def __enter__(self):
        self.proc = self.start(OPENBOX)
        if not poll(self.screen.window_manager_running, bool) or self.proc.poll() is not None:
            self.__exit__()
            raise RuntimeError("openbox did not start managing the screen")
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def wait_until_active(self, window):
        active = poll(self.screen.active_window, lambda w: w == window.id)
        if active != window.id:
            raise AssertionError(f"the window manager did not activate window {window.id:#x}")


class ManagedScreenTest(unittest.TestCase):
    """Tests that all run under one window manager, as on a desktop: it gives
    each new window the keyboard focus and closes the active one on Alt+F4."""

    @classmethod
    def setUpClass(cls):
        cls.screen = Screen()
        try:
            cls.manager = WindowManager(cls.screen).__enter__()
        except Exception:
            cls.screen.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.manager.__exit__()
        cls.screen.close()

