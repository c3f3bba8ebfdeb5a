"""A settings manager for X clients in a test: xsettingsd publishing the
settings a test gives, as GNOME's and KDE's settings daemons publish theirs
over XSETTINGS."""

import os
import signal
import subprocess
import tempfile

from Xlib import X

from support import waiting
from support.processes import die_with_parent


class SettingsManager:
    """xsettingsd publishing the settings given (XSETTINGS names and their
    values as xsettingsd writes them), from start until it owns the screen's
    XSETTINGS selection, to its end; `publish` changes them."""

    def __init__(self, screen, settings):
        self.screen = screen
        folder = tempfile.mkdtemp(dir=os.environ.get("X11_TEST_WORK_DIR"))
        self.config = os.path.join(folder, "xsettingsd.conf")
        self._write(settings)
        self.proc = subprocess.Popen(["xsettingsd", "-c", self.config], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=die_with_parent)
        selection = screen.atom("_XSETTINGS_S0")
        if not waiting.poll(lambda: screen.d.get_selection_owner(selection), lambda o: o != X.NONE):
            self.close()
            raise RuntimeError("xsettingsd did not take the XSETTINGS selection")

    def _write(self, settings):
        with open(self.config, "w") as f:
            for name, value in settings.items():
                f.write(f"{name} {value}\n")

    def settings(self):
        owner = self.screen.d.get_selection_owner(self.screen.atom("_XSETTINGS_S0"))
        return self.screen._property(owner, "_XSETTINGS_SETTINGS")

    def publish(self, settings):
        before = self.settings()
        self._write(settings)
        self.proc.send_signal(signal.SIGHUP)
        if waiting.poll(self.settings, lambda s: s != before) == before:
            raise RuntimeError(f"xsettingsd did not publish {settings}")

    def close(self):
        self.proc.terminate()
        self.proc.wait()
