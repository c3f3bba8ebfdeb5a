#!/usr/bin/python3
"""The real program built without its stored window definition, on a real X server: the only
window it shows is one error box, captioned with the program's title,
naming the missing form and showing the application's icon; however the box is dismissed, the program then ends
with exit code 1.

    run_on_xvfb.py --atspi -- startup_failure_test.py PATH/TO/Startup_FAILURE.x11
"""

import unittest

from support import accessibility, icons, programs, window_manager, xdotool
from support.programs import Program

PROGRAM = None  # set from the command line
# The title rule applied to the file name "Startup_FAILURE.x11".
TITLE = "Startup_failure"


class StartupFailure(window_manager.ManagedScreenTest):
    def check_only_window_is_the_error_box(self, program, box):
        self.assertEqual(self.screen.windows_of(program.pid), [box],
                         "the error box is the only window")
        self.assertEqual(self.screen.caption(box), TITLE)
        self.assertEqual(self.screen.wm_class(box)[1], TITLE, "window class")
        # The box has no icon of its own: it shows the application's, both
        # of the program's pictures, each pixel as in its XPM file.
        shown = self.screen.icon_images(box)
        self.assertEqual(sorted(shown or {}), [(size, size) for size in icons.SIZES],
                         "the icon's images")
        for size in icons.SIZES:
            self.assertIsNone(icons.differences(shown[(size, size)], icons.picture(size)),
                              f"the {size} pixel image of _NET_WM_ICON")

    def test_error_box_then_exit_code_one(self):
        def click_ok(ok):
            xdotool.click(ok.x + ok.width // 2, ok.y + ok.height // 2)

        dismissals = {
            "Enter": lambda ok: xdotool.press("Return"),
            "click on OK": click_ok,
            "Alt+F4": lambda ok: xdotool.press("alt+F4"),
        }
        for how, dismiss in dismissals.items():
            with self.subTest(how), Program(PROGRAM) as program:
                box = self.screen.wait_for_window(program)
                self.manager.wait_until_active(box)
                self.check_only_window_is_the_error_box(program, box)

                tops = accessibility.top_level_nodes(accessibility.accessible_application(program))
                self.assertEqual([(n.getRoleName(), n.name) for n in tops], [("alert", TITLE)])
                label, ok = accessibility.controls(tops[0])
                self.assertEqual(
                    [(c.role, c.text, c.visible, c.enabled, c.focused) for c in (label, ok)],
                    [("label", "Resource TForm1 not found.", True, True, False),
                     ("push button", "OK", True, True, True)])
                # Nothing else has appeared meanwhile.
                self.check_only_window_is_the_error_box(program, box)

                dismiss(ok)
                self.assertEqual(program.exit_code(), 1, program.describe())

    def test_a_name_that_begins_with_a_dot_gives_a_blank_caption(self):
        # The title is empty; the window system must not fill the caption with
        # the program's name instead.
        with programs.copy_named(PROGRAM, ".startup_failure") as hidden, Program(hidden) as program:
            box = self.screen.wait_for_window(program)
            self.manager.wait_until_active(box)
            self.assertEqual(self.screen.caption(box).strip(), "")
            xdotool.press("Return")
            self.assertEqual(program.exit_code(), 1, program.describe())


if __name__ == "__main__":
    PROGRAM = programs.take_program_argument()
    unittest.main(verbosity=2)
