#!/usr/bin/python3
"""Started where no display can be reached, the program says so on one line
of standard error, naming what it tried, and ends with exit code 1: no
abort, no core file, no advice to reinstall. So too where the display goes
away before the window could be shown.

    no_display_test.py PATH/TO/tetrad
"""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

PROGRAM = None  # set from the command line

# What a session may hand the program, none of which leads to a display.
# REFUSING_X names an X server and CLOSING_WAYLAND a compositor that take the
# connection and close it at once: a server that refuses the program, a
# compositor that dies while the program starts.
REFUSING_X = "{refusing X}"
CLOSING_WAYLAND = "{closing compositor}"
WAYLAND_SESSION = {"XDG_SESSION_TYPE": "wayland"}
ENVIRONMENTS = {
    "DISPLAY names no server": {"DISPLAY": ":1234"},
    # Where no runtime folder says where a compositor's socket is, libwayland
    # could only say so itself: the program does not try Wayland there.
    "DISPLAY names no server, no runtime folder": {"DISPLAY": ":1234", "XDG_RUNTIME_DIR": None},
    "neither DISPLAY nor WAYLAND_DISPLAY": {},
    "a platform that does not exist": {"QT_QPA_PLATFORM": "bogus", "DISPLAY": ":1234"},
    "Wayland without a compositor": {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "nowhere"},
    "a Wayland session whose X server is gone": {
        **WAYLAND_SESSION, "WAYLAND_DISPLAY": "nowhere", "DISPLAY": ":1234"},
    "an X server that refuses the connection": {**WAYLAND_SESSION, "DISPLAY": REFUSING_X},
    "a user's platform wins over the X server": {
        **WAYLAND_SESSION, "QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": "nowhere",
        "DISPLAY": REFUSING_X},
}
# Where the display opens and goes away before the window is shown.
GONE_AT_START = {
    "a compositor that dies during start-up": {**WAYLAND_SESSION,
                                               "WAYLAND_DISPLAY": CLOSING_WAYLAND},
}


def described(name, environment):
    value = environment.get(name)
    if name == "QT_QPA_PLATFORM" and value is None and environment.get("DISPLAY"):
        # The program's own choice where the session has an X server: Wayland
        # after it where a compositor could be found.
        chosen = "xcb" if "XDG_RUNTIME_DIR" in environment and \
            environment["XDG_RUNTIME_DIR"] is None else "xcb;wayland"
        return f'platforms "{chosen}" for QT_QPA_PLATFORM unset'
    return f"{name} unset" if value is None else f'{name}="{value}"'


class ClosingServer:
    """Listens on a Unix socket, abstract or not, and closes every
    connection as soon as it is made, or with `silent` holds it open and
    never answers; ends with the `with` block."""

    def __init__(self, address, silent=False):
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.socket.bind(address)
        self.socket.listen(8)
        self.silent = silent
        self.held = []
        self.thread = threading.Thread(target=self.serve, daemon=True)

    def serve(self):
        while True:
            try:
                connection, _ = self.socket.accept()
            except OSError:
                return
            if self.silent:
                self.held.append(connection)
            else:
                connection.close()

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.socket.shutdown(socket.SHUT_RDWR)
        self.socket.close()
        self.thread.join()
        for connection in self.held:
            connection.close()


def refusing_x_server(silent=False):
    """A ClosingServer on the first free X display number from 4200 (the
    abstract socket that libxcb tries first), and its display name."""
    for number in range(4200, 4300):
        try:
            return ClosingServer(f"\0/tmp/.X11-unix/X{number}", silent), f":{number}"
        except OSError:
            continue
    raise RuntimeError("no free X display number")


class NoDisplay(unittest.TestCase):
    def run_program(self, variables, home):
        """The program's standard error, which must be one line; exit code 1."""
        stderr = self.run_failing(variables, home)
        # The whole of standard error is the one line: no warning of Qt's
        # before it, nothing after it.
        lines = stderr.splitlines()
        self.assertEqual(len(lines), 1, f"standard error:\n{stderr}")
        return lines[0]

    def run_failing(self, variables, home):
        """Standard error of the program run with `variables` (None: unset)
        added to a bare environment; it must end with exit code 1."""
        environment = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": home}
        environment.update(variables)
        environment = {name: value for name, value in environment.items() if value is not None}
        for sanitizer in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if sanitizer in os.environ:
                environment[sanitizer] = os.environ[sanitizer]
        # A core file, were one written, would land in the working folder.
        done = subprocess.run([PROGRAM], env=environment, cwd=home, timeout=30,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)
        if done.returncode < 0:
            self.fail(f"ended by {signal.Signals(-done.returncode).name}: {done.stderr}")
        self.assertEqual(done.returncode, 1, done.stderr)
        return done.stderr

    def with_servers(self, variables, test):
        """Runs test(variables) with the stand-in servers the variables name."""
        with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as sockets:
            os.chmod(home, 0o700)
            variables = dict(variables)
            servers = []
            if variables.get("DISPLAY") == REFUSING_X:
                server, variables["DISPLAY"] = refusing_x_server()
                servers.append(server)
            if variables.get("WAYLAND_DISPLAY") == CLOSING_WAYLAND:
                variables["WAYLAND_DISPLAY"] = os.path.join(sockets, "wayland-0")
                servers.append(ClosingServer(variables["WAYLAND_DISPLAY"]))
            for server in servers:
                server.__enter__()
            try:
                test(variables, home)
            finally:
                for server in servers:
                    server.__exit__()
            self.assertEqual(os.listdir(home), [], "nothing left behind")

    def test_each_environment_gives_one_clear_line_and_exit_code_1(self):
        for case, variables in ENVIRONMENTS.items():
            def test(variables, home):
                expected = ("tetrad: no display could be opened (tried "
                            + ", ".join(described(name, variables) for name in
                                        ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"))
                            + ")")
                self.assertEqual(self.run_program(variables, home), expected)
            with self.subTest(case):
                self.with_servers(variables, test)

    def test_qt_says_all_it_said_where_the_user_asked_for_its_own_words(self):
        asked = {"plugins": {"QT_DEBUG_PLUGINS": "1"},
                 "logging rules": {"QT_LOGGING_RULES": "qt.qpa.*=true"}}
        for case, variables in asked.items():
            variables = {**variables, "DISPLAY": ":1234"}

            def test(variables, home):
                lines = self.run_failing(variables, home).splitlines()
                self.assertTrue(any('Could not load the Qt platform plugin "xcb"' in line
                                    for line in lines), "\n".join(lines))
                self.assertEqual(lines[-1], "tetrad: no display could be opened (tried "
                                 'platforms "xcb;wayland" for QT_QPA_PLATFORM unset, '
                                 'WAYLAND_DISPLAY unset, DISPLAY=":1234")')
            with self.subTest(case):
                self.with_servers(variables, test)

    def test_qt_s_words_stay_when_the_program_is_ended_while_the_display_opens(self):
        # An X server that takes the connection and never answers: Qt waits
        # for it until the program is ended; what Qt said up to then is out.
        server, display = refusing_x_server(silent=True)
        with server, tempfile.TemporaryDirectory() as home:
            environment = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": home,
                           "DISPLAY": display, "QT_DEBUG_PLUGINS": "1"}
            for sanitizer in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
                if sanitizer in os.environ:
                    environment[sanitizer] = os.environ[sanitizer]
            program = subprocess.Popen([PROGRAM], env=environment, cwd=home,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.PIPE, text=True)
            try:
                waited = 0.0
                while not server.held and waited < 20:
                    time.sleep(0.1)
                    waited += 0.1
                self.assertTrue(server.held, "the program never reached the X server")
                time.sleep(0.5)
            finally:
                program.send_signal(signal.SIGTERM)
                try:
                    _, stderr = program.communicate(timeout=30)
                except subprocess.TimeoutExpired:
                    program.kill()
                    raise
            self.assertIn("libqxcb.so", stderr, "Qt's lines on loading the X platform")

    def test_a_display_lost_before_the_window_shows_gives_one_line_and_exit_code_1(self):
        for case, variables in GONE_AT_START.items():
            def test(variables, home):
                expected = ("tetrad: the display went away before the window was shown ("
                            + ", ".join(described(name, variables) for name in
                                        ("WAYLAND_DISPLAY", "DISPLAY")) + ")")
                self.assertEqual(self.run_program(variables, home), expected)
            with self.subTest(case):
                self.with_servers(variables, test)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
