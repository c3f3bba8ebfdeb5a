#include "toolkit/caret_blink.h"

#include <QApplication>

namespace toolkit {

// Qt's line edits blink at the application's cursor flash time and follow
// it when it changes: at 0 each stops its blink timer and draws its caret
// shown; at the cycle again each starts it anew, the caret shown first. The
// highlight of a box's current position is its selection, which neither
// touches.
CaretBlinker::CaretBlinker(CaretBlink blink) : blink_(blink) {
  timeout_.setSingleShot(true);
  timeout_.setTimerType(Qt::CoarseTimer);
  timeout_.setInterval(blink_.timeoutMs);
  connect(&timeout_, &QTimer::timeout, this, [] { QApplication::setCursorFlashTime(0); });
  QApplication::setCursorFlashTime(blink_.cycleMs);
  if (blink_.cycleMs > 0) timeout_.start();
}

void CaretBlinker::restart() {
  if (blink_.cycleMs <= 0) return;
  QApplication::setCursorFlashTime(blink_.cycleMs);
  timeout_.start();
}

}  // namespace toolkit
