"""The program's icon pictures, read without Qt: the XPM images in app/icons
decoded by PIL, so that what Qt made of them (the package's PNG icons, a
window's _NET_WM_ICON, Screen.icon_images) is compared with an independent
reading.
"""

import io
import os
import re

from PIL import Image

# The pictures the window's icon is made of, by size; the same files that
# app/CMakeLists.txt gives the program and packaging/ converts.
PICTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "icons")
SIZES = (16, 32)


def picture(size, folder=PICTURES):
    """The XPM picture of that size as a list of (r, g, b, a) rows."""
    with open(os.path.join(folder, f"mainicon-{size}.xpm"), "rb") as f:
        marker, rest = f.read().split(b"\n", 1)
    # PIL takes every line after the colours for a row of pixels, so the
    # comments the files carry ("/* pixels */") go; it needs the marker.
    rest = re.sub(rb"/\*.*?\*/", b"", rest, flags=re.S)
    rest = b"\n".join(line for line in rest.split(b"\n") if line.strip())
    with Image.open(io.BytesIO(marker + b"\n" + rest)) as image:
        return pixels(image)


def pixels(image):
    """Any image PIL reads, as a list of (r, g, b, a) rows."""
    rgba = image.convert("RGBA")
    width, height = rgba.size
    flat = list(rgba.getdata())
    return [flat[y * width:(y + 1) * width] for y in range(height)]


def differences(shown, expected):
    """How two pictures (lists of rows) differ: None when they are equal,
    else the count and the first differing pixel, for a test's message."""
    if len(shown) != len(expected) or any(len(a) != len(b) for a, b in zip(shown, expected)):
        return (f"{len(shown[0]) if shown else 0}x{len(shown)} pixels, "
                f"expected {len(expected[0])}x{len(expected)}")
    bad = [(x, y) for y, (a, b) in enumerate(zip(shown, expected))
           for x, (p, q) in enumerate(zip(a, b)) if p != q]
    if not bad:
        return None
    x, y = bad[0]
    return (f"{len(bad)} of {len(expected) * len(expected[0])} pixels differ, the first at "
            f"({x}, {y}): {shown[y][x]} instead of {expected[y][x]}")
