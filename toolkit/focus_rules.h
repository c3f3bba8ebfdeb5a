// The focus rules: a box whose focus is about to be taken away is asked
// first whether it may go, before the event that would move the focus (a
// click on another control, Tab, a mnemonic) or a move that comes through
// no input event (an assistive technology's action).
#pragma once

class QEvent;
class QObject;
class QWidget;

namespace toolkit {

// A widget whose focus may not be taken away while it objects.
class FocusLeaveCheck {
 public:
  virtual ~FocusLeaveCheck() = default;
  // Throws (after beeping and showing the fault) when the focus must stay.
  virtual void checkFocusLeave() = 0;
};

// The check to run first when delivering `event` to `receiver` would take
// the focus from a widget that has one; null otherwise.
FocusLeaveCheck* focusLeaveCheckFor(QObject* receiver, QEvent* event);

// Whether the focus may go to `target`: runs the exit check of the box that
// has the focus in target's window, as a click on `target` would (with the
// beep and the error box when it fails). For moves that come through no
// input event, such as an assistive technology's actions; events are
// checked by the event core itself.
bool focusMayMoveTo(QWidget* target);

}  // namespace toolkit
