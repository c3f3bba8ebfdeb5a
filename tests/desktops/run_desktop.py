#!/usr/bin/python3
"""Runs one command inside a private session of one of Debian's desktops and
ends everything it started.

    run_desktop.py gnome|kwin|xfce [--timeout SECONDS] -- COMMAND [ARG...]

gnome: GNOME Shell headless on Wayland (a 1280x1024 virtual monitor) with its
Xwayland, a private stand-in for the system bus, the overview left.
kwin: KWin headless on Wayland (--virtual) with its Xwayland and Breeze.
Both hand COMMAND the session as the desktop hands it to a program it starts:
WAYLAND_DISPLAY, the session's DISPLAY and XAUTHORITY (and GNOME's
GNOME_SETUP_DISPLAY),
XDG_SESSION_TYPE=wayland, no QT_QPA_PLATFORM.
xfce: Xvfb with xfce4-session (its only client xfwm4) as session
manager; COMMAND gets DISPLAY and SESSION_MANAGER, QT_QPA_PLATFORM unset.

DESKTOP_PID names the compositor (gnome, kwin) or the session manager (xfce)
for a test that ends it under the program. Everything else, and the promise to
end every process started under it whatever happens, is support/servers.py's,
whose runner this one extends.
"""

import os
import re
import shutil
import socket
import subprocess
import sys

from support import processes, servers
from support.servers import accepts

HERE = os.path.dirname(os.path.abspath(__file__))

SOCKET = "wayland-tetrad-desktop"
# GNOME Shell's virtual monitor: 1280x1024 unless DESKTOP_MONITOR names
# another size (WxH): GNOME offers a scale of 200 % only where the monitor
# is at least twice as large as its smallest logical size.
GNOME_MONITOR = tuple(int(n) for n in os.environ.get("DESKTOP_MONITOR", "1280x1024").split("x"))


def make_x_socket_folder():
    """The folder of the X servers' sockets, as a booted system makes it
    (systemd-tmpfiles): GNOME Shell 48 and KWin 6 start no Xwayland without
    it, and in a fresh root only an Xvfb started before would have made it."""
    folder = "/tmp/.X11-unix"
    try:
        os.mkdir(folder)
    except FileExistsError:
        return
    os.chmod(folder, 0o1777)


class DesktopRun(servers.Run):
    desktop = None  # which of them, from the command line

    def prepare_environment(self):
        super().prepare_environment()
        for name in ("QT_QPA_PLATFORM", "LC_ALL"):
            self.env.pop(name, None)
        home = os.path.join(self.work, "home")
        os.mkdir(home, 0o700)
        self.env.update({"HOME": home, "LANG": "C.UTF-8"})
        if self.desktop != "xfce":
            self.env["XDG_SESSION_TYPE"] = "wayland"

    def log_text(self, name):
        path = dict(self.logs)[name]
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")

    def start_display(self):
        # The desktops talk to the session bus from their first moment.
        self.start_session_bus()
        if self.desktop != "xfce":
            make_x_socket_folder()
        return {"gnome": self.start_gnome, "kwin": self.start_kwin,
                "xfce": self.start_xfce}[self.desktop]()

    def start_session_bus(self):
        if "DBUS_SESSION_BUS_ADDRESS" not in self.env:
            super().start_session_bus()

    def wayland_socket_ready(self, proc, name):
        path = os.path.join(self.env["XDG_RUNTIME_DIR"], SOCKET)
        self.wait_until(lambda: accepts(path), proc, f"{name} did not start")
        self.env["WAYLAND_DISPLAY"] = SOCKET

    def start_gnome(self):
        # GNOME Shell needs a system bus; a private one stands in for it.
        # It is a bus like the session's, started in a folder of its own.
        session = self.env.pop("DBUS_SESSION_BUS_ADDRESS")
        self.work, work = os.path.join(self.work, "system"), self.work
        try:
            os.mkdir(self.work, 0o700)
            servers.Run.start_session_bus(self)
        finally:
            self.work = work
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        self.env["DBUS_SESSION_BUS_ADDRESS"] = session
        # On a busy machine the shell now and then hangs while it starts, its
        # Xwayland up or not; it is started afresh then, three times at most.
        # A try leaves behind what a fresh start must not find: its Xwayland
        # (a child of the shell, orphaned when the shell goes), the Xwayland's
        # authority file and the shell's files in the runtime folder. Each try
        # ends everything the one before started and has a runtime folder of
        # its own.
        before = processes.descendants()
        for attempt in range(1, 4):
            if attempt > 1:
                runtime = os.path.join(self.work, f"runtime-{attempt}")
                os.mkdir(runtime, 0o700)
                os.chmod(runtime, 0o700)
                self.env["XDG_RUNTIME_DIR"] = runtime
            shell = self.spawn(f"gnome-shell-{attempt}", [
                "gnome-shell", "--headless", "--wayland",
                "--virtual-monitor", "%dx%d" % GNOME_MONITOR, f"--wayland-display={SOCKET}",
                "--replace"])
            try:
                self.start_gnome_session(shell, f"gnome-shell-{attempt}")
                break
            except RuntimeError as e:
                if attempt == 3:
                    raise
                servers.log(f"{e}; starting GNOME Shell again. Where it waits:\n"
                            + "\n".join(processes.where_it_waits(pid)
                                        for pid in sorted(processes.descendants() - before)))
                servers.end_everything(keep=before)
        self.env["DESKTOP_PID"] = str(shell.pid)
        return f"GNOME Shell on {SOCKET}, Xwayland {self.env['DISPLAY']}"

    def start_gnome_session(self, shell, log):
        """Waits until the shell `shell`, writing to the log `log`, has its
        Xwayland and manages it; sets the session's variables."""
        self.wayland_socket_ready(shell, "gnome-shell")
        self.wait_until(lambda: "Using public X11 display" in self.log_text(log),
                        shell, "gnome-shell started no Xwayland")
        line = [ln for ln in self.log_text(log).splitlines()
                if "Using public X11 display" in ln][0]
        self.env["DISPLAY"] = line.split("display ")[1].split(",")[0].strip()
        # The second name of the same X server, which the session's own X
        # services (GNOME's settings daemon for X clients) are started with.
        managed = re.search(r"using (:\d+) for managed services", line)
        if managed:
            self.env["GNOME_SETUP_DISPLAY"] = managed.group(1)
        runtime = self.env["XDG_RUNTIME_DIR"]
        auth = [n for n in os.listdir(runtime) if n.startswith(".mutter-Xwaylandauth.")]
        if auth:
            self.env["XAUTHORITY"] = os.path.join(runtime, auth[0])
        # Ready once it manages the X screen, and has given Xwayland's screen
        # the virtual monitor's size and published the work area on it: a
        # program started before then places itself on a screen of another
        # size.
        self.wait_for(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                      lambda out: b"window id" in out, "GNOME Shell did not manage the X screen",
                      timeout=60)
        self.wait_for(["xprop", "-root", "_NET_WORKAREA"],
                      lambda out: re.search(rb"= 0, \d+, %d, \d+" % GNOME_MONITOR[0], out),
                      "GNOME Shell published no work area as wide as its monitor", timeout=60)
        # A new session opens in the overview, which covers the windows (they
        # are managed all the same); leaving it is a courtesy the shell, busy
        # with its start, does not always answer in time.
        subprocess.run(["gdbus", "call", "--session", "--timeout", "5", "--dest",
                        "org.gnome.Shell", "--object-path", "/org/gnome/Shell", "--method",
                        "org.freedesktop.DBus.Properties.Set", "org.gnome.Shell",
                        "OverviewActive", "<false>"],
                       env=self.env, stdin=subprocess.DEVNULL, capture_output=True)

    def start_kwin(self):
        # The installed binary carries a file capability that a sandbox may
        # refuse to exec; a plain copy runs anywhere.
        kwin = os.path.join(self.work, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        display_file = os.path.join(self.work, "kwin-display")
        self.env["QT_LOGGING_RULES"] = "kwin_*.debug=false"
        # KWin starts the given program inside its session once Xwayland is
        # up: it reports the session's DISPLAY and XAUTHORITY.
        proc = self.spawn("kwin", [
            kwin, "--virtual", "--width", "1280", "--height", "1024", "--socket", SOCKET,
            "--no-lockscreen", "--xwayland", "--exit-with-session",
            f"sh -c 'echo \"$DISPLAY $XAUTHORITY\" > {display_file}; exec sleep infinity'"])
        del self.env["QT_LOGGING_RULES"]
        self.wayland_socket_ready(proc, "kwin_wayland")
        self.wait_until(lambda: os.path.exists(display_file)
                        and open(display_file).read().endswith("\n"),
                        proc, "KWin started no Xwayland")
        display, _, xauthority = open(display_file).read().strip().partition(" ")
        self.env["DISPLAY"] = display
        if xauthority:
            self.env["XAUTHORITY"] = xauthority
        self.env["DESKTOP_PID"] = str(proc.pid)
        return f"KWin on {SOCKET}, Xwayland {display}"

    def start_xfce(self):
        self.start_x()
        # The session's settings: xfwm4 alone, nothing autostarted, nothing saved.
        channel = os.path.join(self.env["XDG_CONFIG_HOME"], "xfce4", "xfconf",
                               "xfce-perchannel-xml")
        os.makedirs(channel)
        shutil.copy(os.path.join(HERE, "xfce4-session.xml"), channel)
        empty = os.path.join(self.work, "config-dirs")
        os.mkdir(empty)
        self.env["XDG_CONFIG_DIRS"] = empty
        # The private bus starts no services: the settings store comes first.
        self.spawn("xfconfd", ["/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"])
        self.wait_for(["dbus-send", "--session", "--print-reply", "--dest=org.xfce.Xfconf",
                       "/org/xfce/Xfconf", "org.freedesktop.DBus.Peer.Ping"],
                      lambda out: True, "xfconfd did not start")
        manager = self.spawn("xfce4-session", ["xfce4-session"], start_new_session=True)
        ice = f"/tmp/.ICE-unix/{manager.pid}"
        self.wait_until(lambda: accepts(ice), manager, "xfce4-session did not start")
        host = socket.gethostname()
        self.env["SESSION_MANAGER"] = f"local/{host}:@{ice},unix/{host}:{ice}"
        self.wait_for(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                      lambda out: b"window id" in out, "xfwm4 did not start managing the screen",
                      timeout=30)
        self.env["DESKTOP_PID"] = str(manager.pid)
        return f"Xvfb {self.env['DISPLAY']} with xfce4-session"


if __name__ == "__main__":
    DESKTOPS = ("gnome", "kwin", "xfce")
    if len(sys.argv) < 2 or sys.argv[1] not in DESKTOPS:
        sys.exit(f"usage: {sys.argv[0]} {'|'.join(DESKTOPS)} [--timeout SECONDS] -- COMMAND")
    DesktopRun.desktop = sys.argv.pop(1)
    sys.exit(servers.main(DesktopRun))
