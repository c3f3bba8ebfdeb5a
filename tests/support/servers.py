"""Runs one command against a private X server and ends everything it started.

    x11/run_on_xvfb.py [--atspi] [--openbox] [--timeout SECONDS] -- COMMAND [ARG...]

Starts Xvfb on a display number held for it alone (XDisplayNumber), without
TCP, a private D-Bus session bus and, with --atspi, the accessibility bus, then runs
COMMAND with DISPLAY, DBUS_SESSION_BUS_ADDRESS and a fresh XDG_RUNTIME_DIR
(mode 0700) set. With --openbox the tests' window manager (openbox-rc.xml)
manages the screen before COMMAND starts; otherwise none runs unless COMMAND
starts one.

Whatever happens — COMMAND ends, fails, hangs past --timeout, or this script
gets SIGTERM/SIGINT/SIGHUP — every process started under it is ended before it
returns: this process is a child subreaper, so even a grandchild whose parent
died is found and killed, by its id. Exits with COMMAND's code, 124 after the
timeout, 2 when the X server or a bus cannot be started.

Debian's /usr/bin/python3 on purpose: the tests it runs need its packages.
"""

import argparse
import errno
import fcntl
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from support.processes import become_subreaper, descendants, die_with_parent
from support.waiting import poll

HERE = os.path.dirname(os.path.abspath(__file__))


# Tests that run side by side share /tmp/.X11-unix and the X lock files. An X
# server that picks its own number (-displayfd) can take one that a server
# still shutting down is giving up: the old one then unlinks the new one's
# socket as it closes its own, and clients find no server, or a dead one,
# behind the name. So each of the tests' X servers gets a number that this
# lock holds from before the server starts until it has been reaped, in a
# range that the desktops' own Xwayland (which count up from :0) never
# reaches.
DISPLAY_LOCKS = "/tmp/.tetrad-x11-displays"
DISPLAY_NUMBERS = range(600, 1000)


class XDisplayNumber:
    """A display number no other test's X server is given while this is
    held: an exclusive lock on a file of DISPLAY_LOCKS, kept by this process
    (and so let go of by the kernel should it die)."""

    def __init__(self, after=None):
        try:
            os.mkdir(DISPLAY_LOCKS, 0o1777)
            os.chmod(DISPLAY_LOCKS, 0o1777)  # whatever the umask
        except FileExistsError:
            pass
        start = DISPLAY_NUMBERS.start if after is None else after + 1
        for number in range(start, DISPLAY_NUMBERS.stop):
            fd = os.open(os.path.join(DISPLAY_LOCKS, str(number)),
                         os.O_RDONLY | os.O_CREAT | os.O_CLOEXEC, 0o666)
            try:
                fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except OSError as e:
                os.close(fd)
                if e.errno in (errno.EWOULDBLOCK, errno.EAGAIN):
                    continue
                raise
            self.number, self._fd = number, fd
            return
        raise RuntimeError(f"no free X display number in {DISPLAY_NUMBERS}")

    def release(self):
        """Lets the number go: only once its server has been reaped."""
        if self._fd is not None:
            os.close(self._fd)
            self._fd = None


def start_xvfb(start, size, timeout=15):
    """Starts Xvfb with a screen of `size` ("WxHxD") on a number held for it;
    `start(argv)` runs the argv, whose '{fd}' names the descriptor on which
    Xvfb says it is ready, and returns (process, line) or raises
    RuntimeError when the server ends first. A number that an X server of
    something else holds (Xvfb then refuses it) is passed over for the next.
    Returns (process, display name, XDisplayNumber)."""
    held = XDisplayNumber()
    while True:
        try:
            proc, _ = start(["Xvfb", f":{held.number}", "-displayfd", "{fd}", "-nolisten", "tcp",
                             "-noreset", "-screen", "0", size])
            return proc, f":{held.number}", held
        except RuntimeError:
            taken = held.number
            held.release()
            if taken + 1 >= DISPLAY_NUMBERS.stop:
                raise
            held = XDisplayNumber(after=taken)


class Interrupted(Exception):
    pass


def log(message):
    print(f"run_on_xvfb: {message}", file=sys.stderr, flush=True)


def reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def end_everything(grace=1.5, keep=frozenset()):
    """SIGTERM to every descendant but those in `keep`, SIGKILL to those still
    there after `grace`."""
    def still_there():
        reap()
        return descendants() - keep

    for sig, wait in ((signal.SIGTERM, grace), (signal.SIGKILL, 2.0)):
        pids = descendants() - keep
        if not pids:
            return
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        if not poll(still_there, lambda left: not left, timeout=wait, interval=0.02):
            return
    left = descendants() - keep
    if left:
        log(f"could not end processes {sorted(left)}")


class Run:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="tetrad-x11-")
        self.logs = []
        self.displays = []  # XDisplayNumber of each X server started
        self.env = dict(os.environ)

    def spawn(self, name, argv, **kwargs):
        path = os.path.join(self.work, f"{name}.log")
        self.logs.append((name, path))
        with open(path, "wb") as out:
            return subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, env=self.env,
                                    preexec_fn=die_with_parent, **kwargs)

    def read_line_from(self, name, argv, timeout):
        """Starts `argv`, which writes one line to the descriptor given by
        '{fd}' in its arguments once it is ready; returns the process and line."""
        reader, writer = os.pipe()
        argv = [a.replace("{fd}", str(writer)) for a in argv]
        try:
            proc = self.spawn(name, argv, pass_fds=(writer,))
        finally:
            os.close(writer)
        line = b""
        with os.fdopen(reader, "rb", buffering=0) as pipe:
            os.set_blocking(pipe.fileno(), False)

            def read_more():
                nonlocal line
                if proc.poll() is not None:
                    raise RuntimeError(f"{name} did not start")
                try:
                    chunk = pipe.read(256)
                except BlockingIOError:
                    chunk = None
                if chunk:
                    line += chunk
                elif chunk == b"":
                    raise RuntimeError(f"{name} closed its address pipe without one")
                return line

            if not poll(read_more, lambda l: l.endswith(b"\n"), timeout=timeout, interval=0.01):
                raise RuntimeError(f"{name} did not start")
        return proc, line.decode().strip()

    def start_x(self):
        _, display, held = start_xvfb(
            lambda argv: self.read_line_from("Xvfb", argv, timeout=15), "1024x768x24")
        self.displays.append(held)
        self.env["DISPLAY"] = display
        return display

    def start_display(self):
        """Starts the display server; returns its name for the log."""
        return self.start_x()

    def start_window_manager(self):
        # Read only here: the runners of other displays need no X library.
        from support.window_manager import WindowManager
        from support.x_server import Screen

        screen = Screen(self.env["DISPLAY"])
        try:
            # Started with the runner's log and environment; ended with
            # everything else.
            WindowManager(screen, start=lambda argv: self.spawn("openbox", argv)).__enter__()
        finally:
            screen.close()

    def wait_until(self, condition, proc, failure, timeout=60, interval=0.05):
        """Waits until condition() holds; fails when `proc`, which is to
        make it hold, ends first or `timeout` passes."""
        if not poll(condition, lambda held: held or proc.poll() is not None,
                    timeout=timeout, interval=interval):
            raise RuntimeError(failure)

    def wait_for(self, argv, accept, failure, timeout=10):
        """Runs the probe `argv` until it succeeds with an output that
        `accept` takes, rather than guessing a delay."""
        def succeeds():
            # A probe of a server that hangs while it starts (GNOME Shell on a
            # busy machine, its Xwayland accepting but never answering) would
            # wait for ever: it is given a few seconds, then tried again.
            try:
                probe = subprocess.run(argv, env=self.env, stdin=subprocess.DEVNULL,
                                       capture_output=True, timeout=5)
            except subprocess.TimeoutExpired:
                return False
            return probe.returncode == 0 and accept(probe.stdout)

        if not poll(succeeds, bool, timeout=timeout, interval=0.05):
            raise RuntimeError(failure)

    def start_session_bus(self):
        bus_dir = os.path.join(self.work, "bus")
        os.mkdir(bus_dir, 0o700)
        _, address = self.read_line_from(
            "dbus-session", ["dbus-daemon", "--nofork", "--nosyslog", "--nopidfile",
                             f"--config-file={HERE}/session-bus.conf",
                             f"--address=unix:dir={bus_dir}", "--print-address={fd}"],
            timeout=10)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_accessibility_bus(self):
        self.spawn("at-spi-bus-launcher",
                   ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        # A program started before the launcher owns its name would find no
        # accessibility bus.
        self.wait_for(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                       "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                      lambda out: True, "the accessibility bus did not start")
        # Qt exposes its widgets to assistive technology only when asked.
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"

    def prepare_environment(self):
        runtime = os.path.join(self.work, "runtime")
        os.mkdir(runtime, 0o700)
        os.chmod(runtime, 0o700)  # whatever the umask
        config = os.path.join(self.work, "config")
        cache = os.path.join(self.work, "cache")
        os.mkdir(config)
        os.mkdir(cache)
        for name in ("WAYLAND_DISPLAY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY",
                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_ACCESSIBILITY", "SESSION_MANAGER",
                     "DESKTOP_SESSION", "XDG_CURRENT_DESKTOP"):
            self.env.pop(name, None)
        self.env.update({
            "XDG_RUNTIME_DIR": runtime,
            # Settings and caches of whatever runs stay inside this run.
            "XDG_CONFIG_HOME": config,
            "XDG_CACHE_HOME": cache,
            "QT_QPA_PLATFORM": "xcb",
            "LC_ALL": "C.UTF-8",
            "X11_TEST_WORK_DIR": self.work,
            # The tests' support package is imported from the source tree.
            "PYTHONDONTWRITEBYTECODE": "1",
        })

    def show_logs(self):
        for name, path in self.logs:
            try:
                with open(path, "rb") as f:
                    text = f.read().decode(errors="replace").strip()
            except OSError:
                continue
            if text and name != "command":
                log(f"--- {name} said:\n{text}")

    def main(self):
        started = time.monotonic()
        try:
            self.prepare_environment()
            try:
                display = self.start_display()
                self.start_session_bus()
                if self.args.atspi:
                    self.start_accessibility_bus()
                if self.args.openbox:
                    self.start_window_manager()
            except (RuntimeError, OSError) as e:
                log(f"{e} (scripts/setup installs what the tests need)")
                self.show_logs()
                return 2
            log(f"display {display} ready after "
                f"{time.monotonic() - started:.2f} s")
            # The command's own output goes straight to ours.
            try:
                command = subprocess.Popen(self.args.command, stdin=subprocess.DEVNULL,
                                           env=self.env, preexec_fn=die_with_parent)
            except OSError as e:
                log(f"cannot run the command: {e}")
                return 127
            try:
                code = command.wait(timeout=self.args.timeout)
            except subprocess.TimeoutExpired:
                log(f"command still running after {self.args.timeout} s: ending it")
                code = 124
            if code != 0:
                self.show_logs()
            return code
        except Interrupted:
            log("interrupted: ending everything")
            return 130
        finally:
            for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
                signal.signal(sig, signal.SIG_IGN)  # the cleanup must run to its end
            end_everything()
            for held in self.displays:
                held.release()
            shutil.rmtree(self.work, ignore_errors=True)
            log(f"finished after {time.monotonic() - started:.2f} s")


def accepts(path):
    """Whether the compositor listens on its socket yet."""
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # A compositor that hangs while it starts leaves its queue full, and a
    # connection would wait for ever.
    probe.settimeout(2)
    try:
        probe.connect(path)
        return True
    except OSError:
        return False
    finally:
        probe.close()


# Weston headless, for the tests of the program on Wayland.
WESTON_SOCKET = "wayland-tetrad-test"


class WestonRun(Run):
    def prepare_environment(self):
        super().prepare_environment()
        self.env["QT_QPA_PLATFORM"] = "wayland"

    def start_display(self):
        weston = self.spawn("weston", [
            "weston", "--backend=headless-backend.so", "--use-pixman", f"--socket={WESTON_SOCKET}",
            "--width=1280", "--height=1024", "--debug", "--no-config", "--idle-time=0"])
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], WESTON_SOCKET)
        self.wait_until(lambda: accepts(path), weston, "weston did not start", timeout=15,
                        interval=0.02)
        self.env["WAYLAND_DISPLAY"] = WESTON_SOCKET
        return WESTON_SOCKET


def on_signal(signum, frame):
    raise Interrupted()


def main(run=Run):
    """Runs the command under `run`, a Run that may start another display."""
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--atspi", action="store_true",
                        help="also start the accessibility bus and turn on Qt's bridge to it")
    parser.add_argument("--openbox", action="store_true",
                        help="also start the tests' window manager")
    parser.add_argument("--timeout", type=float, default=60,
                        help="seconds the command may run (default 60)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.command[:1] == ["--"]:
        args.command = args.command[1:]
    if not args.command:
        parser.error("no command given")
    if not become_subreaper():
        log("cannot become a subreaper; orphaned grandchildren may be missed")
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, on_signal)
    return run(args).main()
