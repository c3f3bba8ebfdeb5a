#include "toolkit/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAccessibleWidget>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>
#include <QToolTip>
#include <array>
#include <csignal>
#include <filesystem>

#include "toolkit/testing.h"
#include "toolkit/text_rules.h"
#include "toolkit/widgets.h"

TApplication* Application = nullptr;

namespace toolkit {

namespace {

bool gMiddleEast = false;
ShowCommand gShowCommand = ShowCommand::AsDefined;
int gBeeps = 0;

// The error box: plain text (a message is never markup), the title as its
// caption, one OK button and the stop icon, modal for the whole application
// and always left to right. The window that was active is active again after.
void showBox(const std::string& caption, const std::string& text) {
  const QPointer<QWidget> previous = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, QString(), QString::fromStdString(text), QMessageBox::Ok,
                  previous);
  // An empty caption would be filled with the program's name by the window
  // system; a blank shows nothing.
  box.setWindowTitle(caption.empty() ? QStringLiteral(" ") : QString::fromStdString(caption));
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.setLayoutDirection(Qt::LeftToRight);
  box.exec();
  if (previous) {
    previous->activateWindow();
    previous->raise();
  }
}

// SIGTERM, SIGINT and SIGHUP (log-out, shutdown) end the event loop as the
// main window's close does: the handler only writes to a pipe that the loop
// watches.
std::array<int, 2> gSignalPipe{-1, -1};

extern "C" void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

void watchTerminationSignals(QObject* parent) {
  if (gSignalPipe[0] < 0 && ::pipe2(gSignalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [] {
    char buffer[16];
    while (::read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (Application) Application->terminate();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

std::string executablePath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

// A form's window is an application window to assistive technology, not a
// plain panel.
QAccessibleInterface* accessibleForm(const QString& /*className*/, QObject* object) {
  if (auto* window = dynamic_cast<FormWindow*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  return nullptr;
}

}  // namespace

bool runProtected(const std::function<void()>& code) {
  try {
    code();
    return true;
  } catch (...) {
    if (Application) Application->handleException(std::current_exception());
    return false;
  }
}

void beep() {
  ++gBeeps;
  QApplication::beep();
}

bool middleEastEnabled() { return gMiddleEast; }
ShowCommand startupShowCommand() { return gShowCommand; }

namespace testing {
void setMiddleEastEnabled(bool enabled) { gMiddleEast = enabled; }
void setStartupShowCommand(ShowCommand command) { gShowCommand = command; }
int beepCount() { return gBeeps; }
}  // namespace testing

ApplicationCore::ApplicationCore(int& argc, char** argv)
    : QApplication(argc, argv), tooltips_(std::make_unique<TooltipController>()) {
  // The main form's close ends the program (TApplication), not the last
  // window: an error box may be the last one open.
  setQuitOnLastWindowClosed(false);
  watchTerminationSignals(this);
  QAccessible::installFactory(accessibleForm);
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
    if (Application) Application->handleException(std::current_exception());
    return true;
  }
}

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
          QWidget* gets = w;
          while (gets->focusProxy()) gets = gets->focusProxy();
          return gets != focus ? check : nullptr;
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

TooltipController::TooltipController() {
  wait_.setSingleShot(true);
  connect(&wait_, &QTimer::timeout, this, [this] { wake(); });
}

void TooltipController::attach(QWidget* widget, const QString& text) {
  widget->setProperty("toolkitHint", text);
  widget->setMouseTracking(true);
  widget->installEventFilter(this);
}

void TooltipController::dismiss() {
  wait_.stop();
  if (!QToolTip::isVisible()) return;
  // hideText() fades the tip out after a delay; a click or a key removes it
  // at once, so the tip window itself is hidden.
  QToolTip::hideText();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QLatin1String("qtooltip_label")) w->hide();
  }
}

void TooltipController::restartWait(QWidget* widget, int ms) {
  over_ = widget;
  wait_.start(ms);
}

bool TooltipController::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::ToolTip:
      return true;  // Qt's own timing would show it again after every move
    case QEvent::Enter:
      // Qt also sends Enter when a tooltip window opens or closes, without a
      // Leave: only a real arrival starts a visit.
      if (over_ != widget) {
        shownThisVisit_ = false;
        restartWait(widget, QToolTip::isVisible() ? kWaitWhileShownMs : kWaitMs);
      }
      break;
    case QEvent::MouseMove:
      if (!shownThisVisit_) restartWait(widget, kWaitMs);  // the pointer is not at rest yet
      break;
    case QEvent::Leave:
      if (over_ == widget) {
        over_ = nullptr;
        shownThisVisit_ = false;
        dismiss();
      }
      break;
    default:
      break;
  }
  return false;
}

void TooltipController::wake() {
  QWidget* widget = over_;
  if (!widget || shownThisVisit_ || !widget->isEnabled() || !widget->isVisible() ||
      !widget->isActiveWindow()) {
    return;
  }
  const QPoint pointer = QCursor::pos();
  if (!widget->rect().contains(widget->mapFromGlobal(pointer))) return;
  shownThisVisit_ = true;
  QToolTip::showText(pointer, widget->property("toolkitHint").toString(), widget, QRect(),
                     kDisplayMs);
}

}  // namespace toolkit

namespace {

// Qt parses argv for options of its own; it gets the program's name only.
char* programNameOnly(int argc, char** argv) {
  static char fallback[] = "tetrad";
  return argc > 0 && argv && argv[0] ? argv[0] : fallback;
}

int gQtArgc = 1;
std::array<char*, 2> gQtArgv{};

}  // namespace

TApplication::TApplication(int argc, char** argv) : TComponent(nullptr, "Application") {
  gQtArgv = {programNameOnly(argc, argv), nullptr};
  gQtArgc = 1;
  core_ = std::make_unique<toolkit::ApplicationCore>(gQtArgc, gQtArgv.data());
  title_ = toolkit::titleFromExecutablePath(toolkit::executablePath());
  // The title is the application's name on this desktop (window class and
  // taskbar grouping); it is never added to a window's caption.
  QCoreApplication::setApplicationName(QString::fromStdString(title_));
  QGuiApplication::setDesktopFileName(QStringLiteral("tetrad"));
  QApplication::setWindowIcon(toolkit::storedIcon(QStringLiteral("MAINICON")));

  QPalette tips = QToolTip::palette();
  tips.setColor(QPalette::ToolTipBase, toolkit::qtColor(toolkit::Color::InfoBk));
  tips.setColor(QPalette::ToolTipText, toolkit::qtColor(toolkit::Color::InfoText));
  QToolTip::setPalette(tips);
  Application = this;
}

TApplication::~TApplication() {
  // Forms go first, while the Qt application they need still exists.
  destroyComponents();
  Application = nullptr;
}

void TApplication::initialize() {}

void TApplication::adoptForm(TForm& form) {
  if (!mainForm_) mainForm_ = &form;
}

void TApplication::forgetForm(const TForm& form) {
  if (mainForm_ == &form) mainForm_ = nullptr;
}

void TApplication::run() {
  if (!mainForm_) return;
  QWidget& window = mainForm_->window();
  switch (toolkit::startupShowCommand()) {
    case toolkit::ShowCommand::Maximized:
      window.showMaximized();
      break;
    case toolkit::ShowCommand::Minimized:
      window.showMinimized();
      break;
    case toolkit::ShowCommand::AsDefined:
      mainForm_->show();
      break;
  }
  QApplication::exec();
}

void TApplication::terminate() { QCoreApplication::exit(0); }

void TApplication::showException(const Exception& e) {
  toolkit::showBox(title_, toolkit::errorBoxText(e.message()));
}

void TApplication::handleException(std::exception_ptr e) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  try {
    std::rethrow_exception(std::move(e));
  } catch (const EAbort&) {
  } catch (const Exception& error) {
    showException(error);
  } catch (const std::exception& error) {
    toolkit::showBox("Application Error", error.what());
  } catch (...) {
    toolkit::showBox("Application Error", "An error of unknown kind occurred.");
  }
}
