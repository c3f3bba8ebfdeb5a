#include "toolkit/event_core.h"

#include <QKeyEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/exceptions.h"
#include "toolkit/text_rules.h"
#include "toolkit/translations.h"

namespace toolkit {

namespace {

ExceptionHandler& installedHandler() {
  static ExceptionHandler handler;
  return handler;
}

// Without an application to show it, what escaped goes to standard error.
void reportToStandardError(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "%s\n", kUnknownErrorText);
  }
}

void handleEscaped(std::exception_ptr e) {
  // A handler that threw in the middle of a drag leaves no grab behind.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  const ExceptionHandler& handler = installedHandler();
  if (handler) {
    handler(std::move(e));
  } else {
    reportToStandardError(e);
  }
}

QtMessageHandler gBeforeOpening = nullptr;
std::string gProgramName;

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return std::string(name) + (value ? "=\"" + std::string(value) + "\"" : " unset");
}

// Qt ends with a fatal message when no platform plugin can open a display.
void whileOpening(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (gBeforeOpening) gBeforeOpening(type, context, message);
    return;
  }
  const std::string line = gProgramName + ": no display could be opened (tried " +
                           variable("QT_QPA_PLATFORM") + ", " + variable("WAYLAND_DISPLAY") + ", " +
                           variable("DISPLAY") + ")\n";
  std::fputs(line.c_str(), stderr);
  // Nothing is open yet that needs closing; returning would abort.
  std::_Exit(1);
}

}  // namespace

DisplayOpening::DisplayOpening(const char* programPath) {
  const std::string path = programPath ? programPath : "";
  gProgramName = path.substr(path.find_last_of('/') + 1);
  gBeforeOpening = qInstallMessageHandler(whileOpening);
}

void DisplayOpening::opened() { qInstallMessageHandler(gBeforeOpening); }

bool runProtected(const std::function<void()>& code) {
  try {
    code();
    return true;
  } catch (...) {
    handleEscaped(std::current_exception());
    return false;
  }
}

ExceptionHandler setExceptionHandler(ExceptionHandler handler) {
  return std::exchange(installedHandler(), std::move(handler));
}

ApplicationCore::ApplicationCore(int& argc, char** argv, std::unique_ptr<Platform> platform)
    : DisplayOpening(argc > 0 ? argv[0] : nullptr),
      QApplication(argc, argv),
      platform_(std::move(platform)),
      tooltips_(std::make_unique<TooltipController>()) {
  opened();
  installQtTranslation();
  // The main form's close ends the program, not the last window's: an error
  // box may be the last one open.
  setQuitOnLastWindowClosed(false);
}

ApplicationCore::~ApplicationCore() = default;

bool ApplicationCore::notify(QObject* receiver, QEvent* event) {
  try {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::MouseButtonPress ||
        type == QEvent::MouseButtonDblClick) {
      tooltips_->dismiss();
    }
    if (FocusLeaveCheck* check = focusLeaveCheckFor(receiver, event)) {
      if (!runProtected([check] { check->checkFocusLeave(); })) return true;
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The last net: our own code catches at its own calls (runProtected).
    handleEscaped(std::current_exception());
    return true;
  }
}

namespace {

// The widget that takes the focus when `widget` is given it.
QWidget* focusTaker(QWidget* widget) {
  while (widget->focusProxy()) widget = widget->focusProxy();
  return widget;
}

}  // namespace

// The check to run first when delivering `event` would take the focus from
// a widget that has one; null otherwise. Mirrors Qt's own rules: a press gives
// the focus to the first enabled click-focus widget from the target upwards;
// Tab and Backtab without Ctrl or Alt move it along the chain.
FocusLeaveCheck* ApplicationCore::focusLeaveCheckFor(QObject* receiver, QEvent* event) const {
  if (!receiver->isWidgetType()) return nullptr;
  auto* target = static_cast<QWidget*>(receiver);
  // A press may come to a window that is not active yet: its own focus
  // widget is the one that would lose the focus.
  const bool press =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  QWidget* focus = press ? target->window()->focusWidget() : focusWidget();
  auto* check = dynamic_cast<FocusLeaveCheck*>(focus);
  if (!check) return nullptr;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (target->window() != focus->window()) return nullptr;
      for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
          return focusTaker(w) != focus ? check : nullptr;
        }
      }
      return nullptr;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      const bool moves =
          tab && target == focus && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
      return moves ? check : nullptr;
    }
    case QEvent::Shortcut:
      return target != focus && target->window() == focus->window() ? check : nullptr;
    default:
      return nullptr;
  }
}

bool focusMayMoveTo(QWidget* target) {
  QWidget* gets = focusTaker(target);
  QWidget* focus = gets->window()->focusWidget();
  auto* check = focus != gets ? dynamic_cast<FocusLeaveCheck*>(focus) : nullptr;
  return !check || runProtected([check] { check->checkFocusLeave(); });
}

Platform& platform() {
  if (ApplicationCore* core = ApplicationCore::instance()) return core->platform();
  static Platform desktop;
  return desktop;
}

}  // namespace toolkit
