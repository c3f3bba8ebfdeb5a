// The lesson window with the desktop's own platform (no test stand-in):
// types one key into the number box, waits for any sound to play out, and
// ends. `beep_probe refused` types a letter, which the box refuses with the
// system beep; `beep_probe accepted` types a digit, which it takes silently.
#include <QTest>
#include <cstring>

#include "lesson_window/form1.h"
#include "toolkit/application.h"
#include "toolkit/form_window.h"

int main(int argc, char** argv) {
  const bool refused = argc > 1 && std::strcmp(argv[1], "refused") == 0;
  TApplication application(argc, argv);
  Application->createForm(Form1);
  QWidget& window = Form1->window();
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return 2;
  QTest::keyClick(window.windowHandle(), refused ? 'x' : '1');
  QTest::qWait(1500);
  return 0;
}
