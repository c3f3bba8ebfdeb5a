/*
 * Carries out focus and press requests from assistive technology in a queued call that checks the
 * control again before acting, leaves other actions to Qt, and filters the label relations Qt
 * reports.
 */
#include "toolkit/accessible_control.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "toolkit/focus_rules.h"
#include "toolkit/protected_call.h"

namespace toolkit {

void AccessibleControl::doAction(const QString& action) {
  const bool pressing = action == pressAction() && actionNames().contains(action);
  if (action != setFocusAction() && !pressing) {
    QAccessibleWidget::doAction(action);
    return;
  }
  // The interface lives as long as its widget, and the call is dropped if
  // the widget goes first.
  QWidget* target = widget();
  QMetaObject::invokeMethod(
      target,
      [this, target, pressing] {
        // Tested when the queued call runs, since the control may have been disabled or hidden
        // after the request; the focus rules are asked last, only for a control that can still
        // act.
        if (!target->isEnabled() || !target->isVisible() || !focusMayMoveTo(target)) return;
        if (!pressing) {
          target->setFocus(Qt::OtherFocusReason);
        } else {
          // A control without click focus is pressed while the focus stays where it is.
          if (target->focusPolicy() & Qt::ClickFocus) target->setFocus(Qt::MouseFocusReason);
          runProtected([this] { press(); });
        }
      },
      Qt::QueuedConnection);
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> AccessibleControl::relations(
    QAccessible::Relation match) const {
  auto found = QAccessibleWidget::relations(match);
  const auto isLabel = [](const auto& relation) { return relation.second == QAccessible::Label; };
  // One label keeps its relation; with two, both go, not just the second.
  if (std::count_if(found.cbegin(), found.cend(), isLabel) > 1) found.removeIf(isLabel);
  return found;
}

}  // namespace toolkit
