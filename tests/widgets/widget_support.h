// Helpers for driving real widgets with real input events in tests.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "test_platform.h"
#include "toolkit/control.h"
#include "toolkit/form.h"
#include "toolkit/form_window.h"
#include "toolkit/mask_edit.h"

namespace testsupport {

struct ShownBox {
  std::string caption;
  std::string text;
  QMessageBox::Icon icon;
  // What labels the box for assistive technology, the labels' names joined.
  std::string labelledBy;
};

inline std::string labelsOf(QWidget* widget) {
  std::string names;
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
  for (const auto& [label, relation] : node->relations(QAccessible::Label)) {
    names += (names.empty() ? "" : " ") + label->text(QAccessible::Name).toStdString();
  }
  return names;
}

// Answers every modal box that comes up with OK, keeping what it showed.
class BoxCloser {
 public:
  BoxCloser() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                       labelsOf(box)});
      box->accept();
    });
    timer_.start();
  }

  std::vector<ShownBox> boxes;

 private:
  QTimer timer_;
};

inline QWidget* windowOf(const TForm& form) { return &form.window(); }

// Shows the form's window and waits until it is active.
inline bool showActive(TForm& form) {
  QWidget* window = windowOf(form);
  window->show();
  window->activateWindow();
  return QTest::qWaitForWindowActive(window);
}

// A press and release of the left button on the control, delivered through
// the window as the platform would, so that focus rules apply.
inline void leftClick(const TControl& control) {
  QWidget* w = control.widget();
  QWidget* window = w->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    w->mapTo(window, w->rect().center()));
}

// Keys go to whatever has the focus, through the window.
inline void key(const TForm& form, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyClick(windowOf(form)->windowHandle(), k, mods);
}

// Types through the window into the focused control, one key at a time.
inline void typeText(const TForm& form, const char* text) {
  QWindow* window = windowOf(form)->windowHandle();
  for (const char32_t c : QString::fromUtf8(text).toUcs4()) {
    if (c < 0x80) {
      QTest::keyClick(window, static_cast<char>(c));
    } else {
      QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                          Qt::NoModifier);
    }
  }
}

// The box's widget as Qt sees it: what it shows and reports.
inline QLineEdit* lineEdit(const TMaskEdit* box) { return static_cast<QLineEdit*>(box->widget()); }

inline QWidget* focusWidget() { return QApplication::focusWidget(); }

}  // namespace testsupport
