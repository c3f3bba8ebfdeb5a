#include "toolkit/event_core.h"

#include <QKeyEvent>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/core/exceptions.h"
#include "toolkit/core/text_rules.h"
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

// Qt's own handler (or the one installed before ours): never null.
QtMessageHandler gQtHandler = nullptr;
std::string gProgramName;
// The platforms the program gave Qt to try where the user chose none.
std::string gChosenPlatforms;
// Whether Qt has opened the display, and whether a window has been on it
// (read by Qt's Wayland event thread too).
bool gOpened = false;
std::atomic<bool> gShown = false;

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return std::string(name) + (value ? "=\"" + std::string(value) + "\"" : " unset");
}

std::string whatWasTried() {
  const std::string platform =
      gChosenPlatforms.empty() ? variable("QT_QPA_PLATFORM")
                               : "platforms \"" + gChosenPlatforms + "\" for QT_QPA_PLATFORM unset";
  return platform + ", " + variable("WAYLAND_DISPLAY") + ", " + variable("DISPLAY");
}

// Qt 6.4 ends the process with code 1 after one of these warnings when the
// compositor or the X server goes away under it.
bool saysDisplayWentAway(const QString& message) {
  return message.startsWith(QLatin1String("The Wayland connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection experienced a fatal error")) ||
         message.startsWith(QLatin1String("The X11 connection broke"));
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && !gOpened) {
    // No platform plugin could open a display: Qt would abort with advice
    // about reinstalling.
    std::fputs(
        (gProgramName + ": no display could be opened (tried " + whatWasTried() + ")\n").c_str(),
        stderr);
    // Nothing is open yet that needs closing; returning would abort.
    std::_Exit(1);
  }
  if (type == QtWarningMsg && saysDisplayWentAway(message)) {
    // A display that goes away under a shown window is how a log-out reaches
    // the program; nothing of the lesson is kept, so it ends as a close does.
    // Qt's state is beyond use by now: no destructors, no exit handlers.
    if (gShown) std::_Exit(0);
    std::fputs((gProgramName + ": the display went away before the window was shown (" +
                variable("WAYLAND_DISPLAY") + ", " + variable("DISPLAY") + ")\n")
                   .c_str(),
               stderr);
    std::_Exit(1);
  }
  gQtHandler(type, context, message);
}

// On a Wayland session with an X server (DISPLAY set) the program prefers
// that X server, the session's Xwayland: there the desktop frames the window
// itself at the defined outer size and place, shows the program's icon and
// turns the X bell into its alert. Where it cannot be reached, Wayland
// follows. A platform the user chose always wins.
void choosePlatform() {
  const char* display = std::getenv("DISPLAY");
  if (!std::getenv("QT_QPA_PLATFORM") && display && *display) {
    gChosenPlatforms = "xcb;wayland";
    ::setenv("QT_QPA_PLATFORM", gChosenPlatforms.c_str(), 1);
  }
}

}  // namespace

DisplayOpening::DisplayOpening(const char* programPath) {
  const std::string path = programPath ? programPath : "";
  gProgramName = path.substr(path.find_last_of('/') + 1);
  choosePlatform();
  gQtHandler = qInstallMessageHandler(onQtMessage);
}

void DisplayOpening::opened() { gOpened = true; }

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
    if (type == QEvent::Expose) gShown = true;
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
