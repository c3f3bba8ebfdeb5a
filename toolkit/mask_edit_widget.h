// The masked box's widget, for the toolkit's own sources and tests; programs
// use TMaskEdit. Every way text can enter (keys, the clipboard, the X
// selection, input methods) goes through the model; Qt's own editing, undo,
// input mask and drops are never used. Qt still draws, moves the caret
// between positions and serves assistive technology from text(), which is
// always the whole text.
#pragma once

#include <QKeySequence>
#include <QLineEdit>

#include "toolkit/core/mask_model.h"
#include "toolkit/focus_rules.h"

namespace toolkit {

class MaskEditWidget final : public QLineEdit, public FocusLeaveCheck {
 public:
  MaskEditWidget(MaskModel model, bool autoSelect, QWidget* parent);

  MaskModel& model() { return model_; }
  // Shows what the model holds: text and highlight.
  void showModel();

  void checkFocusLeave() override;

  // Assistive technology moves the caret or selects; offsets count UTF-16
  // units, as QLineEdit's do. The model decides what is highlighted.
  void selectUnits(int anchor, int focus);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void sayRestoredText();
  void typeText(const QString& text);
  void pasteText(const QString& text);
  void copyToClipboard();
  void cutToClipboard();
  int positionAt(const QPoint& point);
  // Positions (code points) against QLineEdit's UTF-16 units, both ways.
  int unitsBefore(int position) const;
  int positionOfUnits(int units) const;
  static QString menuText(const char* text, QKeySequence::StandardKey shortcut);

  MaskModel model_;
  bool autoSelect_;
  bool afterFailedCheck_ = false;
  int dragAnchor_ = -1;
};

// Makes the box's widgets known to assistive technology through our own
// interface (text, caret, selection; SetFocus through the exit check).
void installMaskEditAccessibility();

}  // namespace toolkit
