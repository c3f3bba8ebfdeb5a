#!/usr/bin/python3
"""Started where no display can be reached, the program says so on one line
of standard error, naming what it tried, and ends with exit code 1: no
abort, no core file, no advice to reinstall.

    no_display_test.py PATH/TO/tetrad
"""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None  # set from the command line

# What a session may hand the program, none of which leads to a display.
ENVIRONMENTS = {
    "DISPLAY names no server": {"DISPLAY": ":1234"},
    "neither DISPLAY nor WAYLAND_DISPLAY": {},
    "a platform that does not exist": {"QT_QPA_PLATFORM": "bogus", "DISPLAY": ":1234"},
    "Wayland without a compositor": {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "nowhere"},
}


def described(name, environment):
    value = environment.get(name)
    return f"{name} unset" if value is None else f'{name}="{value}"'


class NoDisplay(unittest.TestCase):
    def test_each_environment_gives_one_clear_line_and_exit_code_1(self):
        for case, variables in ENVIRONMENTS.items():
            with self.subTest(case), tempfile.TemporaryDirectory() as home:
                os.chmod(home, 0o700)
                environment = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": home}
                environment.update(variables)
                for sanitizer in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
                    if sanitizer in os.environ:
                        environment[sanitizer] = os.environ[sanitizer]
                # A core file, were one written, would land in the working folder.
                done = subprocess.run([PROGRAM], env=environment, cwd=home, timeout=30,
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True)
                if done.returncode < 0:
                    self.fail(f"ended by {signal.Signals(-done.returncode).name}: {done.stderr}")
                self.assertEqual(done.returncode, 1, done.stderr)
                expected = ("tetrad: no display could be opened (tried "
                            + ", ".join(described(name, variables) for name in
                                        ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"))
                            + ")")
                self.assertEqual(done.stderr.splitlines()[-1], expected)
                self.assertNotIn("Reinstalling", done.stderr)
                self.assertEqual(os.listdir(home), [], "nothing left behind")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
