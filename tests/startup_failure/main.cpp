// A program that cannot start: its only form has no stored definition. It
// starts as the lesson does, so the failure takes the same way out: one error
// box, then exit code 1. tests/x11/startup_failure_test.py runs it on a real
// X server.
#include "toolkit/application.h"
#include "toolkit/forms.h"

namespace {

class TMissingForm : public TForm {
 public:
  TMissingForm(TComponent* owner) : TForm(owner, "TMissingForm", {}) {}
};

TMissingForm* MissingForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  try {
    Application->initialize();
    Application->createForm(MissingForm);
    Application->run();
  } catch (const Exception& e) {
    Application->showException(e);
    return 1;
  }
  return 0;
}
