"""The program's windows, read as a window manager and assistive technology
read them: through the X server (Screen), under a window manager
(WindowManager), with input sent through the server as a user would
(xdotool), and from the accessibility tree (accessible_application, controls).
"""

import os
import subprocess
import sys
import time
import unittest
import warnings

from Xlib import X, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent

from support.programs import command
from support.servers import OPENBOX, die_with_parent, where_it_waits
from support.waiting import WAIT, poll


class Screen:
    """The X server, seen as a window manager sees it."""

    def __init__(self):
        self.d = xdisplay.Display()
        self.root = self.d.screen().root

    def close(self):
        self.d.close()

    def atom(self, name):
        return self.d.intern_atom(name)

    def _property(self, window, name, kind=X.AnyPropertyType):
        try:
            prop = window.get_full_property(self.atom(name), kind)
        except xerror.XError:
            return None  # the window went away meanwhile
        return None if prop is None else prop.value

    def caption(self, window):
        value = self._property(window, "_NET_WM_NAME", self.atom("UTF8_STRING"))
        if value is None:
            return None
        return value.decode("utf-8") if isinstance(value, bytes) else value

    def icon_names(self, window):
        """The window's icon name, as old panels (WM_ICON_NAME) and current
        ones (_NET_WM_ICON_NAME) read it."""
        old = self._property(window, "WM_ICON_NAME")
        new = self._property(window, "_NET_WM_ICON_NAME", self.atom("UTF8_STRING"))
        decode = lambda v: None if v is None else (
            v.decode("utf-8") if isinstance(v, bytes) else v)
        return decode(old), decode(new)

    def icon_images(self, window):
        """The images of the window's icon (_NET_WM_ICON: width, height, then
        that many ARGB cardinals, image after image) as {(width, height):
        rows of (r, g, b, a)}; None where it has none."""
        value = self._property(window, "_NET_WM_ICON", self.atom("CARDINAL"))
        if value is None:
            return None
        images, values, at = {}, list(value), 0
        while at + 2 <= len(values):
            width, height = values[at], values[at + 1]
            argb = values[at + 2:at + 2 + width * height]
            if width <= 0 or height <= 0 or len(argb) != width * height:
                raise AssertionError(f"_NET_WM_ICON: a {width}x{height} image "
                                     f"with {len(argb)} pixels")
            at += 2 + width * height
            images[(width, height)] = [
                [((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, (v >> 24) & 0xFF)
                 for v in argb[y * width:(y + 1) * width]] for y in range(height)]
        return images

    def wm_class(self, window):
        try:
            return window.get_wm_class()
        except xerror.XError:
            return None

    def pid_of(self, window):
        value = self._property(window, "_NET_WM_PID")
        return int(value[0]) if value is not None and len(value) else None

    def _all_windows(self, window):
        try:
            children = window.query_tree().children
        except xerror.XError:
            return
        for child in children:
            yield child
            yield from self._all_windows(child)

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except xerror.XError:
            return False

    def windows_of(self, pid):
        """The program's own top-level windows that are on the screen: those
        with a window class, its process id, and mapped (inside a window
        manager's frame or not). Helper windows of the toolkit have no class."""
        return [w for w in self._classed_windows_of(pid) if self.viewable(w)]

    def _classed_windows_of(self, pid):
        self.d.sync()
        return [w for w in self._all_windows(self.root)
                if self.pid_of(w) == pid and self.wm_class(w)]

    def unviewable_windows_of(self, pid):
        """The program's windows with a class that are not on the screen,
        each as (caption, map state, whether a window manager framed it)."""
        states = {X.IsUnmapped: "unmapped", X.IsUnviewable: "unviewable"}
        found = []
        for w in self._classed_windows_of(pid):
            if self.viewable(w):
                continue
            try:
                state = states.get(w.get_attributes().map_state, "?")
                framed = w.query_tree().parent.id != self.root.id
            except xerror.XError:
                continue
            found.append((self.caption(w), state, "framed" if framed else "not framed"))
        return found

    def wait_for_window(self, program, caption=None):
        """The first of the program's viewable windows (with that caption)."""
        def matching():
            return [w for w in self.windows_of(program.pid)
                    if caption is None or self.caption(w) == caption]
        started = time.monotonic()
        found = poll(matching, lambda ws: ws or not program.running())
        if not found and program.running() and any(
                caption in (None, c) and framed == "not framed"
                for c, _, framed in self.unviewable_windows_of(program.pid)):
            # The program has made its window, and the window manager has not
            # framed it yet: a window manager busy with something else (GNOME
            # Shell just after a change of style, on a loaded machine, the
            # program idle in its event loop) is given longer, and the delay
            # is said.
            found = poll(matching, lambda ws: ws or not program.running(), timeout=3 * WAIT)
            print(f"wait_for_window: the window manager framed no window of the program "
                  f"for {time.monotonic() - started:.1f} s"
                  + ("" if found else ", and then still none"), file=sys.stderr)
        if not found:
            shown = [self.caption(w) for w in self.windows_of(program.pid)]
            desktop = os.environ.get("DESKTOP_PID")
            raise AssertionError(f"no window {caption!r} appeared (windows: {shown}; "
                                 f"not on the screen: {self.unviewable_windows_of(program.pid)}); "
                                 f"{program.describe()}\n{program.where_it_waits()}"
                                 + (f"\nthe desktop: {where_it_waits(int(desktop))}"
                                    if desktop else ""))
        return found[0]

    def client_area(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        geometry = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return origin.x, origin.y, geometry.width, geometry.height

    def outer_area(self, window):
        """(x, y, width, height) of the window with the frame the window
        manager put around it (the window itself when unframed)."""
        while (parent := window.query_tree().parent).id != self.root.id:
            window = parent
        geometry = window.get_geometry()
        return geometry.x, geometry.y, geometry.width, geometry.height

    def active_window(self):
        value = self._property(self.root, "_NET_ACTIVE_WINDOW")
        return int(value[0]) if value is not None and len(value) else None

    def send_delete_window(self, window):
        """What a window manager sends when the user closes the window."""
        message = xevent.ClientMessage(
            window=window, client_type=self.atom("WM_PROTOCOLS"),
            data=(32, [self.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message, event_mask=X.NoEventMask)
        self.d.flush()


def xdotool(*args):
    command("xdotool", *args)


def click(x, y):
    """A left click at the screen position, the pointer moved there first."""
    xdotool("mousemove", "--sync", x, y, "click", "1")


def type_text(text):
    xdotool("type", "--delay", "20", text)


def press(*keys):
    xdotool("key", *keys)


class WindowManager:
    """Openbox with the tests' own settings, from start until it is managing
    the screen, to its end."""

    def __init__(self, screen):
        self.screen = screen
        self.proc = None

    def _managing(self):
        value = self.screen._property(self.screen.root, "_NET_SUPPORTING_WM_CHECK")
        return value is not None and len(value) > 0

    def __enter__(self):
        self.proc = subprocess.Popen(
            OPENBOX, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)
        if not poll(self._managing, bool) or self.proc.poll() is not None:
            self.__exit__()
            raise RuntimeError("openbox did not start managing the screen")
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def wait_until_active(self, window):
        active = poll(self.screen.active_window, lambda w: w == window.id)
        if active != window.id:
            raise AssertionError(f"the window manager did not activate window {window.id:#x}")


class ManagedScreenTest(unittest.TestCase):
    """Tests that all run under one window manager, as on a desktop: it gives
    each new window the keyboard focus and closes the active one on Alt+F4."""

    @classmethod
    def setUpClass(cls):
        cls.screen = Screen()
        try:
            cls.manager = WindowManager(cls.screen).__enter__()
        except Exception:
            cls.screen.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.manager.__exit__()
        cls.screen.close()


# The accessibility tree, through Debian's pyatspi; loaded only by the tests
# that read it, since it needs the accessibility bus.

def _pyatspi():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", ImportWarning)
        import pyatspi
    return pyatspi


def _quiet(function):
    """pyatspi calls deprecated functions of its own library on every use."""
    def quiet(*args, **kwargs):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            return function(*args, **kwargs)
    return quiet


@_quiet
def _applications_of(pid):
    """The applications on the accessibility bus that are the process `pid`."""
    desktop = _pyatspi().Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                yield app
        except Exception:  # an application that just left the bus
            continue


def accessible_application(program):
    """The program's node in the accessibility tree, once it has a window there."""
    def find():
        return next((app for app in _applications_of(program.pid) if app.childCount), None)

    app = poll(find, lambda a: a is not None or not program.running())
    if app is None:
        raise AssertionError(f"the program never appeared in the accessibility tree; "
                             f"{program.describe()}")
    return app


def accessible_applications_of(pid):
    """(name, toolkit) of each application on the accessibility bus that is
    the process `pid`."""
    return [(app.name, app.get_toolkit_name()) for app in _applications_of(pid)]


class Control:
    """What assistive technology learns about one control."""

    __slots__ = ("role", "name", "text", "visible", "enabled", "focused", "selection",
                 "x", "y", "width", "height")

    def __repr__(self):
        return (f"<{self.role} {self.text!r} visible={self.visible} enabled={self.enabled} "
                f"focused={self.focused} at {self.x},{self.y} {self.width}x{self.height}>")


# The roles of the toolkit's controls, by the role itself and not by its name,
# which AT-SPI changes between releases (2.46 "push button", 2.56 "button");
# the containers between are not controls.
def _control_roles(pyatspi):
    return {pyatspi.ROLE_LABEL: "label", pyatspi.ROLE_PUSH_BUTTON: "push button",
            pyatspi.ROLE_TEXT: "text"}


@_quiet
def controls(window_node, origin=(0, 0)):
    """The controls under a window's node in tree order, as Control objects.
    Positions are relative to `origin` (the client area's screen position);
    labels and buttons are known by their name, boxes by their text."""
    pyatspi = _pyatspi()
    # The library keeps what it read before; the program changes it all the time.
    window_node.clear_cache()
    roles = _control_roles(pyatspi)
    found = []

    def walk(node):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_NOTIFICATION:
                continue  # what the window says, never shown: no control
            role = roles.get(child.getRole())
            if role is not None:
                found.append(_control(pyatspi, child, role, origin))
            walk(child)

    walk(window_node)
    return found


def _control(pyatspi, node, role, origin):
    c = Control()
    c.role = role
    c.name = node.name
    states = node.getState()
    c.visible = states.contains(pyatspi.STATE_VISIBLE) and states.contains(pyatspi.STATE_SHOWING)
    c.enabled = states.contains(pyatspi.STATE_ENABLED) and states.contains(pyatspi.STATE_SENSITIVE)
    c.focused = states.contains(pyatspi.STATE_FOCUSED)
    c.selection = None
    if role == "text":
        text = node.queryText()
        c.text = text.getText(0, -1)
        c.selection = [tuple(text.getSelection(i)) for i in range(text.getNSelections())]
    else:
        c.text = node.name
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    c.x, c.y = box.x - origin[0], box.y - origin[1]
    c.width, c.height = box.width, box.height
    return c


@_quiet
def extents(node):
    """(x, y, width, height) of a node on the screen, as the program gives it."""
    box = node.queryComponent().getExtents(_pyatspi().DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def top_level_nodes(app):
    app.clear_cache()
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


@_quiet
def press_button(window_node, name):
    """Presses the window's button `name` as assistive technology does (its
    action), where no pointer can reach the window."""
    pyatspi = _pyatspi()

    def find(node):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name == name:
                return child
            found = find(child)
            if found is not None:
                return found
        return None

    window_node.clear_cache()
    button = find(window_node)
    if button is None:
        raise AssertionError(f"no button {name!r} in the window")
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click"):
            action.doAction(i)
            return
    raise AssertionError(f"the button {name!r} offers no press: "
                         f"{[action.getName(i) for i in range(action.nActions)]}")
