"""The X server, read and written as a window manager reads and writes it,
through python-xlib: the program's windows, their properties and places, the
window manager's check window, and the close a user asks for."""

import os
import sys
import time

from Xlib import X, display as xdisplay, error as xerror
from Xlib.protocol import event as xevent

from support.processes import where_it_waits
from support.waiting import WAIT, poll


class Screen:
    """The X server, seen as a window manager sees it."""

    def __init__(self, name=None):
        """The display `name`, by default DISPLAY's."""
        self.d = xdisplay.Display(name)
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

    def window_manager_running(self):
        """Whether a window manager manages the screen: it has put up its
        check window on the root."""
        value = self._property(self.root, "_NET_SUPPORTING_WM_CHECK")
        return value is not None and len(value) > 0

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

