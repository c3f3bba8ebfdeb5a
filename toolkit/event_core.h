// The event core: the Qt application under the toolkit. It delivers every
// event inside a protected region, asks a box whose focus is about to be
// taken away whether it may go, dismisses tooltips on keys and clicks, and
// owns the platform object and the tooltip controller. What becomes of an
// exception that escapes is the installed exception handler's business.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <memory>

#include "toolkit/platform.h"
#include "toolkit/tooltips.h"

namespace toolkit {

// Runs code of ours that Qt called (a handler, a check) so that nothing
// thrown crosses Qt's frames: what escapes releases the mouse grab and goes
// to the exception handler. Returns false if something was thrown.
bool runProtected(const std::function<void()>& code);

using ExceptionHandler = std::function<void(std::exception_ptr)>;
// Installs the handler that shows what escapes a protected region; returns
// the one it replaces. With none installed, what escapes is written to
// standard error, never dropped in silence.
ExceptionHandler setExceptionHandler(ExceptionHandler handler);

// A widget whose focus may not be taken away while it objects: the event
// core asks it before delivering an event that would move the focus
// elsewhere (a click on another control, Tab, a mnemonic).
class FocusLeaveCheck {
 public:
  virtual ~FocusLeaveCheck() = default;
  // Throws (after beeping and showing the fault) when the focus must stay.
  virtual void checkFocusLeave() = 0;
};

// Stands before the Qt application while it opens the display and stays
// for the program's life. It chooses the platform where the user chose none
// (the session's X server first where there is one, then Wayland). Where no
// display can be opened, Qt would abort with advice about reinstalling; this
// says what was tried on one line of standard error and ends with exit
// code 1. A display that goes away once a window has been on it (a log-out)
// ends the program quietly with code 0; before that, with a line and code 1.
class DisplayOpening {
 protected:
  explicit DisplayOpening(const char* programPath);
  // The display is open.
  static void opened();
};

class ApplicationCore final : private DisplayOpening, public QApplication {
 public:
  ApplicationCore(int& argc, char** argv, std::unique_ptr<Platform> platform);
  ~ApplicationCore() override;

  // The running core, or null when the Qt application is not ours.
  static ApplicationCore* instance() {
    return dynamic_cast<ApplicationCore*>(QCoreApplication::instance());
  }

  bool notify(QObject* receiver, QEvent* event) override;

  Platform& platform() { return *platform_; }
  TooltipController& tooltips() { return *tooltips_; }

 private:
  FocusLeaveCheck* focusLeaveCheckFor(QObject* receiver, QEvent* event) const;

  std::unique_ptr<Platform> platform_;
  std::unique_ptr<TooltipController> tooltips_;
};

// Whether the focus may go to `target`: runs the exit check of the box that
// has the focus in target's window, as a click on `target` would (with the
// beep and the error box when it fails). For moves that come through no
// input event, such as an assistive technology's actions; events are
// checked by the core itself.
bool focusMayMoveTo(QWidget* target);

// The running core's platform; the desktop's own where no core of ours runs.
Platform& platform();

}  // namespace toolkit
