"""Every text of the lesson window read from a picture of it: what lies
behind each control's text, the text's colour and their contrast (WCAG 2),
checked at each step of the lesson against the palette Qt gives in the
session, as the palette probe (tests/x11/palette_probe) prints it.

A test mixes ReadableTexts into its TestCase and gives it `window_node` (the
window in the accessibility tree), `screen` and `window` (a support.x_server
Screen and the window's X window), `table` (the lines it prints at the end)
and `screenshot()`, the client area as (BGRA bytes, width in pixels).
`origin`, the client area's place on the screen, is read again before each
picture: a desktop may still move or size a window it has just shown.
"""

import collections
import subprocess
import sys

from support import accessibility, waiting

# The credit line's colour as the window defines it.
NAVY = (0x00, 0x00, 0x80)

# The window's texts, by the control that shows them, and when they show.
START = ("Label1", "Label2", "inDigit", "step1", "step2")
AFTER_STEP1 = START + ("Label4", "Label3", "Label6", "tetr2", "tetr1", "tetr0")
AFTER_STEP2 = AFTER_STEP1 + ("Label5", "Label8", "Label7", "end", "renew")
NAMES = {"Label1": "Исходное двоичное число:", "Label2": "Учебная программа «Тетрады»",
         "Label3": "на тетрады:", "Label4": "Разбиваем двоичное число",
         "Label5": "Заменив терады шестнадцатеричными", "Label6": "_" * 55,
         "Label7": "_" * 55, "Label8": "цифрами, получаем результат:",
         "step1": "Шаг №1", "step2": "Шаг №2", "renew": "Заново"}
BOXES = ("inDigit", "tetr2", "tetr1", "tetr0", "end")

Reading = collections.namedtuple("Reading", "ratio text background")


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def hex_colour(rgb):
    return "#%02x%02x%02x" % rgb


def probe_palette(probe, environment=None):
    """The palette Qt gives a program started with `environment` (this
    process's own when None), as {(group, role): (r, g, b)}."""
    out = subprocess.run([probe], check=True, capture_output=True, text=True,
                         timeout=waiting.WAIT, env=environment).stdout
    colours = {}
    for line in out.splitlines():
        group, role, value = line.split()
        colours[(group, role)] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
    return colours


def read(shot, control):
    """The text of one control in the picture: the colour most common in its
    rectangle (inside a box's or button's frame) is what lies behind it, the
    one that stands out most from that is the text. None while the
    rectangle holds none of the picture's pixels: the accessibility tree may
    give a control's place a moment before the window there is drawn at its
    size."""
    data, stride = shot
    inset = 0 if control.role == "label" else 4
    counts = collections.Counter()
    for row in range(control.y + inset, control.y + control.height - inset):
        start = (row * stride + control.x + inset) * 4
        end = (row * stride + control.x + control.width - inset) * 4
        line = data[start:end]
        for i in range(0, len(line), 4):
            counts[(line[i + 2], line[i + 1], line[i])] += 1
    if not counts:
        return None
    background = counts.most_common(1)[0][0]
    text = max(counts, key=lambda c: contrast(c, background))
    return Reading(contrast(text, background), text, background)


def most_common_colour(shot):
    """The colour that covers most of the picture: the window's own."""
    data, _ = shot
    counts = collections.Counter(
        (data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4))
    return counts.most_common(1)[0][0]


def print_table(heading, table):
    print(f"\n  {heading}, step, text: contrast (text on background)", file=sys.stderr)
    for row in table:
        print("  " + row, file=sys.stderr)


def is_selected(control):
    """Whether the box holds a selection the learner would see."""
    return bool(control.selection) and any(a != b for a, b in control.selection)


class ReadableTexts:
    def controls_by_name(self, shown_names):
        found = {}
        for c in accessibility.controls(self.window_node, self.origin):
            if not c.visible:
                continue
            if c.role == "text":
                # Boxes are known by their place in the window's list.
                continue
            for name, caption in NAMES.items():
                if c.name == caption and name not in found:
                    found[name] = c
                    break
        boxes = [c for c in accessibility.controls(self.window_node, self.origin)
                 if c.role == "text"]
        found.update({name: box for name, box in zip(BOXES, boxes) if box.visible})
        return {name: found[name] for name in shown_names if name in found}

    def check_step(self, style, step, shown_names, palette):
        """Reads every text shown at this step and checks it against
        `palette`; adds a line for each to the table; returns {name:
        (control, reading)}."""
        def readings():
            self.origin = self.screen.client_area(self.window)[:2]
            controls = self.controls_by_name(shown_names)
            shot = self.screenshot()
            return {name: (c, read(shot, c)) for name, c in controls.items()}
        def drawn_active(r):
            # The window manager makes the window active before the program
            # has taken the activation and drawn itself again: until then a
            # selection stands in the inactive group's colours.
            return all((reading.text, reading.background) == (
                palette[("active", "highlighted-text")], palette[("active", "highlight")])
                for c, reading in r.values() if is_selected(c))
        # Drawn once every enabled text stands out from its background at all
        # (a palette may give disabled text its background's colour), as the
        # active window.
        seen = waiting.poll(readings, lambda r: len(r) == len(shown_names) and
                            all(reading is not None for _, reading in r.values()) and
                            all(reading.ratio > 1.2 for c, reading in r.values() if c.enabled)
                            and drawn_active(r))
        self.assertEqual(sorted(seen), sorted(shown_names), f"{step}: the texts shown")
        outside = {name: (c.x, c.y, c.width, c.height) for name, (c, reading) in seen.items()
                   if reading is None}
        self.assertEqual(outside, {}, f"{step}: controls whose places hold no pixel of the "
                         f"window's picture ({self.screenshot()[1]} pixels wide)")
        for name in shown_names:
            control, reading = seen[name]
            # A box's selected text is drawn in the palette's own selection
            # colours, which the window does not define.
            selected = is_selected(control)
            note = ", disabled" if not control.enabled else ", selected" if selected else ""
            self.table.append(f"{style}, {step}, {name}: {reading.ratio:.2f} "
                              f"({hex_colour(reading.text)} on {hex_colour(reading.background)})"
                              + note)
            with self.subTest(palette=style, step=step, text=name):
                if selected:
                    self.assertEqual(
                        (reading.text, reading.background),
                        (palette[("active", "highlighted-text")], palette[("active", "highlight")]),
                        "selected text not in the palette's selection colours")
                elif control.enabled:
                    self.assertGreaterEqual(round(reading.ratio, 2), 4.5, "unreadable")
                else:
                    self.assertEqual(hex_colour(reading.text),
                                     hex_colour(palette[("disabled", "button-text")]),
                                     "a disabled button not in the palette's disabled colour")
        return seen

