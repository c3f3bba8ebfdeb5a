#!/usr/bin/python3
"""Runs one command against a private Wayland compositor and ends everything
it started.

    run_on_weston.py [--timeout SECONDS] -- COMMAND [ARG...]

Starts Weston's headless back end with its software renderer (pixman; without
it nothing is drawn) on a 1280x1024 output, with --debug so that
weston-screenshooter may take shots, then runs COMMAND with WAYLAND_DISPLAY,
QT_QPA_PLATFORM=wayland, a private session bus and a fresh XDG_RUNTIME_DIR
(mode 0700, where the compositor's socket lies) set, and no DISPLAY: no X
server can stand in for the compositor. The headless back end has no seat, so
nothing can type or click.

Everything else, and the promise to end every process started under it
whatever happens, is run_on_xvfb.py's, whose runner this one extends.
"""

import os
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "x11"))

import run_on_xvfb  # noqa: E402

SOCKET = "wayland-tetrad-test"


class WestonRun(run_on_xvfb.Run):
    def prepare_environment(self):
        super().prepare_environment()
        self.env["QT_QPA_PLATFORM"] = "wayland"

    def start_display(self):
        weston = self.spawn("weston", [
            "weston", "--backend=headless-backend.so", "--use-pixman", f"--socket={SOCKET}",
            "--width=1280", "--height=1024", "--debug", "--no-config", "--idle-time=0"])
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], SOCKET)
        deadline = time.monotonic() + 15
        while not self.accepts(path):
            if time.monotonic() > deadline or weston.poll() is not None:
                raise RuntimeError("weston did not start")
            time.sleep(0.02)
        self.env["WAYLAND_DISPLAY"] = SOCKET
        return SOCKET

    @staticmethod
    def accepts(path):
        """Whether the compositor listens on its socket yet."""
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(path)
            return True
        except OSError:
            return False
        finally:
            probe.close()


if __name__ == "__main__":
    sys.exit(run_on_xvfb.main(WestonRun))
