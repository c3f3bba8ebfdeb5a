#!/usr/bin/python3
"""One whole lesson on a real X server, with real input: the learner types a
number into the focused box, presses Tab, clicks «Шаг №1», «Шаг №2» and
«Заново». What the window shows is read from the accessibility tree after
each step, so every control is also checked to be there for a screen reader
with its role, caption or text, and visible and enabled states.

    run_on_xvfb.py --atspi -- lesson_test.py PATH/TO/tetrad
"""

import collections
import unittest

from support import accessibility, lesson, programs, waiting, window_manager, xdotool
from support.programs import Program

TETRAD = None  # set from the command line

# What one control should show: its role, its caption or text, its place in
# the client area and its size (None: the size follows the text), and whether
# it is visible and enabled.
Shown = collections.namedtuple("Shown", "role text position size visible enabled")

# Every control, in the order the window lists them, as the window starts;
# its place and size are the definition's.
START = {name: Shown(role, text, lesson.PLACES[name], lesson.SIZES[name], visible, enabled)
         for name, (role, text, visible, enabled) in {
    "Label1": ("label", "Исходное двоичное число:", True, True),
    "Label2": ("label", "Учебная программа «Тетрады»", True, True),
    "Label3": ("label", "на тетрады:", False, True),
    "Label4": ("label", "Разбиваем двоичное число", False, True),
    "Label5": ("label", "Заменив терады шестнадцатеричными", False, True),
    "Label6": ("label", "_" * 55, False, True),
    "Label7": ("label", "_" * 55, False, True),
    "Label8": ("label", "цифрами, получаем результат:", False, True),
    "inDigit": ("text", "111111111111", True, True),
    "step1": ("push button", "Шаг №1", True, True),
    "step2": ("push button", "Шаг №2", True, False),
    "tetr2": ("text", "    ", False, True),
    "tetr1": ("text", "    ", False, True),
    "tetr0": ("text", "    ", False, True),
    "end": ("text", "FFF", False, True),
    "renew": ("push button", "Заново", False, True),
}.items()}


# What a screen reader announces each control that takes the focus by.
NAMES = {
    "inDigit": "Исходное двоичное число:",
    "step1": "Шаг №1",
    "step2": "Шаг №2",
    "tetr2": "Первая тетрада",
    "tetr1": "Вторая тетрада",
    "tetr0": "Третья тетрада",
    "end": "Заменив терады шестнадцатеричными цифрами, получаем результат:",
    "renew": "Заново",
}


def changed(view, **changes):
    """`view` with some fields of some controls replaced."""
    result = dict(view)
    for name, fields in changes.items():
        result[name] = result[name]._replace(**fields)
    return result


def differences(shown, expected):
    """What the window shows that it should not, one line per fault."""
    if len(shown) != len(expected):
        return [f"{len(shown)} controls in the tree, expected {len(expected)}: {shown}"]
    faults = []
    for control, (name, want) in zip(shown, expected.items()):
        wanted = {"role": want.role, "text": want.text, "visible": want.visible,
                  "enabled": want.enabled}
        # A hidden control has no place on the screen to check.
        if want.visible:
            wanted["x"], wanted["y"] = want.position
            if want.size:
                wanted["width"], wanted["height"] = want.size
        for field, value in wanted.items():
            if getattr(control, field) != value:
                faults.append(f"{name}: {field} is {getattr(control, field)!r}, "
                              f"expected {value!r}")
    return faults


class Lesson(window_manager.ManagedScreenTest):
    def check(self, step, expected, focused):
        """Waits until the window shows `expected` with the focus on
        `focused` (None: on no control), and fails with every difference if it does not."""
        def faults():
            shown = accessibility.controls(self.window_node, self.origin)
            found = differences(shown, expected)
            focus = [name for c, name in zip(shown, expected) if c.focused]
            if focus != ([focused] if focused else []):
                found.append(f"focus on {focus}, expected on {focused!r}")
            return found, shown

        found, shown = waiting.poll(faults, lambda f: not f[0])
        self.assertEqual(found, [], f"after {step}")
        return dict(zip(expected, shown))

    def click(self, button):
        (x, y), (width, height) = START[button].position, START[button].size
        xdotool.click(self.origin[0] + x + width // 2, self.origin[1] + y + height // 2)

    def test_whole_lesson_with_real_input(self):
        with Program(TETRAD) as program:
            window = self.screen.wait_for_window(program, lesson.CAPTION)
            self.manager.wait_until_active(window)
            # The definition's place and size are those of the framed window
            # (Qt fits the client area once the frame is known).
            outer = waiting.poll(lambda: self.screen.outer_area(window),
                                 lambda area: area == lesson.OUTER_AREA)
            self.assertEqual(outer, lesson.OUTER_AREA, "the window with its frame")
            self.origin = self.screen.client_area(window)[:2]
            tops = accessibility.top_level_nodes(accessibility.accessible_application(program))
            self.assertEqual([n.name for n in tops], [lesson.CAPTION],
                             "one window in the tree, named by its caption")
            self.window_node = tops[0]

            shown = self.check("the start", START, focused="inDigit")
            self.assertEqual({name: shown[name].name for name in NAMES}, NAMES)
            self.assertEqual(shown["inDigit"].selection, [(0, 12)], "the whole number selected")

            xdotool.type_text("101011110000")
            typed = changed(START, inDigit={"text": "101011110000"})
            self.check("typing the number", typed, focused="inDigit")

            xdotool.press("Tab")
            self.check("Tab", typed, focused="step1")

            self.click("step1")
            after_step1 = changed(
                typed, step1={"enabled": False}, step2={"enabled": True},
                Label3={"visible": True}, Label4={"visible": True}, Label6={"visible": True},
                tetr2={"visible": True, "text": "1010"}, tetr1={"visible": True, "text": "1111"},
                tetr0={"visible": True, "text": "0000"})
            # The clicked button, now disabled, leaves the focus with the window.
            self.check("«Шаг №1»", after_step1, focused=None)

            self.click("step2")
            after_step2 = changed(
                after_step1, step2={"enabled": False}, renew={"visible": True},
                Label5={"visible": True}, Label7={"visible": True}, Label8={"visible": True},
                end={"visible": True, "text": "AF0"})
            self.check("«Шаг №2»", after_step2, focused=None)

            # Back to the start; the hidden boxes keep what the steps wrote.
            self.click("renew")
            renewed = changed(
                after_step2, inDigit={"text": "111111111111"}, step1={"enabled": True},
                **{name: {"visible": False} for name in (
                    "Label3", "Label4", "Label5", "Label6", "Label7", "Label8",
                    "tetr2", "tetr1", "tetr0", "end", "renew")})
            self.check("«Заново»", renewed, focused=None)

            self.screen.send_delete_window(window)
            self.assertEqual(program.exit_code(), 0, program.describe())


if __name__ == "__main__":
    TETRAD = programs.take_program_argument()
    unittest.main(verbosity=2)
