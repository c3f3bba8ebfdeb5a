// Plays one lesson inside the real program, as a learner would. Loaded with
// LD_PRELOAD; it starts with the program's QApplication, waits for the lesson
// window, types the number LESSON_DRIVER_NUMBER names, presses «Шаг №1»,
// «Шаг №2» and «Заново», then closes the window, which ends the program (with
// LESSON_DRIVER_END=sigterm it sends the program SIGTERM instead, as a log-out
// does). It sends its input to the widgets themselves (QTest), on Qt's
// offscreen platform as on X, and reports on standard error what the boxes
// showed: the tetrads after «Шаг №1», the result after «Шаг №2», for the
// caller to judge. It touches no file, so that everything the trace shows is
// the program's.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

void report(const QString& text) {
  std::fprintf(stderr, "lesson-driver: %s\n", text.toLocal8Bit().constData());
}

template <class Widget>
Widget* find(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* widget = top->findChild<Widget*>(QLatin1String(name))) return widget;
  }
  return nullptr;
}

// Clicks the button the way the mouse does; false if a learner could not.
bool press(const char* name) {
  auto* button = find<QPushButton>(name);
  if (button == nullptr || !button->isVisible() || !button->isEnabled()) {
    report(QStringLiteral("cannot press %1: missing, hidden or disabled").arg(QLatin1String(name)));
    return false;
  }
  QTest::mouseClick(button, Qt::LeftButton);
  return true;
}

// The text of a box, or why there is none to read.
QString shown(const char* name) {
  auto* box = find<QLineEdit>(name);
  if (box == nullptr) return QStringLiteral("(no %1 box)").arg(QLatin1String(name));
  if (!box->isVisible()) return QStringLiteral("(%1 hidden)").arg(QLatin1String(name));
  return box->text();
}

void play() {
  const QString digits = qEnvironmentVariable("LESSON_DRIVER_NUMBER");
  auto* number = find<QLineEdit>("inDigit");
  if (number == nullptr) {
    report(QStringLiteral("the lesson window has no inDigit box"));
    return;
  }
  number->setFocus();
  QTest::keyClick(number, Qt::Key_Home);
  QTest::keyClicks(number, digits);
  report(QStringLiteral("typed %1, the box shows %2").arg(digits, number->text()));
  if (!press("step1")) return;
  report(QStringLiteral("tetrads %1 %2 %3").arg(shown("tetr2"), shown("tetr1"), shown("tetr0")));
  if (!press("step2")) return;
  report(QStringLiteral("result %1").arg(shown("end")));
  if (!press("renew")) return;
  report(QStringLiteral("started again, the number box shows %1").arg(number->text()));
  if (qEnvironmentVariable("LESSON_DRIVER_END") == QLatin1String("sigterm")) {
    std::raise(SIGTERM);
  } else {
    number->window()->close();
  }
}

// Waits for the lesson window to be shown, then plays.
void waitForWindow() {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, qApp, [timer] {
    auto* first = find<QPushButton>("step1");
    if (first == nullptr || !first->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    play();
  });
  timer->start(50);
}

void start() { QMetaObject::invokeMethod(qApp, &waitForWindow, Qt::QueuedConnection); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(start)
