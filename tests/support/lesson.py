"""What the tests of the real program expect of the lesson window: the
window as designed, which the tests write down themselves
(tests/designed_window.json), never the definition the program reads."""

import json
import os

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                     "designed_window.json")

with open(TABLE, encoding="utf-8") as _file:
    _window = json.load(_file)

# The window's caption, which is also its title on the screen.
CAPTION = _window["caption"]

# The window's designed place and size, frame included: (x, y, width, height).
OUTER_AREA = tuple(_window["outer"])

# Each control's designed place in the client area, (x, y), and its size,
# (width, height), or None for a label, which sizes itself to its caption;
# by name, in creation order.
PLACES = {}
SIZES = {}
for _control in _window["controls"]:
    _x, _y, _width, _height = _control["rect"]
    PLACES[_control["name"]] = (_x, _y)
    SIZES[_control["name"]] = None if _control["class"] == "TLabel" else (_width, _height)


def area(name):
    """The designed rectangle of the control `name` in the client area,
    (x, y, width, height). A label sized to its caption has no designed
    size, so it has no rectangle either: ask PLACES for its place."""
    if SIZES[name] is None:
        raise ValueError(f"{name} is sized to its caption: it has a place, not an area")
    return PLACES[name] + SIZES[name]
