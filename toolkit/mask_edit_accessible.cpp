// The masked box to assistive technology. Qt's own interface for a line edit
// cannot be extended (it is private to Qt), so the box has its own: the role
// and states of an editable text, the whole text with blanks as spaces, the
// caret and the selection, read from the widget and set through the model.
// Text is not written through this interface: Qt's would set it past the
// mask rules; typing goes through the keys.
//
// The box highlights the one character the next keystroke overwrites; on
// the screen that is a one-character selection, but it is the caret, where
// the next character goes. A screen reader told of a selection that moves
// on every key says "selected" and "unselected" after every digit, so only
// a selection the learner made (Shift+arrows, a drag, Select All, or the
// whole text on entering from the keyboard) is reported as one.
#include <QAccessibleTextInterface>
#include <QFontMetrics>
#include <algorithm>

#include "toolkit/accessible_control.h"
#include "toolkit/mask_edit_widget.h"

namespace toolkit {

namespace {

class AccessibleBox final : public AccessibleControl, public QAccessibleTextInterface {
 public:
  explicit AccessibleBox(MaskEditWidget* box) : AccessibleControl(box, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return AccessibleControl::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? box()->text() : AccessibleControl::text(t);
  }
  void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
  QAccessible::State state() const override {
    QAccessible::State state = AccessibleControl::state();
    state.editable = true;
    state.selectableText = true;
    return state;
  }

  // QAccessibleTextInterface
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !selected()) return;
    *start = box()->selectionStart();
    *end = box()->selectionEnd();
  }
  int selectionCount() const override { return selected() ? 1 : 0; }
  void addSelection(int start, int end) override { box()->selectUnits(start, end); }
  void removeSelection(int /*index*/) override {
    box()->selectUnits(box()->cursorPosition(), box()->cursorPosition());
  }
  void setSelection(int /*index*/, int start, int end) override { box()->selectUnits(start, end); }
  int cursorPosition() const override { return box()->cursorPosition(); }
  void setCursorPosition(int position) override { box()->selectUnits(position, position); }
  QString text(int start, int end) const override {
    return box()->text().mid(start, std::max(0, end - start));
  }
  int characterCount() const override { return static_cast<int>(box()->text().size()); }
  // Where the character is drawn, as Qt lays out a left-aligned line: the
  // box's texts are short and always fit.
  QRect characterRect(int offset) const override {
    const QString shown = box()->text();
    if (offset < 0 || offset >= shown.size()) return {};
    const QFontMetrics metrics(box()->font());
    const QRect area = box()->contentsRect().marginsRemoved(box()->textMargins());
    const int left = area.left() + 2 + metrics.horizontalAdvance(shown.left(offset));
    const QRect local(left, area.top(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                      area.height());
    return {box()->mapToGlobal(local.topLeft()), local.size()};
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = box()->mapFromGlobal(point);
    return box()->rect().contains(local) ? box()->cursorPositionAt(local) : -1;
  }
  void scrollToSubstring(int /*start*/, int /*end*/) override {}
  QString attributes(int /*offset*/, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  MaskEditWidget* box() const { return static_cast<MaskEditWidget*>(widget()); }
  // A selection the learner made, not the highlight of the current position.
  bool selected() const { return box()->hasSelectedText() && box()->model().hasSelection(); }
};

}  // namespace

void installMaskEditAccessibility() { installAccessibleInterface<MaskEditWidget, AccessibleBox>(); }

}  // namespace toolkit
