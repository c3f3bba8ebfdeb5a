#include "toolkit/label.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>

#include "toolkit/appearance.h"
#include "toolkit/core/properties.h"
#include "toolkit/core/text_rules.h"

namespace toolkit {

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

using P = LabelPart;

}  // namespace

const ControlClass& labelClass() {
  static const OwnProperties<P> properties({
      {"Caption", textMember<P>(&P::caption)},
      {"Color", ownMember<P>(&P::color, &P::parentColor, color)},
      {"ParentColor", boolMember<P>(&P::parentColor)},
      {"AutoSize", boolMember<P>(&P::autoSize)},
      {"WordWrap", boolMember<P>(&P::wordWrap)},
      {"Transparent", boolMember<P>(&P::transparent)},
      {"FocusControl", textMember<P>(&P::focusControl)},
  });
  static const ControlClass labels{"TLabel", properties, newControl<TLabel>};
  return labels;
}

}  // namespace toolkit

TLabel::TLabel(TComponent& owner, const toolkit::ControlDefinition& d,
               const toolkit::ControlContext& context)
    : TControl(owner, d,
               new toolkit::CaptionLabel(toolkit::readsRightToLeft(context), context.parent),
               context),
      focusControl_(d.own<toolkit::LabelPart>().focusControl),
      text_(toolkit::textColor(d)) {
  const toolkit::LabelPart& own = d.own<toolkit::LabelPart>();
  auto* label = widgetAs<QLabel>();
  label->setText(QString::fromStdString(own.caption));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(own.wordWrap);
  label->setFocusPolicy(Qt::NoFocus);
  label->setContentsMargins(0, 0, 0, 0);
  // Read right to left, labels align right.
  label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
  if (own.color && !own.parentColor) background_ = own.color;
  TLabel::applyDesktopColours();
  // Opaque: the label fills its rectangle, so a later one paints over an
  // earlier one where they overlap.
  label->setAutoFillBackground(!own.transparent);
  if (own.autoSize) label->resize(label->sizeHint());
}

void TLabel::applyDesktopColours() {
  auto* label = widgetAs<QLabel>();
  QPalette palette = label->palette();
  if (background_) palette.setColor(QPalette::Window, toolkit::qtColor(*background_));
  toolkit::setReadableTextColor(palette, QPalette::WindowText, QPalette::Window,
                                toolkit::qtColor(text_));
  label->setPalette(palette);
}

std::string TLabel::caption() const { return widgetAs<QLabel>()->text().toStdString(); }

std::optional<toolkit::AnnouncedText> TLabel::announced() const {
  return toolkit::AnnouncedText{toolkit::withoutMnemonic(caption()), false};
}

void TLabel::setFocusControl(const TControl& control) {
  widgetAs<QLabel>()->setBuddy(control.widget());
}
