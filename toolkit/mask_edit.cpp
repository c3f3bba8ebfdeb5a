/*
 * Connects the masked edit box to its stored definition. A table of properties fills a
 * MaskEditPart, from which the constructor makes a MaskModel and hands it to the widget. Text and
 * the modified flag are read from that model through the widget, so the control keeps no copy that
 * could drift. Its two colours are kept as definition values and resolved afresh whenever
 * applyDesktopColours runs.
 */
#include "toolkit/mask_edit.h"

#include <QPalette>
#include <utility>

#include "toolkit/appearance.h"
#include "toolkit/core/exceptions.h"
#include "toolkit/core/properties.h"
#include "toolkit/mask_edit_widget.h"

namespace toolkit {

namespace {

// Runs while the widget's arguments are evaluated, so a bad mask throws before the box is
// constructed.
MaskModel modelOf(const ControlDefinition& d) {
  const MaskEditPart& own = d.own<MaskEditPart>();
  try {
    return MaskModel(EditMask(own.editMask), own.text);
  } catch (const Exception& e) {
    // The prefix leads back to the definition: a fault in a control named Phone reads
    // "Phone.EditMask: ...".
    throw Exception(d.name + ".EditMask: " + e.message());
  }
}

using P = MaskEditPart;

}  // namespace

const ControlClass& maskEditClass() {
  static const OwnProperties<P> properties({
      {"Color", ownMember<P>(&P::color, &P::parentColor, color)},
      {"TabOrder", tabOrderMember<P>(&P::tabOrder)},
      {"TabStop", boolMember<P>(&P::tabStop)},
      {"EditMask", textMember<P>(&P::editMask)},
      // A box's length is its mask's count of positions; a stored one is
      // checked and then has no say.
      {"MaxLength", [](P&, const QJsonValue& v, const Place& at) { extent(v, at); }},
      {"Text", textMember<P>(&P::text)},
      {"AutoSelect", boolMember<P>(&P::autoSelect)},
      {"BiDiMode", ownMember<P>(&P::biDiMode, &P::parentBiDiMode, biDiMode)},
      {"ParentBiDiMode", boolMember<P>(&P::parentBiDiMode)},
  });
  static const ControlClass boxes{"TMaskEdit", properties, newControl<TMaskEdit>};
  return boxes;
}

}  // namespace toolkit

TMaskEdit::TMaskEdit(TComponent& owner, const toolkit::ControlDefinition& d,
                     const toolkit::ControlContext& context)
    : TControl(owner, d,
               new toolkit::MaskEditWidget(
                   toolkit::modelOf(d), d.own<toolkit::MaskEditPart>().autoSelect, context.parent),
               context),
      background_(d.own<toolkit::MaskEditPart>().color.value_or(toolkit::Color::Window)),
      text_(toolkit::textColor(d)) {
  const toolkit::MaskEditPart& own = d.own<toolkit::MaskEditPart>();
  auto* box = widgetAs<toolkit::MaskEditWidget>();
  setTabStop(own.tabOrder, own.tabStop);
  // Needs background_ and text_, which the initialiser list has already set.
  TMaskEdit::applyDesktopColours();
  // Empty when the box follows its parent, which leaves the reading order to the context.
  const std::optional<toolkit::BiDiMode> mode =
      own.parentBiDiMode ? std::nullopt : std::optional(own.biDiMode);
  if (toolkit::readsRightToLeft(context, mode)) {
    box->setLayoutDirection(Qt::RightToLeft);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

void TMaskEdit::applyDesktopColours() {
  auto* box = widgetAs<toolkit::MaskEditWidget>();
  QPalette palette = box->palette();
  // A disabled box keeps the palette's disabled colours.
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, toolkit::qtColor(background_));
  }
  // Comes after Base is set, since the text colour is chosen against that role.
  toolkit::setReadableTextColor(palette, QPalette::Text, QPalette::Base, toolkit::qtColor(text_));
  box->setPalette(palette);
}

toolkit::MaskModel& TMaskEdit::model() const {
  return widgetAs<toolkit::MaskEditWidget>()->model();
}

void TMaskEdit::showModel() const { widgetAs<toolkit::MaskEditWidget>()->showModel(); }

std::string TMaskEdit::text() const { return model().text(); }

void TMaskEdit::setText(std::string_view text) {
  model().setText(text);
  // Must follow the change to the model, or the box would go on showing the old text.
  showModel();
}

bool TMaskEdit::modified() const { return model().modified(); }

// Unlike a label's caption, the text keeps its ampersands: here they are content, not mnemonics.
std::optional<toolkit::AnnouncedText> TMaskEdit::announced() const {
  return toolkit::AnnouncedText{text(), true};
}
