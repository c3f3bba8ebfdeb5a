#include "toolkit/focus_rules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "toolkit/protected_call.h"

namespace toolkit {

namespace {

// The widget that takes the focus when `widget` is given it.
QWidget* focusTaker(QWidget* widget) {
  while (widget->focusProxy()) widget = widget->focusProxy();
  return widget;
}

}  // namespace

// Mirrors Qt's own rules: a press gives the focus to the first enabled
// click-focus widget from the target upwards; Tab and Backtab without Ctrl
// or Alt move it along the chain.
FocusLeaveCheck* focusLeaveCheckFor(QObject* receiver, QEvent* event) {
  if (!receiver->isWidgetType()) return nullptr;
  auto* target = static_cast<QWidget*>(receiver);
  // A press may come to a window that is not active yet: its own focus
  // widget is the one that would lose the focus.
  const bool press =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
  QWidget* focus = press ? target->window()->focusWidget() : QApplication::focusWidget();
  auto* check = dynamic_cast<FocusLeaveCheck*>(focus);
  if (!check) return nullptr;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (target->window() != focus->window()) return nullptr;
      for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
          return focusTaker(w) != focus ? check : nullptr;
        }
      }
      return nullptr;
    }
    case QEvent::KeyPress: {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
      const bool moves =
          tab && target == focus && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
      return moves ? check : nullptr;
    }
    case QEvent::Shortcut:
      return target != focus && target->window() == focus->window() ? check : nullptr;
    default:
      return nullptr;
  }
}

bool focusMayMoveTo(QWidget* target) {
  QWidget* gets = focusTaker(target);
  QWidget* focus = gets->window()->focusWidget();
  auto* check = focus != gets ? dynamic_cast<FocusLeaveCheck*>(focus) : nullptr;
  return !check || runProtected([check] { check->checkFocusLeave(); });
}

}  // namespace toolkit
