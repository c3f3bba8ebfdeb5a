"""The program under test: taking it from the command line, running it with
its output kept for a failing test's message, and the helper tools a test runs.
"""

import contextlib
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from support.processes import die_with_parent, where_it_waits
from support.waiting import WAIT, poll


def take_program_argument():
    """Removes the program under test, the first argument, from the command
    line that unittest reads, and returns it."""
    if len(sys.argv) < 2 or not os.access(sys.argv[1], os.X_OK):
        sys.exit(f"usage: {sys.argv[0]} PROGRAM [unittest arguments]")
    return sys.argv.pop(1)


class Program:
    """One run of a program under test; its output goes to a file, shown when
    a test fails. Ended and reaped when the `with` block is left."""

    def __init__(self, path):
        self.path = path
        work = os.environ.get("X11_TEST_WORK_DIR") or tempfile.gettempdir()
        self._out = tempfile.NamedTemporaryFile(dir=work, prefix="program-", suffix=".log")
        self.proc = subprocess.Popen([path], stdin=subprocess.DEVNULL, stdout=self._out,
                                     stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        self.pid = self.proc.pid

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self._out.close()

    def output(self):
        self._out.flush()
        with open(self._out.name, "rb") as f:
            return f.read().decode(errors="replace")

    def running(self):
        return self.proc.poll() is None

    def exit_code(self, timeout=WAIT):
        """The exit code; a death by signal is -N. Fails the test if the
        program is still running after `timeout` seconds."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"{os.path.basename(self.path)} still running after "
                                 f"{timeout} s; its output:\n{self.output()}\n"
                                 f"{self.where_it_waits()}") from None

    def describe(self):
        return f"{os.path.basename(self.path)} said:\n{self.output()}"

    def where_it_waits(self):
        """For a program that did not do in time what it should have: where
        each of its threads waits, or how it ended."""
        if not self.running():
            return f"{os.path.basename(self.path)} ended with {self.proc.returncode}"
        return f"{os.path.basename(self.path)}: {where_it_waits(self.pid)}"


class Traced(Program):
    """One run of a program under strace (`options`, the trace written to
    `trace`), known by the program's own process id, as a window's
    _NET_WM_PID names it; strace's exit code is the program's. The leak
    check of a sanitizer build is off: it cannot run under a tracer."""

    def __init__(self, path, trace, options, environment=None):
        self.path = path
        environment = dict(os.environ if environment is None else environment)
        asan = environment.get("ASAN_OPTIONS")
        environment["ASAN_OPTIONS"] = (asan + ":" if asan else "") + "detect_leaks=0"
        work = os.environ.get("X11_TEST_WORK_DIR") or tempfile.gettempdir()
        self._out = tempfile.NamedTemporaryFile(dir=work, prefix="program-", suffix=".log")
        self.proc = subprocess.Popen(["strace", "-f", "-qq", *options, "-o", trace, path],
                                     env=environment, stdin=subprocess.DEVNULL, stdout=self._out,
                                     stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        children = f"/proc/{self.proc.pid}/task/{self.proc.pid}/children"
        real = os.path.realpath(path)

        # strace forks probes of its own too: the program is the child that
        # runs the program's file.
        def program():
            try:
                with open(children, encoding="ascii") as f:
                    pids = [int(pid) for pid in f.read().split()]
            except OSError:
                return None
            for pid in pids:
                with contextlib.suppress(OSError):
                    if os.readlink(f"/proc/{pid}/exe") == real:
                        return pid
            return None

        self.pid = poll(program, lambda pid: pid or self.proc.poll() is not None)
        if not self.pid:
            said = self.describe()
            self.__exit__()
            raise AssertionError(f"strace did not start {path}; {said}")

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.kill(self.pid, signal.SIGKILL)
        super().__exit__(*exc)


@contextlib.contextmanager
def copy_named(path, name):
    """A copy of the program at `path` under the file name `name`, in a
    folder of its own that goes afterwards: the title comes from the name."""
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, name)
        shutil.copy2(path, copy)
        yield copy


def bus_name_owned(name):
    """Whether `name` has an owner on the session bus."""
    reply = subprocess.run(
        ["gdbus", "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.DBus",
         "--object-path", "/org/freedesktop/DBus", "--method",
         "org.freedesktop.DBus.NameHasOwner", name],
        stdin=subprocess.DEVNULL, capture_output=True, text=True)
    return "true" in reply.stdout


def command(*argv):
    """Runs a helper tool; a failure or hang of the tool fails the test."""
    subprocess.run([str(a) for a in argv], check=True, stdin=subprocess.DEVNULL, timeout=WAIT)
