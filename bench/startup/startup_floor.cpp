// The floor for start-up figures: the least a Qt Widgets program with a
// window like the lesson's does. A window of the lesson's size with one
// label, one line edit and one push button, shown, then the event loop.
// No layout, no stored definition, no icon, no fonts or palettes of its own.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Перевод двоичных чисел в шестнадцатеричные."));
  window.setFixedSize(544, 375);
  auto* label = new QLabel(QStringLiteral("Исходное двоичное число:"), &window);
  label->setGeometry(8, 24, 244, 24);
  auto* edit = new QLineEdit(QStringLiteral("111111111111"), &window);
  edit->setGeometry(77, 48, 139, 29);
  auto* button = new QPushButton(QStringLiteral("Шаг №1"), &window);
  button->setGeometry(368, 64, 121, 25);
  window.show();
  return QApplication::exec();
}
