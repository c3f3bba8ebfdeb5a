"""What the tests of the real program know of the lesson window, read from
the one place it is written: its definition, lesson_window/TForm1.json."""

import json
import os

DEFINITION = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "lesson_window", "TForm1.json")

with open(DEFINITION, encoding="utf-8") as _file:
    _form = json.load(_file)

# The window's caption, which is also its title on the screen.
CAPTION = _form["properties"]["Caption"]


def _area(properties):
    return tuple(properties[name] for name in ("Left", "Top", "Width", "Height"))


# The window's designed place and size, frame included: (x, y, width, height).
OUTER_AREA = _area(_form["properties"])

# Each control's designed place in the client area, (x, y), and its size,
# (width, height), or None for a label sized to its caption; by name, in the
# order the definition lists them.
PLACES = {}
SIZES = {}
for _control in _form["controls"]:
    _x, _y, _width, _height = _area(_control["properties"])
    PLACES[_control["name"]] = (_x, _y)
    _sized_to_caption = (_control["class"] == "TLabel"
                         and _control["properties"].get("AutoSize", True))
    SIZES[_control["name"]] = None if _sized_to_caption else (_width, _height)


def area(name):
    """The designed rectangle of the control `name` in the client area,
    (x, y, width, height). A label sized to its caption has no designed
    size, so it has no rectangle either: ask PLACES for its place."""
    if SIZES[name] is None:
        raise ValueError(f"{name} is sized to its caption: it has a place, not an area")
    return PLACES[name] + SIZES[name]

