// The desktop as the widget tests want it: beeps are counted in silence, and the
// right-to-left setting and the start-up show command answer what a test
// sets. Everything else is the desktop's own.
#pragma once

#include "toolkit/platform.h"

namespace testsupport {

class TestPlatform final : public toolkit::Platform {
 public:
  // Counted, not sounded: a test run makes no noise.
  void beep() override { ++beeps; }
  bool readsRightToLeft() const override { return rightToLeft; }
  toolkit::ShowCommand startupShowCommand() const override { return showCommand; }

  int beeps = 0;
  bool rightToLeft = false;
  toolkit::ShowCommand showCommand = toolkit::ShowCommand::AsDefined;
};

// The platform of the test program's application object.
TestPlatform& platform();

}  // namespace testsupport
