#include "toolkit/label.h"

#include <QLabel>

#include "toolkit/appearance.h"
#include "toolkit/form_definition.h"

TLabel::TLabel(TComponent& owner, const toolkit::ControlDefinition& d,
               const toolkit::ControlContext& context)
    : TControl(owner, d, new QLabel(context.parent), context) {
  auto* label = widgetAs<QLabel>();
  label->setText(QString::fromStdString(d.caption));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(d.wordWrap);
  label->setFocusPolicy(Qt::NoFocus);
  label->setContentsMargins(0, 0, 0, 0);
  // Right-to-left labels (where the desktop reads that way) align right.
  label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, toolkit::textColor(d));
  if (d.color && !d.parentColor) palette.setColor(QPalette::Window, toolkit::qtColor(*d.color));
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
