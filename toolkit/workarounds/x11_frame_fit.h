// The frame round a top-level window and the size of its client area, for
// fitting a window's outer size once it is framed: as the window manager
// declares the frame, and asked for without a place.
//
// What Qt does (6.4 and 6.8) on X, seen under GNOME Shell 48 (mutter's frames
// drawn by its own X client), where a new window is framed in steps: mutter
// first reparents the window into a frame that still stands at the screen's
// corner, with the window at the frame's corner and no _NET_FRAME_EXTENTS
// yet, and only then moves the frame to its place and the window into it.
//  - Qt takes a window's place from the server when it handles a
//    ConfigureNotify, not from the event, so a notice handled in between
//    gives the window the place 0,0 until the next one.
//  - Qt's frame margins, while the window manager has not declared them,
//    are measured from the window tree: in between, the frame's invisible
//    resize borders all fall to the right and the bottom (28 × 68 pixels
//    instead of 0 × 39).
//  - A resize asks for the place Qt holds as well (QWindow::resize), and a
//    window manager takes it as a move: the lesson came to the work area's
//    corner, 0,32, in about one start in 15, and cut to 516 × 346 in some
//    of those.
// What the program does instead: it fits the outer size only to a frame the
// window manager has declared (_NET_FRAME_EXTENTS), and asks for the new
// size alone, leaving the place to the window manager. On other platforms,
// Qt's frame margins and QWidget::resize.
// Test: x11_framing_steps (a window manager that frames in those steps).
#pragma once

#include <QMargins>
#include <optional>

class QSize;
class QWidget;

namespace toolkit {

// The frame round the top-level `window`, in Qt's device-independent
// pixels: on X the extents its window manager has declared, none until
// it has; elsewhere Qt's frame margins.
std::optional<QMargins> declaredFrame(QWidget& window);

// Gives the top-level `window`'s client area `size` (bounded by its minimum
// and maximum sizes), leaving its place as it is.
void resizeClientArea(QWidget& window, const QSize& size);

}  // namespace toolkit
