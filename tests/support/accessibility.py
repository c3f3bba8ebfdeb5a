"""The program's windows as assistive technology reads them: the
accessibility tree, through Debian's pyatspi; loaded only by the tests that
read it, since it needs the accessibility bus."""

import warnings

from support.waiting import poll


def _pyatspi():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", ImportWarning)
        import pyatspi
    return pyatspi


def _quiet(function):
    """pyatspi calls deprecated functions of its own library on every use."""
    def quiet(*args, **kwargs):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", DeprecationWarning)
            return function(*args, **kwargs)
    return quiet


@_quiet
def _applications_of(pid):
    """The applications on the accessibility bus that are the process `pid`."""
    desktop = _pyatspi().Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                yield app
        except Exception:  # an application that just left the bus
            continue


def accessible_application(program):
    """The program's node in the accessibility tree, once it has a window there."""
    def find():
        return next((app for app in _applications_of(program.pid) if app.childCount), None)

    app = poll(find, lambda a: a is not None or not program.running())
    if app is None:
        raise AssertionError(f"the program never appeared in the accessibility tree; "
                             f"{program.describe()}")
    return app


def accessible_applications_of(pid):
    """(name, toolkit) of each application on the accessibility bus that is
    the process `pid`."""
    return [(app.name, app.get_toolkit_name()) for app in _applications_of(pid)]


class Control:
    """What assistive technology learns about one control."""

    __slots__ = ("role", "name", "text", "visible", "enabled", "focused", "selection",
                 "x", "y", "width", "height")

    def __repr__(self):
        return (f"<{self.role} {self.text!r} visible={self.visible} enabled={self.enabled} "
                f"focused={self.focused} at {self.x},{self.y} {self.width}x{self.height}>")


# The roles of the toolkit's controls, by the role itself and not by its name,
# which AT-SPI changes between releases (2.46 "push button", 2.56 "button");
# the containers between are not controls.
def _control_roles(pyatspi):
    return {pyatspi.ROLE_LABEL: "label", pyatspi.ROLE_PUSH_BUTTON: "push button",
            pyatspi.ROLE_TEXT: "text"}


@_quiet
def controls(window_node, origin=(0, 0)):
    """The controls under a window's node in tree order, as Control objects.
    Positions are relative to `origin` (the client area's screen position);
    labels and buttons are known by their name, boxes by their text."""
    pyatspi = _pyatspi()
    # The library keeps what it read before; the program changes it all the time.
    window_node.clear_cache()
    roles = _control_roles(pyatspi)
    found = []

    def walk(node):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_NOTIFICATION:
                continue  # what the window says, never shown: no control
            role = roles.get(child.getRole())
            if role is not None:
                found.append(_control(pyatspi, child, role, origin))
            walk(child)

    walk(window_node)
    return found


def _control(pyatspi, node, role, origin):
    c = Control()
    c.role = role
    c.name = node.name
    states = node.getState()
    c.visible = states.contains(pyatspi.STATE_VISIBLE) and states.contains(pyatspi.STATE_SHOWING)
    c.enabled = states.contains(pyatspi.STATE_ENABLED) and states.contains(pyatspi.STATE_SENSITIVE)
    c.focused = states.contains(pyatspi.STATE_FOCUSED)
    c.selection = None
    if role == "text":
        text = node.queryText()
        c.text = text.getText(0, -1)
        c.selection = [tuple(text.getSelection(i)) for i in range(text.getNSelections())]
    else:
        c.text = node.name
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    c.x, c.y = box.x - origin[0], box.y - origin[1]
    c.width, c.height = box.width, box.height
    return c


@_quiet
def extents(node):
    """(x, y, width, height) of a node on the screen, as the program gives it."""
    box = node.queryComponent().getExtents(_pyatspi().DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def top_level_nodes(app):
    app.clear_cache()
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


@_quiet
def press_button(window_node, name):
    """Presses the window's button `name` as assistive technology does (its
    action), where no pointer can reach the window."""
    pyatspi = _pyatspi()

    def find(node):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is None:
                continue
            if child.getRole() == pyatspi.ROLE_PUSH_BUTTON and child.name == name:
                return child
            found = find(child)
            if found is not None:
                return found
        return None

    window_node.clear_cache()
    button = find(window_node)
    if button is None:
        raise AssertionError(f"no button {name!r} in the window")
    action = button.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click"):
            action.doAction(i)
            return
    raise AssertionError(f"the button {name!r} offers no press: "
                         f"{[action.getName(i) for i in range(action.nActions)]}")
