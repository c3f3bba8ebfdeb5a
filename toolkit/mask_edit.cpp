#include "toolkit/mask_edit.h"

#include <QPalette>
#include <utility>

#include "toolkit/appearance.h"
#include "toolkit/core/exceptions.h"
#include "toolkit/core/form_definition.h"
#include "toolkit/mask_edit_widget.h"

namespace {

toolkit::MaskModel modelOf(const toolkit::ControlDefinition& d) {
  try {
    return toolkit::MaskModel(toolkit::EditMask(d.editMask), d.text);
  } catch (const Exception& e) {
    throw Exception(d.name + ".EditMask: " + e.message());
  }
}

}  // namespace

TMaskEdit::TMaskEdit(TComponent& owner, const toolkit::ControlDefinition& d,
                     const toolkit::ControlContext& context)
    : TControl(owner, d, new toolkit::MaskEditWidget(modelOf(d), d.autoSelect, context.parent),
               context) {
  auto* box = widgetAs<toolkit::MaskEditWidget>();
  setTabStop(d.tabStop);
  QPalette palette = box->palette();
  // A disabled box keeps the palette's disabled colours.
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base,
                     toolkit::qtColor(d.color.value_or(toolkit::Color::Window)));
  }
  toolkit::setReadableTextColor(palette, QPalette::Text, QPalette::Base, toolkit::textColor(d));
  box->setPalette(palette);
  if (toolkit::readsRightToLeft(d, context)) {
    box->setLayoutDirection(Qt::RightToLeft);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

toolkit::MaskModel& TMaskEdit::model() const {
  return widgetAs<toolkit::MaskEditWidget>()->model();
}

void TMaskEdit::showModel() const { widgetAs<toolkit::MaskEditWidget>()->showModel(); }

std::string TMaskEdit::text() const { return model().text(); }

void TMaskEdit::setText(std::string_view text) {
  model().setText(text);
  showModel();
}

bool TMaskEdit::modified() const { return model().modified(); }
