// The desktop as the widget tests want it: beeps are counted in silence,
// announcements recorded, and the
// right-to-left setting and the start-up show command answer what a test
// sets. Everything else is the desktop's own.
#pragma once

#include <string>
#include <vector>

#include "toolkit/platform.h"

namespace testsupport {

class TestPlatform final : public toolkit::Platform {
 public:
  // Counted, not sounded: a test run makes no noise.
  void beep() override { ++beeps; }
  bool readsRightToLeft() const override { return rightToLeft; }
  toolkit::ShowCommand startupShowCommand() const override { return showCommand; }
  // Heard and declined, so that the way without an announcement event (an
  // object of role notification shown) is what the tests see on every Qt.
  bool announce(QWidget& /*source*/, const std::string& text) override {
    announced.push_back(text);
    return false;
  }

  int beeps = 0;
  std::vector<std::string> announced;
  bool rightToLeft = false;
  toolkit::ShowCommand showCommand = toolkit::ShowCommand::AsDefined;
};

// The platform of the test program's application object.
TestPlatform& platform();

}  // namespace testsupport
