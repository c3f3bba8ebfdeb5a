#include "toolkit/mask_edit_widget.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyleHints>
#include <algorithm>

#include "toolkit/announcer.h"
#include "toolkit/appearance.h"
#include "toolkit/application_core.h"
#include "toolkit/core/exceptions.h"
#include "toolkit/protected_call.h"

namespace toolkit {

namespace {

constexpr const char* kExitCheckMessage = "Invalid input value.  Use escape key to abandon changes";

}  // namespace

MaskEditWidget::MaskEditWidget(MaskModel model, bool autoSelect, QWidget* parent)
    : QLineEdit(parent), model_(std::move(model)), autoSelect_(autoSelect) {
  installMaskEditAccessibility();
  setAcceptDrops(false);
  setDragEnabled(false);
  setFrame(true);
  setFocusPolicy(Qt::StrongFocus);
  showModel();
}

// The model counts positions (code points); QLineEdit counts UTF-16 units,
// and a character outside the Basic Multilingual Plane takes two.
int MaskEditWidget::unitsBefore(int position) const {
  const QList<uint> points = QLineEdit::text().toUcs4();
  const auto count = std::clamp<qsizetype>(position, 0, points.size());
  return static_cast<int>(
      QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), count).size());
}

int MaskEditWidget::positionOfUnits(int units) const {
  const QString shown = QLineEdit::text();
  return static_cast<int>(
      shown.left(std::clamp<qsizetype>(units, 0, shown.size())).toUcs4().size());
}

int MaskEditWidget::positionAt(const QPoint& point) {
  return positionOfUnits(cursorPositionAt(point));
}

void MaskEditWidget::showModel() {
  const QString shown = QString::fromStdString(model_.displayText());
  if (QLineEdit::text() != shown) QLineEdit::setText(shown);
  const int start = unitsBefore(model_.selectionStart());
  const int end = unitsBefore(model_.selectionEnd());
  // Without the focus the box shows no highlight (it returns with the focus),
  // and past the last position there is nothing to highlight.
  if (!hasFocus() || model_.selectionStart() >= model_.size()) {
    deselect();
    setCursorPosition(start);
  } else if (model_.hasSelection()) {
    // The caret sits at the end the Shift+arrows move.
    const int anchor = unitsBefore(model_.selectionAnchor());
    const int focus = unitsBefore(model_.selectionFocus());
    setSelection(anchor, focus - anchor);
  } else {
    // The one highlighted character, with the caret before it.
    setSelection(end, start - end);
  }
}

// Styles draw a line edit's frame faintly against the window (Fusion, GTK's
// colours, every dark scheme) or not at all where the box is lower than its
// frame and its font together (Breeze, for these boxes' 29 px). The box
// draws its single border itself, over the style's outermost pixel, in a
// colour that stands out from the window: the sizes and the text's place
// stay the style's.
void MaskEditWidget::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  painter.setPen(borderColor(palette(), hasFocus()));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void MaskEditWidget::checkFocusLeave() {
  const std::optional<int> failing = model_.exitCheck();
  if (!failing) return;
  platform().beep();
  model_.setPosition(*failing);
  afterFailedCheck_ = true;
  showModel();
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  // In a window smaller than its controls the box may lie out of view; the
  // learner must see the position to fill (Tab scrolls there too).
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w)) area->ensureWidgetVisible(this);
  }
  throw EDBEditError(kExitCheckMessage);
}

void MaskEditWidget::typeText(const QString& text) {
  for (const char32_t c : text.toStdU32String()) {
    if (!model_.type(c)) {
      platform().beep();
      break;
    }
  }
  showModel();
}

void MaskEditWidget::pasteText(const QString& text) {
  model_.paste(text.toStdString());
  showModel();
}

void MaskEditWidget::copyToClipboard() {
  if (model_.selectionEnd() > model_.selectionStart()) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(model_.copy()));
  }
}

void MaskEditWidget::cutToClipboard() {
  if (model_.selectionEnd() > model_.selectionStart()) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(model_.cut()));
    showModel();
  }
}

void MaskEditWidget::keyPressEvent(QKeyEvent* event) {
  afterFailedCheck_ = false;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (event == QKeySequence::Paste) {
    pasteText(QGuiApplication::clipboard()->text());
  } else if (event == QKeySequence::Copy) {
    copyToClipboard();
  } else if (event == QKeySequence::Cut) {
    cutToClipboard();
  } else if (event == QKeySequence::SelectAll) {
    model_.selectAll();
    showModel();
  } else if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
    // No undo: it would bring back texts the rules never checked.
  } else {
    switch (event->key()) {
      case Qt::Key_Escape:
        if (!model_.escape()) {
          event->ignore();
          return;
        }
        showModel();
        sayRestoredText();
        event->accept();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        runProtected([this] { checkFocusLeave(); });
        break;
      case Qt::Key_Left:
        model_.moveLeft(shift);
        break;
      case Qt::Key_Right:
        model_.moveRight(shift);
        break;
      case Qt::Key_Home:
        model_.moveHome(shift);
        break;
      case Qt::Key_End:
        model_.moveEnd(shift);
        break;
      case Qt::Key_Delete:
        if (shift) {  // Shift+Delete cuts on this desktop
          cutToClipboard();
        } else {
          model_.deleteForward();
        }
        break;
      case Qt::Key_Backspace:
        model_.deleteBackward();
        break;
      default: {
        const QString text = event->text();
        const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
        if (text.isEmpty() || command || !QChar::isPrint(text.toUcs4().front())) {
          event->ignore();
          return;
        }
        typeText(text);
        event->accept();
        return;
      }
    }
    showModel();
  }
  event->accept();
}

// A screen reader hears a text put back into the box it is in only where it
// sees the change's cause (typing, pasting): after Escape it says nothing,
// and the learner would not know what the box holds again. The form's
// announcer says it, a box of blanks as empty.
void MaskEditWidget::sayRestoredText() {
  for (QWidget* child : window()->findChildren<QWidget*>()) {
    if (auto* announcer = dynamic_cast<Announcer*>(child)) {
      const QString restored = text();
      announcer->say(restored.trimmed().isEmpty() ? QStringLiteral("пусто") : restored);
      return;
    }
  }
}

void MaskEditWidget::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty()) typeText(event->commitString());
  event->accept();
}

void MaskEditWidget::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  const Qt::FocusReason reason = event->reason();
  // Coming back from another window or a menu is not entering the box.
  const bool entered = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                       reason != Qt::MenuBarFocusReason;
  if (entered) {
    model_.focusGained(afterFailedCheck_);
    const bool fromKeyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason;
    if (autoSelect_ && fromKeyboard && !afterFailedCheck_) model_.selectAll();
  }
  afterFailedCheck_ = false;
  showModel();
}

void MaskEditWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Qt gives the focus before the press arrives; the press only places the
    // highlight.
    dragAnchor_ = positionAt(event->position().toPoint());
    model_.setPosition(dragAnchor_);
    showModel();
    event->accept();
    return;
  }
  event->accept();
}

void MaskEditWidget::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && dragAnchor_ >= 0) {
    model_.select(dragAnchor_, positionAt(event->position().toPoint()));
    showModel();
  }
  event->accept();
}

void MaskEditWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragAnchor_ = -1;
    if (model_.hasSelection() && QGuiApplication::clipboard()->supportsSelection()) {
      QGuiApplication::clipboard()->setText(QString::fromStdString(model_.copy()),
                                            QClipboard::Selection);
    }
  } else if (event->button() == Qt::MiddleButton &&
             QGuiApplication::clipboard()->supportsSelection()) {
    model_.setPosition(positionAt(event->position().toPoint()));
    pasteText(QGuiApplication::clipboard()->text(QClipboard::Selection));
  }
  event->accept();
}

void MaskEditWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    model_.selectAll();
    showModel();
  }
  event->accept();
}

// A menu entry as QLineEdit's own menu has it: Qt's text for it, translated
// like every Qt text (the entries' context is QLineEdit), and its shortcut.
QString MaskEditWidget::menuText(const char* text, QKeySequence::StandardKey shortcut) {
  QString shown = QCoreApplication::translate("QLineEdit", text);
  const QKeySequence keys(shortcut);
  if (!keys.isEmpty() && QGuiApplication::styleHints()->showShortcutsInContextMenus()) {
    shown += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
  }
  return shown;
}

// Qt's own menu would paste past the rules; this one routes every entry
// through the model.
void MaskEditWidget::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  const bool selected = model_.selectionEnd() > model_.selectionStart();
  const QString clip = QGuiApplication::clipboard()->text();
  QAction* cut = menu.addAction(menuText("Cu&t", QKeySequence::Cut));
  cut->setEnabled(selected);
  QAction* copy = menu.addAction(menuText("&Copy", QKeySequence::Copy));
  copy->setEnabled(selected);
  QAction* paste = menu.addAction(menuText("&Paste", QKeySequence::Paste));
  paste->setEnabled(!clip.isEmpty());
  QAction* erase = menu.addAction(menuText("Delete", QKeySequence::UnknownKey));
  erase->setEnabled(selected);
  menu.addSeparator();
  QAction* all = menu.addAction(menuText("Select All", QKeySequence::SelectAll));
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == cut) {
    cutToClipboard();
  } else if (chosen == copy) {
    copyToClipboard();
  } else if (chosen == paste) {
    model_.paste(clip.toStdString());
  } else if (chosen == erase) {
    model_.deleteForward();
  } else if (chosen == all) {
    model_.selectAll();
  }
  showModel();
  event->accept();
}

void MaskEditWidget::selectUnits(int anchor, int focus) {
  model_.select(positionOfUnits(anchor), positionOfUnits(focus));
  showModel();
}

}  // namespace toolkit
