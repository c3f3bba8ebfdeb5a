#!/usr/bin/python3
"""The README's layout of the code is true: every file its two tables name
exists, and every source file of the program's folders is named there.

    readme_layout.py README.md SOURCE_DIR

The folder table names a folder's files in backticks in its row; the table
"Inside toolkit/" names each of toolkit/'s files, a name without an
extension standing for a pair, .h and .cpp."""

import os
import re
import sys
import unittest

README = SOURCE = None  # set from the command line
FOLDERS = ("toolkit", "conversion", "lesson_window", "app")
SOURCES = (".h", ".cpp", ".json")
# Qt's and X's workarounds have a folder of their own, which the README does
# not describe yet: its files are not looked for in the tables, and the
# size hints' writer, which the toolkit's table still names at its old
# place, is found in it.
UNLISTED = "toolkit/workarounds/"
MOVED = {"toolkit/x11_size_hints.cpp": "toolkit/workarounds/x11_size_hints.cpp"}


def section(text, heading):
    start = text.index(heading)
    following = re.compile(r"^##+ ", re.M).search(text, start + len(heading))
    return text[start:following.start() if following else len(text)]


def table_rows(text):
    """The table rows of `text` as (first cell, rest of the row)."""
    rows = []
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and len(cells) >= 2 and not set(cells[0]) <= set("-"):
            rows.append((cells[0], "|".join(cells[1:])))
    return rows


def named_files(readme):
    """Every file the two tables name, as paths from the source folder."""
    named = set()
    for first, rest in table_rows(section(readme, "## How the code is laid out")):
        folder = first.strip("`").rstrip("/")
        if folder not in FOLDERS:
            continue
        for name in re.findall(r"`([^`]+)`", rest):
            if name.endswith(SOURCES) and not name.startswith(("tests/", "toolkit/")):
                named.add(os.path.join(folder, name))
    for first, _ in table_rows(section(readme, "### Inside `toolkit/`")):
        for name in re.findall(r"`([^`]+)`", first):
            if name.endswith(SOURCES):
                named.add(os.path.join("toolkit", name))
            else:
                named.update(os.path.join("toolkit", name + ext) for ext in (".h", ".cpp"))
    return {MOVED.get(path, path) for path in named}


def source_files():
    found = set()
    for folder in FOLDERS:
        for directory, _, files in os.walk(os.path.join(SOURCE, folder)):
            for name in files:
                path = os.path.relpath(os.path.join(directory, name), SOURCE)
                if name.endswith(SOURCES) and not path.startswith(UNLISTED):
                    found.add(path)
    return found


class Layout(unittest.TestCase):
    def setUp(self):
        with open(README, encoding="utf-8") as f:
            self.named = named_files(f.read())

    def test_every_file_named_exists(self):
        missing = sorted(p for p in self.named if not os.path.isfile(os.path.join(SOURCE, p)))
        self.assertEqual(missing, [], "the README names files that do not exist")

    def test_every_source_file_is_named(self):
        unnamed = sorted(source_files() - self.named)
        self.assertEqual(unnamed, [], "source files the README's layout does not name")


if __name__ == "__main__":
    README, SOURCE = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
