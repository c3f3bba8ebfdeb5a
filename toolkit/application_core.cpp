/*
 * Builds the Qt application with its platform, tooltips and caret, then puts each event through
 * one notify override. There, keys and clicks first dismiss tooltips and restart the blink, a
 * focus check may stop the event, and only then does Qt deliver it; an exception that still
 * escapes ends in the final catch.
 */
#include "toolkit/application_core.h"

#include <QEvent>
#include <exception>
#include <utility>

#include "toolkit/focus_rules.h"
#include "toolkit/protected_call.h"
#include "toolkit/translations.h"
#include "toolkit/workarounds/pixmap_cache.h"

namespace toolkit {

ApplicationCore::ApplicationCore(int& argc, char** argv, std::unique_ptr<Platform> platform)
    : DisplayOpening(argc > 0 ? argv[0] : nullptr),
      QApplication(argc, argv),
      platform_(std::move(platform)),
      tooltips_(std::make_unique<TooltipController>()) {
  opened();
  keepNoPixmapCache();
  // Needs both platform_ and the constructed Qt application, whose cursor flash time it sets at
  // once.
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
      // A check that does not complete keeps the event from its receiver; true reports it as
      // handled.
      if (!runProtected([check] { check->checkFocusLeave(); })) return true;
    }
    const bool result = QApplication::notify(receiver, event);
    // Done after delivery, so that Qt has handled the palette change first.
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
