#!/usr/bin/python3
"""With Qt's Russian translation missing (a qt.conf beside the program points
Qt's translations at an empty folder), the program starts all the same: on a
real X server its window appears, and the window manager's close ends it
with exit code 0. Under strace, Qt is seen to look for its translation in
that folder and to find none, there or anywhere else.

    run_on_xvfb.py -- without_translation_test.py PATH/TO/tetrad QT_PLUGINS_FOLDER
"""

import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

from support import waiting
from support.servers import die_with_parent
from support.windows import Screen

CAPTION = "Перевод двоичных чисел в шестнадцатеричные."
PROGRAM = None  # set from the command line
PLUGINS = None  # a qt.conf moves every path it does not name: Qt's plugins stay
# The file lookups Qt makes for a translation and what it opens.
TRACED = "trace=access,faccessat,faccessat2,open,openat,stat,statx,newfstatat"
# One traced call on a path: "PID name(..."PATH"...) = RESULT".
CALL = re.compile(r'^\d+ +(\w+)\((?:AT_FDCWD, )?"([^"]*)".*\) += (-?\d+)(?: (\w+))?')


class Traced:
    """The program started under strace, known by its own process id (a
    window's _NET_WM_PID), its output kept for a failing test's message."""

    def __init__(self, program, trace, environment):
        self._out = tempfile.TemporaryFile()
        self.tracer = subprocess.Popen(
            ["strace", "-f", "-qq", "-e", TRACED, "-o", trace, program], env=environment,
            stdin=subprocess.DEVNULL, stdout=self._out, stderr=subprocess.STDOUT,
            preexec_fn=die_with_parent)
        children = f"/proc/{self.tracer.pid}/task/{self.tracer.pid}/children"

        # strace forks probes of its own too: the program is the child
        # that runs the program's file.
        def child():
            try:
                with open(children, encoding="ascii") as f:
                    pids = [int(pid) for pid in f.read().split()]
            except OSError:
                return None
            for pid in pids:
                try:
                    if os.readlink(f"/proc/{pid}/exe") == program:
                        return pid
                except OSError:
                    continue
            return None
        self.pid = waiting.poll(child, lambda pid: pid or self.tracer.poll() is not None)
        if not self.pid:
            raise AssertionError(f"strace started no program; {self.describe()}")

    def running(self):
        return self.tracer.poll() is None

    def describe(self):
        self._out.seek(0)
        return "strace and the program said:\n" + self._out.read().decode(errors="replace")

    def close(self):
        if self.tracer.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.kill(self.pid, signal.SIGKILL)
            self.tracer.kill()
        self.tracer.wait()
        self._out.close()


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
            # The leak check cannot run under a tracer (ptrace).
            asan = environment.get("ASAN_OPTIONS")
            environment["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"
            trace = os.path.join(folder, "trace")
            screen = Screen()
            self.addCleanup(screen.close)
            running = Traced(program, trace, environment)
            self.addCleanup(running.close)

            window = screen.wait_for_window(running, CAPTION)
            screen.send_delete_window(window)
            try:
                code = running.tracer.wait(timeout=waiting.WAIT)
            except subprocess.TimeoutExpired:
                self.fail(f"still running after the close; {running.describe()}")
            self.assertEqual(code, 0, running.describe())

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
