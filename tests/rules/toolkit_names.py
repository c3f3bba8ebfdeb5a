#!/usr/bin/python3
"""The toolkit's one naming rule, held in every file of toolkit/: at global
scope stand only the lesson's own names (LESSON_NAMES below: `TApplication`,
`TForm`, ...), the definitions of their members, forward declarations of
Qt's classes, and C functions (`extern "C"`, whose names no namespace
holds). Everything else is inside `namespace toolkit { ... }`, and nothing
is defined from outside it by a qualified name (`bool toolkit::f() {...}` at
global scope). Prints each file and line that breaks it.

    toolkit_names.py toolkit/
"""

import pathlib
import re
import sys

IDENTIFIER = r"[A-Za-z_]\w*"


# What a program built on the toolkit uses, named as the lesson names it: the
# one list of the toolkit's global names. A new global name is added here, on
# purpose; toolkit/README.md shows the rule.
LESSON_NAMES = frozenset(
    {
        "TApplication",
        "Application",
        "TForm",
        "TControl",
        "TLabel",
        "TButton",
        "TMaskEdit",
        "TObject",
        "TComponent",
        "TNotifyEvent",
        "THandlers",
        "Exception",
        "EAbort",
        "EResNotFound",
        "EDBEditError",
    }
)


def without_comments_and_literals(source):
    """The code with comments, string and character literals and
    preprocessor lines blanked out; line breaks are kept so that line numbers
    still hold."""
    pattern = re.compile(
        r'//[^\n]*|/\*.*?\*/|R"(?P<d>[^(\s]*)\(.*?\)(?P=d)"|"(?:\\.|[^"\\\n])*"|'
        r"'(?:\\.|[^'\\\n])*'|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*",
        re.S | re.M,
    )
    return pattern.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), source)


def global_statements(code):
    """Each statement at global scope, as (its text, its line, whether it
    opens a block), with what lies inside `namespace toolkit` and every other
    block left out. A global `namespace` other than toolkit is returned as
    a statement of its own, to be refused."""
    statements = []
    depth = 0
    start = 0
    line = 1
    start_line = 1
    for i, c in enumerate(code):
        if c == "\n":
            line += 1
        if depth == 0 and not code[start:i].strip():
            start_line = line
        if c == "{":
            if depth == 0:
                statements.append((code[start:i].strip(), start_line, True))
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                start = i + 1
        elif c == ";" and depth == 0:
            statements.append((code[start:i].strip(), start_line, False))
            start = i + 1
    return statements


def fault(statement, opens_block, names):
    """What breaks the rule in one global statement, or None."""
    text = " ".join(statement.split())
    text = re.sub(r"^template\s*<.*?>\s*", "", text)
    if re.fullmatch(r"namespace toolkit", text):
        return None
    if text.startswith("namespace"):
        return "a namespace other than toolkit at global scope: " + text
    if text == "" or (opens_block and text == "extern"):  # extern "C" {, its text blanked
        return None
    if re.match(r"extern\s", text):
        return None  # a C function given its own definition: C names have no namespace
    kind = re.match(r"(?:class|struct|enum(?: class)?|union)\s+(" + IDENTIFIER + r")\b(.*)", text)
    if kind:
        name, rest = kind.groups()
        if not opens_block and not rest.strip() and name.startswith("Q"):
            return None  # a Qt class, declared ahead of its use
        return None if name in names else f"{name} is declared at global scope"
    alias = re.match(r"using\s+(" + IDENTIFIER + r")\s*=", text)
    if alias:
        name = alias.group(1)
        return None if name in names else f"{name} is declared at global scope"
    # A function or a variable: the declared name is the (qualified) name
    # just before the parameter list, or before an initialiser or the end.
    head = re.split(r"\(|=|\{", text, maxsplit=1)[0].strip()
    declared = re.search(r"((?:" + IDENTIFIER + r"\s*::\s*)*~?" + IDENTIFIER + r")\s*$", head)
    if not declared:
        return "cannot tell what is declared: " + text[:60]
    parts = [p.strip() for p in declared.group(1).split("::")]
    if parts[0] == "toolkit":
        return f"{declared.group(1)} is defined by a qualified name from outside namespace toolkit"
    return None if parts[0] in names else f"{declared.group(1)} is declared at global scope"


def faults(path, names):
    code = without_comments_and_literals(path.read_text(encoding="utf-8"))
    for statement, line, opens_block in global_statements(code):
        found = fault(statement, opens_block, names)
        if found:
            yield f"{path}:{line}: {found}"


def main():
    folder = pathlib.Path(sys.argv[1])
    files = sorted(p for p in folder.rglob("*") if p.suffix in (".h", ".cpp"))
    found = [f for path in files for f in faults(path, LESSON_NAMES)]
    print("\n".join(found) or f"{len(files)} files keep the naming rule")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
