#!/usr/bin/python3
"""The code's layout is the build's own: every header and source in the
program's folders is a source of a target built from that folder, and in
the layered libraries (the toolkit and its core) each file
includes only files listed before it in its target's sources. The build
lists hold the order; toolkit/README.md shows it.

    source_layout.py PROJECT_DIR [--folder|--layered] DIR SOURCES ...

Each --folder or --layered names a folder (from PROJECT_DIR) and the
sources of one target made from it, as CMake gives them (`;` between
them, relative to the folder or whole paths). A folder may be named more
than once, for each target made from it; a folder inside another that is
named itself belongs to its own targets alone.
"""

import os
import re
import sys
import unittest

PROJECT = None
FOLDERS = {}  # folder -> the sources of its targets, in their order
LAYERED = {}  # folder -> its layered target's sources, in their order
SOURCES = (".h", ".cpp")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"', re.M)

# The includes that go up the layers, each with why it may. The error box
# takes only accessible_control's installAccessibleInterface, to be known to
# assistive technology as an alert labelled by its message.
UPWARD = {
    ("toolkit/error_box.cpp", "toolkit/accessible_control.h"),
}


def sources_of(folder, listed):
    """The target's sources in its folder, as paths from PROJECT, in their
    order; generated files (in the build folder) are left out."""
    paths = []
    for entry in filter(None, listed.split(";")):
        relative = os.path.relpath(os.path.join(PROJECT, folder, entry), PROJECT)
        if relative.startswith(folder + os.sep):
            paths.append(relative)
    return paths


def files_in(folder):
    """Every file of the kinds above in the folder and below it, but in a
    folder named on its own."""
    found = set()
    for directory, subfolders, files in os.walk(os.path.join(PROJECT, folder)):
        here = os.path.relpath(directory, PROJECT)
        subfolders[:] = [s for s in subfolders if os.path.join(here, s) not in FOLDERS]
        found.update(os.path.join(here, name) for name in files if name.endswith(SOURCES))
    return found


def upward_includes(order):
    """Each (file, include) in which a file of the target includes one that
    its sources list after it."""
    place = {path: i for i, path in enumerate(order)}
    found = []
    for path in order:
        with open(os.path.join(PROJECT, path), encoding="utf-8") as f:
            text = f.read()
        for included in INCLUDE.findall(text):
            if place.get(included, -1) > place[path] and (path, included) not in UPWARD:
                found.append((path, included))
    return found


class Layout(unittest.TestCase):
    def test_every_file_is_a_source_of_its_folder(self):
        for folder, listed in FOLDERS.items():
            with self.subTest(folder=folder):
                unlisted = sorted(files_in(folder) - set(listed))
                self.assertEqual(unlisted, [], f"files in {folder}/ that no target of it builds")

    def test_layers_include_only_what_comes_before(self):
        for folder, order in LAYERED.items():
            with self.subTest(folder=folder):
                self.assertEqual(
                    upward_includes(order), [], f"includes in {folder}/ of files its list puts after them"
                )

    def test_upward_includes_allowed_still_exist(self):
        # An exception no file needs any more is taken out, so that the list
        # stays the true one.
        every = [p for order in LAYERED.values() for p in order]
        for path, included in sorted(UPWARD):
            with self.subTest(path=path):
                self.assertIn(path, every)
                with open(os.path.join(PROJECT, path), encoding="utf-8") as f:
                    self.assertIn(included, INCLUDE.findall(f.read()))


def parse(arguments):
    global PROJECT
    PROJECT = arguments.pop(0)
    while arguments:
        kind, folder, listed = arguments[:3]
        del arguments[:3]
        if kind not in ("--folder", "--layered"):
            sys.exit(f"source_layout.py: {kind}: expected --folder or --layered")
        order = sources_of(folder, listed)
        FOLDERS.setdefault(folder, []).extend(order)
        if kind == "--layered":
            LAYERED[folder] = order


if __name__ == "__main__":
    parse(sys.argv[1:])
    del sys.argv[1:]
    unittest.main(verbosity=2)
