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
whatever happens, is support/servers.py's Run, which WestonRun there extends.
"""

import sys

from support import servers

if __name__ == "__main__":
    sys.exit(servers.main(servers.WestonRun))
