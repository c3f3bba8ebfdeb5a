// The part of a screen that windows may cover, as Qt reads it from the
// window manager's work area, mended where the manager publishes it in
// other units than the X screen's.
#pragma once

class QRect;
class QScreen;

namespace toolkit {

// What KWin 6 does on Xwayland, drawing X clients at the session's scale
// itself: it publishes _NET_WORKAREA in its own logical pixels rather than
// the X screen's, 0,0,853,643 on a 1280x1024 root at 150 % (Debian 13).
// What Qt does: it divides that by the ratio once more, and the area ends
// at the screen's edge divided by the ratio (569 of 853). What the program
// does instead: an area whose right or bottom edge, multiplied by the ratio
// again, meets the screen's own is taken as such and multiplied back; a
// real panel would have to cover a third of the screen at 150 % (half of it
// at 200 %) for its area to end there. Elsewhere, and on other platforms,
// Qt's available geometry as it stands.
// Test: x11_screen_fit (a work area published in the compositor's pixels).
QRect mendedAvailableArea(const QScreen& screen);

}  // namespace toolkit
