#include "toolkit/application_core.h"

#include <QEvent>
#include <QPixmapCache>
#include <exception>
#include <utility>

#include "toolkit/focus_rules.h"
#include "toolkit/protected_call.h"
#include "toolkit/translations.h"

namespace toolkit {

ApplicationCore::ApplicationCore(int& argc, char** argv, std::unique_ptr<Platform> platform)
    : DisplayOpening(argc > 0 ? argv[0] : nullptr),
      QApplication(argc, argv),
      platform_(std::move(platform)),
      tooltips_(std::make_unique<TooltipController>()) {
  opened();
  // No pixmap cache. Qt's keeps the pieces its style and icons draw, and
  // trims itself by a timer 30 s after its first entry: once on Qt 6.4, then
  // every 10 s until it is empty on Qt 6.8. That woke a lesson left waiting
  // long after its caret had stopped, where a repaint of this one small
  // window draws those pieces again at no cost worth a wake-up.
  QPixmapCache::setCacheLimit(0);
  caret_ = std::make_unique<CaretBlinker>(platform_->caretBlink());
  installQtTranslation();
  // The main form's close ends the program, not the last window's: an error
  // box may be the last one open.
  setQuitOnLastWindowClosed(false);
}

ApplicationCore::~ApplicationCore() = default;

bool ApplicationCore::notify(QObject* receiver, QEvent* event) {
  try {
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose) shown();
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
        type == QEvent::MouseButtonDblClick) {
      tooltips_->dismiss();
      caret_->restart();
    }
    if (type == QEvent::ApplicationActivate && receiver == this) caret_->restart();
    if (FocusLeaveCheck* check = focusLeaveCheckFor(receiver, event)) {
      if (!runProtected([check] { check->checkFocusLeave(); })) return true;
    }
    const bool result = QApplication::notify(receiver, event);
    if (type == QEvent::ApplicationPaletteChange && receiver == this) {
      tooltips_->applyDesktopColours();
    }
    return result;
  } catch (...) {
    // The last net: our own code catches at its own calls (runProtected).
    handleEscaped(std::current_exception());
    return true;
  }
}

Platform& platform() {
  if (ApplicationCore* core = ApplicationCore::instance()) return core->platform();
  static Platform desktop;
  return desktop;
}

}  // namespace toolkit
