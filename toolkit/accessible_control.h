// A control as assistive technology sees it: Qt's widget interface whose
// actions go the way the user's do. SetFocus, and Press where a control has
// it, first ask the event core whether the focus may leave the box that has
// it, exactly as a click would; a failed exit check stops the action. Each
// control class gives its own role, texts and Press.
#pragma once

#include <QAccessibleWidget>

namespace toolkit {

class AccessibleControl : public QAccessibleWidget {
 public:
  AccessibleControl(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

  // The action runs later, from the event loop: a failed check or the
  // handler may show a modal box, and the caller (across the accessibility
  // bus) would wait for the box to be closed before hearing back.
  void doAction(const QString& action) override;

 protected:
  // Press, once the focus has moved to the control as a click moves it.
  virtual void press() {}
};

// Installs, once, the factory that gives every widget of class W the
// interface I (made from a W*) instead of Qt's own.
template <typename W, typename I>
void installAccessibleInterface() {
  [[maybe_unused]] static const bool installed = [] {
    QAccessible::installFactory([](const QString&, QObject* object) -> QAccessibleInterface* {
      if (auto* widget = dynamic_cast<W*>(object)) return new I(widget);
      return nullptr;
    });
    return true;
  }();
}

}  // namespace toolkit
