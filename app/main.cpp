// The lesson: one window, run until it is closed.
#include "lesson_window/form1.h"
#include "toolkit/application.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  try {
    Application->initialize();
    Application->createForm(Form1);
    Application->run();
  } catch (const Exception& e) {
    Application->showException(e);
    return 1;  // the lesson never started: not a success
  }
  return 0;
}
