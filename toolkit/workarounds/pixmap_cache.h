// Qt's pixmap cache, which the program does without.
#pragma once

namespace toolkit {

// What Qt does: its pixmap cache keeps the pieces its style and icons
// draw, and trims itself by a timer 30 s after its first entry: once on Qt
// 6.4, then every 10 s until it is empty on Qt 6.8. That woke a lesson left
// waiting long after its caret had stopped. What the program does instead:
// it keeps no pixmap cache, for a repaint of this one small window draws
// those pieces again at no cost worth a wake-up. Needs the Qt application.
// Test: x11_caret_blink_start and x11_caret_blink_box (not one wake-up in
// the minute after the caret's timeout).
void keepNoPixmapCache();

}  // namespace toolkit
