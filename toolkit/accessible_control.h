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

  // Qt reports each label whose buddy the control is as a labelled-by
  // relation of its own, and screen readers read the first one only: a
  // control named by a two-line caption would be announced by half of it.
  // Such a control is then known by its name alone, which holds the
  // captions of all its labels in order (the form sets it).
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
      QAccessible::Relation match) const override;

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
