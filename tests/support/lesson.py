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
