#!/usr/bin/python3
"""The lesson program in GNOME's session under the user's own GNOME
settings: the legacy applications' dark theme (gtk-theme 'Adwaita-dark'),
the dark style (color-scheme 'prefer-dark') and high contrast (the
accessibility setting). The session runs as GNOME runs it: the settings in
the user's dconf database, GNOME's settings daemon for X clients publishing
them to the session's Xwayland, the desktop portal with GNOME's and GTK's
back ends. Under each, the window takes the colours Qt gives in that session
(the palette probe, run there), which the session's dark theme must make
dark; where the desktop gives Qt nothing but its default palette, the
default light look is kept, the credit line in its defined navy. Where Qt
reads the settings portal's colour scheme (Qt 6.5 and later: Debian 13),
the dark style, which leaves the GTK theme light, gives the window the dark
theme's colours, at start and when it is switched while the window is open. At each
step of the lesson every text reads at 4.5:1 or more, a disabled button
shows the palette's disabled text colour and the selected number the
palette's selection colours.

    run_desktop.py gnome -- gnome_styles_test.py PATH/TO/tetrad PATH/TO/palette_probe
"""

import os
import subprocess
import sys
import unittest

from Xlib import X

from support import accessibility, contrast, programs, waiting, x_server
from support.lesson import CAPTION
from support.programs import Program
from support.processes import die_with_parent

TETRAD = None  # set from the command line
PROBE = None

# Each style, as the user sets it in GNOME's Settings (Appearance, Dark),
# in Tweaks (the legacy applications' theme) or in Accessibility (High
# Contrast): the key and the value, and the theme name GNOME's settings
# daemon then publishes to X clients.
STYLES = {
    "Adwaita-dark": ("org.gnome.desktop.interface", "gtk-theme", "Adwaita-dark", "Adwaita-dark"),
    "prefer-dark": ("org.gnome.desktop.interface", "color-scheme", "prefer-dark", "Adwaita"),
    "high contrast": ("org.gnome.desktop.a11y.interface", "high-contrast", "true", "HighContrast"),
}
# The style the session's dark theme must turn dark: what the recommended
# platform theme is for.
MUST_BE_DARK = "Adwaita-dark"

# Whether Qt reads the portal's colour scheme: from Qt 6.5 on.
QT_READS_COLOUR_SCHEME = tuple(int(n) for n in subprocess.run(
    ["qtpaths6", "--qt-version"], check=True, capture_output=True, text=True,
    timeout=waiting.WAIT).stdout.split(".")[:2]) >= (6, 5)

# What a GNOME session tells the programs it starts of itself.
SESSION = {"XDG_CURRENT_DESKTOP": "GNOME", "XDG_SESSION_DESKTOP": "gnome",
           "DESKTOP_SESSION": "gnome"}


def gsettings(*args):
    return programs.command("gsettings", *args)


def portal_color_scheme():
    """What the desktop portal tells programs of the colour scheme
    (org.freedesktop.appearance color-scheme: 0 none, 1 dark, 2 light)."""
    reply = subprocess.run(
        ["gdbus", "call", "--session", "--timeout", "5", "--dest",
         "org.freedesktop.portal.Desktop", "--object-path", "/org/freedesktop/portal/desktop",
         "--method", "org.freedesktop.portal.Settings.Read", "org.freedesktop.appearance",
         "color-scheme"], stdin=subprocess.DEVNULL, capture_output=True, text=True)
    digits = "".join(c for c in reply.stdout.split("uint32")[-1] if c.isdigit())
    return int(digits) if reply.returncode == 0 and digits else None


def shell_property(method, *value):
    reply = subprocess.run(
        ["gdbus", "call", "--session", "--timeout", "5", "--dest", "org.gnome.Shell",
         "--object-path", "/org/gnome/Shell", "--method",
         f"org.freedesktop.DBus.Properties.{method}", "org.gnome.Shell", "OverviewActive",
         *value], stdin=subprocess.DEVNULL, capture_output=True, text=True)
    return reply.stdout.strip()


def leave_overview():
    """Leaves the overview, where a new window is not given the focus; the
    shell, busy with its start, may have let the session's first request
    go unanswered."""
    def left():
        shell_property("Set", "<false>")
        return shell_property("Get")
    return waiting.poll(left, lambda reply: reply == "(<false>,)", interval=0.5)


def published_theme(screen):
    """Net/ThemeName as the owner of the XSETTINGS selection publishes it;
    None while nobody owns it."""
    d = screen.d
    owner = d.get_selection_owner(screen.atom(f"_XSETTINGS_S{d.get_default_screen()}"))
    if not owner or owner == X.NONE:
        return None
    value = screen._property(owner, "_XSETTINGS_SETTINGS")
    if value is None:
        return None
    data = bytes(value)
    order = "little" if data[0] == 0 else "big"
    count, at = int.from_bytes(data[8:12], order), 12
    for _ in range(count):
        kind, length = data[at], int.from_bytes(data[at + 2:at + 4], order)
        name = data[at + 4:at + 4 + length].decode()
        at += 4 + (length + 3) // 4 * 4 + 4  # the name, then its serial
        if kind == 1:  # a string
            size = int.from_bytes(data[at:at + 4], order)
            if name == "Net/ThemeName":
                return data[at + 4:at + 4 + size].decode()
            at += 4 + (size + 3) // 4 * 4
        else:  # an integer, or a colour
            at += 4 if kind == 0 else 8
    return None


def shown(palette):
    """The palette's window, text and base colours, for the log."""
    return " ".join(contrast.hex_colour(palette[("active", role)])
                    for role in ("window", "window-text", "base"))


def darkness(palette):
    """Whether the palette draws light text on a dark window."""
    return (contrast.luminance(palette[("active", "window")])
            < contrast.luminance(palette[("active", "window-text")]))


class GnomeStyles(contrast.ReadableTexts, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.table, cls.themes = [], []
        cls.dark_palette = None  # the dark theme's, once read
        work = os.environ["X11_TEST_WORK_DIR"]
        # Qt's own palette, outside any desktop: what "nothing given" means.
        outside = {k: v for k, v in os.environ.items()
                   if k not in (*SESSION, "QT_QPA_PLATFORMTHEME")}
        cls.default_palette = contrast.probe_palette(PROBE, dict(outside, QT_QPA_PLATFORM="xcb"))
        os.environ.update(SESSION)
        os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        # This bus starts no services of its own: what a session's bus would
        # start on demand is started here, in the order the session needs it.
        cls.logs = open(os.path.join(work, "session-services.log"), "wb")
        cls.services = []
        for name, argv in (
                ("org.a11y.Bus", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"]),
                ("ca.desrt.dconf", ["/usr/libexec/dconf-service"]),
                # As the session's unit for X clients starts it once Xwayland is up.
                ("org.gnome.SettingsDaemon.XSettings", ["/usr/libexec/gsd-xsettings"]),
                ("org.freedesktop.impl.portal.desktop.gnome",
                 ["/usr/libexec/xdg-desktop-portal-gnome"]),
                ("org.freedesktop.impl.portal.desktop.gtk",
                 ["/usr/libexec/xdg-desktop-portal-gtk"]),
                ("org.freedesktop.portal.Desktop", ["/usr/libexec/xdg-desktop-portal"])):
            cls.services.append(subprocess.Popen(
                argv, stdin=subprocess.DEVNULL, stdout=cls.logs, stderr=subprocess.STDOUT,
                preexec_fn=die_with_parent))
            if not waiting.poll(lambda: programs.bus_name_owned(name), bool, interval=0.1):
                raise RuntimeError(f"{argv[0]} did not take {name} on the session bus")
        cls.screen = x_server.Screen()
        if leave_overview() != "(<false>,)":
            raise RuntimeError("GNOME Shell did not leave its overview")

    @classmethod
    def tearDownClass(cls):
        cls.screen.close()
        for service in reversed(cls.services):
            service.terminate()
            try:
                service.wait(timeout=waiting.WAIT)
            except subprocess.TimeoutExpired:
                service.kill()
                service.wait()
        cls.logs.close()
        print("\n  style: theme published to X clients, portal's colour scheme; window, "
              "text and base as Qt gives them (the platform theme Qt takes on GNOME; "
              "the portal's theme)", file=sys.stderr)
        for row in cls.themes:
            print("  " + row, file=sys.stderr)
        contrast.print_table("style", cls.table)

    def use_style(self, style):
        """The user's settings with this one style set (none: GNOME's
        defaults), once the session has taken it."""
        for schema, key, _, _ in STYLES.values():
            gsettings("reset", schema, key)
        theme = "Adwaita"
        if style is not None:
            schema, key, value, theme = STYLES[style]
            gsettings("set", schema, key, value)
        dark = 1 if style == "prefer-dark" else 0
        taken = waiting.poll(lambda: (published_theme(self.screen), portal_color_scheme()),
                             lambda seen: seen == (theme, dark))
        self.assertEqual(taken, (theme, dark),
                         f"{style}: the theme published to X clients and the portal's colour "
                         "scheme")
        return taken

    def screenshot(self):
        width, height = self.screen.client_area(self.window)[2:]
        # Xwayland draws each window into its own picture, the root none.
        image = self.window.get_image(0, 0, width, height, X.ZPixmap, 0xffffffff)
        return image.data, width

    def test_the_window_takes_the_sessions_colours_and_every_text_reads(self):
        self.assertNotIn("QT_QPA_PLATFORMTHEME", os.environ)
        for style in STYLES:
            with self.subTest(style=style):
                self.check_style(style)

    def check_style(self, style):
        theme, scheme = self.use_style(style)
        # The program takes the session's X server by itself; the probe is told to.
        session = dict(os.environ, QT_QPA_PLATFORM="xcb")
        palette = contrast.probe_palette(PROBE, session)
        portal = contrast.probe_palette(PROBE,
                                        dict(session, QT_QPA_PLATFORMTHEME="xdgdesktopportal"))
        nothing_given = palette == self.default_palette
        self.themes.append(f"{style}: {theme}, {scheme}; {shown(palette)}"
                           + (" (Qt's default)" if nothing_given else "")
                           + f"; {shown(portal)}")
        if style == MUST_BE_DARK:
            self.assertTrue(darkness(palette), f"{style}: Qt gives no dark palette; "
                            "is Qt's GTK platform theme (qt6-gtk-platformtheme) installed?")
            type(self).dark_palette = palette
        if style == "prefer-dark" and QT_READS_COLOUR_SCHEME:
            # GNOME's dark style, as its own dark programs take it.
            self.assertIsNotNone(self.dark_palette, "the dark theme's colours were not read")
            palette, nothing_given = self.dark_palette, False

        with Program(TETRAD) as program:
            self.open_window(program, style)
            seen = self.check_step(style, "start", contrast.START, palette)
            self.assertEqual(contrast.hex_colour(contrast.most_common_colour(self.screenshot())),
                             contrast.hex_colour(palette[("active", "button")]),
                             f"{style}: the window's colour is not the session's")
            if nothing_given:
                self.assertEqual(contrast.hex_colour(seen["Label2"][1].text),
                                 contrast.hex_colour(contrast.NAVY),
                                 f"{style}: the default light look keeps the credit line's navy")
            accessibility.press_button(self.window_node, contrast.NAMES["step1"])
            self.check_step(style, "step 1", contrast.AFTER_STEP1, palette)
            accessibility.press_button(self.window_node, contrast.NAMES["step2"])
            self.check_step(style, "step 2", contrast.AFTER_STEP2, palette)

    def test_the_dark_style_switched_while_the_window_is_open(self):
        if not QT_READS_COLOUR_SCHEME:
            self.skipTest("this Qt reads no colour scheme from the desktop")
        self.use_style("Adwaita-dark")
        session = dict(os.environ, QT_QPA_PLATFORM="xcb")
        dark = contrast.probe_palette(PROBE, session)
        self.use_style(None)
        light = contrast.probe_palette(PROBE, session)
        with Program(TETRAD) as program:
            self.open_window(program, "default")
            self.check_step("default", "start", contrast.START, light)
            accessibility.press_button(self.window_node, contrast.NAMES["step1"])
            for style, palette in (("prefer-dark", dark), (None, light)):
                self.use_style(style)
                face = contrast.hex_colour(palette[("active", "button")])
                shown_face = waiting.poll(
                    lambda: contrast.hex_colour(contrast.most_common_colour(self.screenshot())),
                    lambda colour: colour == face)
                self.assertEqual(shown_face, face, f"switched to {style or 'default'}: the "
                                 "window's colour")
                self.check_step(f"switched to {style or 'default'}", "step 1",
                                contrast.AFTER_STEP1, palette)

    def open_window(self, program, style):
        """Waits for the program's window, active, and its accessible node."""
        self.window = self.screen.wait_for_window(program, CAPTION)
        active = waiting.poll(self.screen.active_window, lambda w: w == self.window.id)
        self.assertEqual(active, self.window.id, "GNOME did not activate the window")
        self.origin = self.screen.client_area(self.window)[:2]
        self.window_node = accessibility.top_level_nodes(
            accessibility.accessible_application(program))[0]
        # GTK, started inside the program by Qt's GTK theme, would add an
        # empty application of its own for the same process.
        self.assertEqual(accessibility.accessible_applications_of(program.pid), [("tetrad", "Qt")],
                         f"{style}: the program's applications on the accessibility bus")


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    PROBE = programs.take_program_argument()
    unittest.main(verbosity=2)
