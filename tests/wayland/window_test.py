#!/usr/bin/python3
"""The lesson program on a Wayland compositor, through Qt's Wayland platform:
its window is drawn with the controls where the form puts them, and SIGTERM
ends it with exit code 0.

    run_on_weston.py -- window_test.py PATH/TO/tetrad

The compositor's own screenshots are the only view of the window there is: a
headless compositor has no seat, and Wayland gives a client neither the place
of its window nor a look at others. The window is found on the screenshot by
its face colour, the client area by the number box, and each control is
checked by its pixels at its place in the client area.
"""

import os
import signal
import subprocess
import sys
import tempfile
import unittest
from collections import deque

from PIL import Image

from support import lesson, programs, waiting
from support.programs import Program

TETRAD = None  # set from the command line

# The colours the form asks for, as Qt's Fusion style paints them.
FACE = (239, 239, 239)  # clBtnFace, the window and its frame
BOX = (255, 255, 255)  # clWindow, inside the edit boxes

# The outer size the form defines, frame included: Qt draws the frame itself
# on Wayland, and the toolkit fits the client area into this size.
OUTER_SIZE = lesson.OUTER_AREA[2:]

# The number box in the client area, frame included; Fusion's frame is one
# pixel wide with a shaded row under its top edge.
NUMBER_BOX = lesson.area("inDigit")
BOX_INSET = (1, 2, 1, 1)  # left, top, right, bottom


def screenshot():
    """The compositor's output now, as an RGB image."""
    with tempfile.TemporaryDirectory(dir=os.environ.get("X11_TEST_WORK_DIR")) as folder:
        # The tool writes wayland-screenshot-<time>.png into its working folder.
        subprocess.run(["weston-screenshooter"], cwd=folder, check=True,
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=waiting.WAIT)
        shots = [name for name in os.listdir(folder) if name.endswith(".png")]
        if len(shots) != 1:
            raise AssertionError(f"weston-screenshooter left {shots}")
        with Image.open(os.path.join(folder, shots[0])) as image:
            return image.convert("RGB")


def largest_region(image, colour, within=None):
    """The bounding box (left, top, right, bottom; right and bottom past the
    end) of the largest 4-connected region of exactly `colour`, optionally
    only inside the box `within`."""
    width, height = image.size
    left, top, right, bottom = within or (0, 0, width, height)
    pixels = image.load()
    seen = bytearray(width * height)
    best, best_size = None, 0
    for y0 in range(top, bottom):
        for x0 in range(left, right):
            if seen[y0 * width + x0] or pixels[x0, y0] != colour:
                continue
            seen[y0 * width + x0] = 1
            queue = deque([(x0, y0)])
            size, box = 0, [x0, y0, x0 + 1, y0 + 1]
            while queue:
                x, y = queue.popleft()
                size += 1
                box = [min(box[0], x), min(box[1], y), max(box[2], x + 1), max(box[3], y + 1)]
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if (left <= nx < right and top <= ny < bottom
                            and not seen[ny * width + nx] and pixels[nx, ny] == colour):
                        seen[ny * width + nx] = 1
                        queue.append((nx, ny))
            if size > best_size:
                best, best_size = tuple(box), size
    return best


class ClientArea:
    """Pixels of the screenshot by client-area coordinates."""

    def __init__(self, image, origin):
        self.pixels = image.load()
        self.origin = origin

    def count(self, rect, accept):
        """How many pixels of the client-area rectangle (x, y, w, h) `accept` takes."""
        x, y, w, h = rect
        ox, oy = self.origin
        return sum(1 for py in range(oy + y, oy + y + h) for px in range(ox + x, ox + x + w)
                   if accept(self.pixels[px, py]))


def dark(pixel):
    return max(pixel) < 80


def grey_text(pixel):
    """Neither the face nor black: the greyed text of a disabled control."""
    return 100 < max(pixel) < 200 and max(pixel) - min(pixel) < 16


def navy(pixel):
    r, g, b = pixel
    return b > 100 and r < 90 and g < 90


def face(pixel):
    return pixel == FACE


def inset(rect, left, top, right, bottom):
    """The rectangle (x, y, w, h) with each edge moved in by that much (out
    where negative)."""
    x, y, w, h = rect
    return (x + left, y + top, w - left - right, h - top - bottom)


def top_row(rect):
    x, y, w, _ = rect
    return (x, y, w, 1)


def below(rect):
    """The first row under the rectangle."""
    return rect[1] + rect[3]


def between(left, top, right, end):
    """The rectangle (x, y, w, h) from those edges to those, right and end
    past it."""
    return (left, top, right - left, end - top)


STEP1, STEP2, RENEW = (lesson.area(name) for name in ("step1", "step2", "renew"))

# What each part of the client area must show: (what, rectangle, test, at
# least how many of its pixels, at most how many). Rectangles are the
# controls' places from the form, their text a little inside; a label has
# no designed size, so its rectangle reaches as far as its caption may.
EXPECTED = [
    ("Label1 in black", lesson.PLACES["Label1"] + (244, 24), dark, 300, None),
    ("digits in the number box", inset(NUMBER_BOX, 3, 4, 3, 3), dark, 150, None),
    ("the caption of «Шаг №1» in black", inset(STEP1, 4, 4, 4, 4), dark, 100, None),
    ("the frame of «Шаг №1»", top_row(STEP1), lambda p: max(p) < 200, 110, None),
    ("the caption of «Шаг №2» greyed", inset(STEP2, 4, 4, 4, 4), grey_text, 80, None),
    ("no black in «Шаг №2», which is disabled", inset(STEP2, 4, 4, 4, 4), dark, 0, 0),
    ("the frame of «Шаг №2»", top_row(STEP2), lambda p: max(p) < 220, 110, None),
    ("Label2 in navy", lesson.PLACES["Label2"] + (240, 20), navy, 300, None),
    # The tetrad and result rows are hidden until the steps: only face there,
    # from their left edge to a little short of the buttons, between the
    # number box and Label2.
    ("nothing but face where the hidden rows are",
     between(lesson.PLACES["Label6"][0], below(NUMBER_BOX) + 5, STEP1[0] - 8,
             lesson.PLACES["Label2"][1] - 12), lambda p: not face(p), 0, 0),
    # Where «Заново» stands, from just under «Шаг №2» to a little below it.
    ("nothing but face where «Заново» is hidden",
     between(RENEW[0], below(STEP2) + 5, RENEW[0] + RENEW[2], below(RENEW) + 17),
     lambda p: not face(p), 0, 0),
]


def examine(image):
    """Where the lesson window is on the screenshot, and every way in which
    it does not look as it should (empty when it does)."""
    window = largest_region(image, FACE)
    if window is None:
        return None, ["no window face colour on the screen"]
    faults = []
    size = (window[2] - window[0], window[3] - window[1])
    if size != OUTER_SIZE:
        faults.append(f"the window measures {size[0]}x{size[1]}, not "
                      f"{OUTER_SIZE[0]}x{OUTER_SIZE[1]}")
    inside = largest_region(image, BOX, within=window)
    if inside is None:
        return window, faults + ["no white edit box in the window"]
    bx, by, bw, bh = NUMBER_BOX
    left, top, right, bottom = BOX_INSET
    inside_size = (inside[2] - inside[0], inside[3] - inside[1])
    if inside_size != (bw - left - right, bh - top - bottom):
        faults.append(f"the number box's white measures {inside_size[0]}x{inside_size[1]}, "
                      f"not {bw - left - right}x{bh - top - bottom}")
    origin = (inside[0] - left - bx, inside[1] - top - by)
    area = ClientArea(image, origin)
    for what, rect, accept, least, most in EXPECTED:
        found = area.count(rect, accept)
        if found < least or (most is not None and found > most):
            wanted = f"{least}" if most == least else (
                f"at least {least}" if most is None else f"{least} to {most}")
            faults.append(f"{what}: {found} pixels, wanted {wanted}")
    return window + origin, faults


class WaylandWindow(unittest.TestCase):
    def test_window_is_drawn_and_sigterm_ends_the_program_with_zero(self):
        with Program(TETRAD) as program:
            # Drawn when its first frame reaches the compositor: shoot until then.
            shot = waiting.poll(lambda: examine(screenshot()),
                                lambda found: not found[1] or not program.running(),
                                interval=0.2)
            where, faults = shot
            self.assertTrue(program.running(), program.describe())
            self.assertEqual(faults, [], f"the window as drawn: {where}; {program.describe()}")
            left, top, right, bottom, ox, oy = where
            print(f"  window at {left},{top} (the compositor's choice), "
                  f"{right - left}x{bottom - top} with its frame; client area at {ox},{oy}",
                  file=sys.stderr)
            # How long the end takes is the start-up benchmark's business; a
            # busy machine (or the sanitizers) may need seconds.
            os.kill(program.pid, signal.SIGTERM)
            self.assertEqual(program.exit_code(timeout=15.0), 0, program.describe())


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
