#include "toolkit/label.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "toolkit/appearance.h"
#include "toolkit/core/form_definition.h"

namespace {

// QLabel takes the reading order of its caption from the caption's own first
// letter, so a Cyrillic caption reads left to right whatever the label's
// direction. Read right to left, the caption is drawn in that order instead
// (a trailing colon then stands at its left end) and aligned to the right.
class CaptionLabel final : public QLabel {
 public:
  CaptionLabel(bool rightToLeft, QWidget* parent) : QLabel(parent), rightToLeft_(rightToLeft) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!rightToLeft_) {
      QLabel::paintEvent(event);
      return;
    }
    QPainter painter(this);
    const Qt::Alignment align = QStyle::visualAlignment(Qt::RightToLeft, alignment());
    const int flags = static_cast<int>(align) | Qt::TextForceRightToLeft |
                      (wordWrap() ? Qt::TextWordWrap : 0) | (buddy() ? Qt::TextShowMnemonic : 0);
    style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), text(),
                          foregroundRole());
  }

 private:
  const bool rightToLeft_;
};

}  // namespace

TLabel::TLabel(TComponent& owner, const toolkit::ControlDefinition& d,
               const toolkit::ControlContext& context)
    : TControl(owner, d, new CaptionLabel(toolkit::readsRightToLeft(d, context), context.parent),
               context) {
  auto* label = widgetAs<QLabel>();
  label->setText(QString::fromStdString(d.caption));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(d.wordWrap);
  label->setFocusPolicy(Qt::NoFocus);
  label->setContentsMargins(0, 0, 0, 0);
  // Read right to left, labels align right.
  label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  QPalette palette = label->palette();
  if (d.color && !d.parentColor) palette.setColor(QPalette::Window, toolkit::qtColor(*d.color));
  toolkit::setReadableTextColor(palette, QPalette::WindowText, QPalette::Window,
                                toolkit::textColor(d));
  label->setPalette(palette);
  // Opaque: the label fills its rectangle, so a later one paints over an
  // earlier one where they overlap.
  label->setAutoFillBackground(!d.transparent);
  if (d.autoSize) label->resize(label->sizeHint());
}

std::string TLabel::caption() const { return widgetAs<QLabel>()->text().toStdString(); }

void TLabel::setFocusControl(const TControl& control) {
  widgetAs<QLabel>()->setBuddy(control.widget());
}
