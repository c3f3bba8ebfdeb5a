"""Input sent through the X server as a user sends it, by xdotool: the
pointer moved and clicked, keys pressed and text typed."""

from support.programs import command


def run(*args):
    command("xdotool", *args)


def click(x, y):
    """A left click at the screen position, the pointer moved there first."""
    run("mousemove", "--sync", x, y, "click", "1")


def type_text(text):
    run("type", "--delay", "20", text)


def press(*keys):
    run("key", *keys)

