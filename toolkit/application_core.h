// The event core: the Qt application under the toolkit. It delivers every
// event inside a protected region, asks a box whose focus is about to be
// taken away whether it may go (the focus rules), dismisses tooltips on
// keys and clicks and starts the caret's blink again on them, and owns the
// platform object, the tooltip controller and the caret's blink.
#pragma once

#include <QApplication>
#include <memory>

#include "toolkit/caret_blink.h"
#include "toolkit/display_opening.h"
#include "toolkit/platform.h"
#include "toolkit/tooltips.h"

namespace toolkit {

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
  std::unique_ptr<Platform> platform_;
  std::unique_ptr<TooltipController> tooltips_;
  std::unique_ptr<CaretBlinker> caret_;
};

// The running core's platform; the desktop's own where no core of ours runs.
Platform& platform();

}  // namespace toolkit
