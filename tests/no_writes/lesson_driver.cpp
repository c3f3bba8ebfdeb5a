// Plays one lesson inside the real program, as a learner would, on Qt's
// offscreen platform where no input can come from outside. Loaded with
// LD_PRELOAD; it starts with the program's QApplication, waits for the lesson
// window, types a number, presses «Шаг №1», «Шаг №2» and «Заново», then closes
// the window, which ends the program (with LESSON_DRIVER_END=sigterm it sends
// the program SIGTERM instead, as a log-out does). It reports on standard error and
// touches no file, so that everything the trace shows is the program's.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

constexpr char kNumber[] = "101011110001";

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

void play() {
  auto* number = find<QLineEdit>("inDigit");
  auto* result = find<QLineEdit>("end");
  if (number == nullptr || result == nullptr) {
    report(QStringLiteral("the lesson window has no inDigit or end box"));
    return;
  }
  number->setFocus();
  QTest::keyClick(number, Qt::Key_Home);
  QTest::keyClicks(number, QLatin1String(kNumber));
  if (number->text() != QLatin1String(kNumber)) {
    report(
        QStringLiteral("typed %1, the box shows '%2'").arg(QLatin1String(kNumber), number->text()));
    return;
  }
  if (!press("step1") || !press("step2")) return;
  if (!result->isVisible()) {
    report(QStringLiteral("the result box is hidden after step 2"));
    return;
  }
  const QString hex = result->text();
  if (!press("renew")) return;
  report(QStringLiteral("done: %1 -> %2").arg(QLatin1String(kNumber), hex));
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
