#!/usr/bin/python3
"""The README's lines for a classroom machine are scripts/classroom-machine's
own: the indented block after "These are its lines" is the file from its
`set -eu` on, so that what an administrator reads is what the machine check
(scripts/check-classroom-machine) runs.

    readme_classroom_lines.py README.md scripts/classroom-machine
"""

import sys


def readme_block(readme):
    lines = readme.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("These are its lines"))
    # The block begins at the first indented line after that paragraph.
    i = start
    while not lines[i].startswith("    "):
        i += 1
    block = []
    while i < len(lines) and (lines[i].startswith("    ") or lines[i] == ""):
        block.append(lines[i][4:])
        i += 1
    return "\n".join(block).strip("\n")


def file_lines(script):
    lines = script.splitlines()
    return "\n".join(lines[lines.index("set -eu"):]).strip("\n")


def main():
    readme_path, script_path = sys.argv[1:3]
    with open(readme_path, encoding="utf-8") as f:
        shown = readme_block(f.read())
    with open(script_path, encoding="utf-8") as f:
        run = file_lines(f.read())
    if shown != run:
        print(f"{readme_path}: the lines for a classroom machine differ from {script_path}'s:")
        print("--- the README shows:\n" + shown + "\n--- the file runs:\n" + run)
        return 1
    print(f"readme_classroom_lines: the README shows {script_path}'s {len(run.splitlines())} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
