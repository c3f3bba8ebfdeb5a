// The text caret's blink: at the desktop's pace while the learner types or
// clicks, and steady, shown, once the desktop's timeout has passed without
// either, as in GTK programs: a lesson left waiting then wakes the program
// not at all. The next key or click, or the application becoming active
// again, starts the blink anew. The event core calls restart().
#pragma once

#include <QObject>
#include <QTimer>

#include "toolkit/platform.h"

namespace toolkit {

class CaretBlinker final : public QObject {
 public:
  // Needs the Qt application; the blink runs from now.
  explicit CaretBlinker(CaretBlink blink);
  // Blinking again, for the timeout from now.
  void restart();

 private:
  CaretBlink blink_;
  QTimer timeout_;
};

}  // namespace toolkit
