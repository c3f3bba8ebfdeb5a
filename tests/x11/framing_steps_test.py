#!/usr/bin/python3
"""The lesson window under a window manager that frames a new window in
steps, as GNOME Shell 48 does on its Xwayland: it first reparents the
window into a frame still at the screen's corner, with the window at the
frame's corner, and only then declares the frame (_NET_FRAME_EXTENTS),
moves the frame to the window's place and the window into it. The window
is fitted to its outer size only to the frame declared, and stays where it
asked to be: its outer place and size, frame included, are the defined
ones. The manager here holds the passing state a second, long enough for
the program to see it.

    run_on_xvfb.py -- framing_steps_test.py PATH/TO/tetrad
"""

import select
import threading
import time
import unittest

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event

from support import lesson, programs
from support.programs import Program
from support.waiting import poll
from support.x_server import Screen
from support.lesson import CAPTION

TETRAD = None  # set from the command line

# The frame as mutter draws it: a title bar of 39 pixels, the only part it
# declares, inside a frame window with invisible resize borders.
TITLE = 39
BORDERS = (14, 14, 12, 17)  # left, right, top, bottom
# How long the passing state lasts.
HOLD = 1.0


class SteppedFramer(threading.Thread):
    """A window manager of its own connection that frames each new window in
    the steps above; it declares the frame before the reparenting when
    `declare_first` is set. It grants every request of a framed window,
    a move as the window's gravity reads it, and tells the window its place
    after each change, as ICCCM asks."""

    def __init__(self):
        super().__init__(daemon=True)
        self.display = xdisplay.Display()
        self.root = self.display.screen().root
        self.declare_first = False
        self.frames = {}  # client window id -> frame window
        self.stopping = False
        self.extents = self.display.intern_atom("_NET_FRAME_EXTENTS")
        self.root.change_attributes(
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.root.change_property(self.display.intern_atom("_NET_SUPPORTED"), Xatom.ATOM, 32,
                                  [self.extents])
        self.display.sync()

    def run(self):
        while not self.stopping:
            if not self.display.pending_events():
                select.select([self.display.fileno()], [], [], 0.1)
                continue
            e = self.display.next_event()
            if e.type == X.MapRequest:
                self.frame(e.window)
            elif e.type == X.ConfigureRequest:
                self.configure(e)
            elif e.type == X.DestroyNotify and e.window.id in self.frames:
                self.frames.pop(e.window.id).destroy()
                self.display.flush()

    def stop(self):
        self.stopping = True
        self.join()
        self.display.close()

    def declare(self, client):
        client.change_property(self.extents, Xatom.CARDINAL, 32, [0, 0, TITLE, 0])

    def frame(self, client):
        left, right, top, bottom = BORDERS
        asked = client.get_geometry()
        frame = self.root.create_window(
            0, 0, asked.width + left + right, asked.height + TITLE + top + bottom, 0,
            X.CopyFromParent, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.frames[client.id] = frame
        if self.declare_first:
            self.declare(client)
        # The passing state: the window at the corner of a frame at the
        # screen's corner, told by a ConfigureNotify of its own.
        client.reparent(frame, 1, 1)
        client.configure(x=0, y=0)
        self.display.flush()
        time.sleep(HOLD)
        self.declare(client)
        frame.configure(x=asked.x - left, y=asked.y - top)
        client.configure(x=left, y=top + TITLE)
        frame.map()
        client.map()
        self.tell_place(client)

    def configure(self, e):
        frame = self.frames.get(e.window.id)
        if frame is None:
            values = {name: getattr(e, name) for name, bit in (
                ("x", X.CWX), ("y", X.CWY), ("width", X.CWWidth), ("height", X.CWHeight))
                if e.value_mask & bit}
            e.window.configure(**values)
            self.display.flush()
            return
        left, right, top, bottom = BORDERS
        client = e.window
        size = client.get_geometry()
        width = e.width if e.value_mask & X.CWWidth else size.width
        height = e.height if e.value_mask & X.CWHeight else size.height
        client.configure(width=width, height=height)
        frame.configure(width=width + left + right, height=height + TITLE + top + bottom)
        if e.value_mask & (X.CWX | X.CWY):
            place = self.root.translate_coords(client, 0, 0)
            x = e.x if e.value_mask & X.CWX else place.x
            y = e.y if e.value_mask & X.CWY else place.y
            hints = client.get_wm_normal_hints()
            if hints and hints.flags & 0x200 and hints.win_gravity == X.StaticGravity:
                y -= TITLE  # the window's own place: the frame's is above it
            frame.configure(x=x - left, y=y - top)
        self.tell_place(client)

    def tell_place(self, client):
        place = self.root.translate_coords(client, 0, 0)
        size = client.get_geometry()
        client.send_event(event.ConfigureNotify(
            window=client, event=client, above_sibling=X.NONE, x=place.x, y=place.y,
            width=size.width, height=size.height, border_width=0, override=False),
            event_mask=X.StructureNotifyMask)
        self.display.flush()


class FramingSteps(unittest.TestCase):
    def setUp(self):
        self.framer = SteppedFramer()
        self.framer.start()
        self.addCleanup(self.framer.stop)
        self.screen = Screen()
        self.addCleanup(self.screen.close)

    def outer(self, window):
        x, y, width, height = self.screen.client_area(window)
        return x, y - TITLE, width, height + TITLE

    def test_the_window_keeps_its_defined_place_and_size(self):
        for declare_first in (False, True):
            with self.subTest(frame_declared="before the reparenting" if declare_first
                              else "after the passing state"):
                self.framer.declare_first = declare_first
                with Program(TETRAD) as program:
                    window = self.screen.wait_for_window(program, CAPTION)
                    outer = poll(lambda: self.outer(window), lambda g: g == lesson.OUTER_AREA)
                    self.assertEqual(outer, lesson.OUTER_AREA, "outer place and size")


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
