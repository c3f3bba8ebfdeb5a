#include "toolkit/control.h"

#include <QWidget>

#include "toolkit/appearance.h"
#include "toolkit/application_core.h"

namespace toolkit {

bool readsRightToLeft(const ControlContext& context, std::optional<BiDiMode> own) {
  if (!context.rightToLeft) return false;
  return own ? *own == BiDiMode::RightToLeft : context.parent->layoutDirection() == Qt::RightToLeft;
}

}  // namespace toolkit

TControl::TControl(TComponent& owner, const toolkit::ControlDefinition& d, QWidget* widget,
                   const toolkit::ControlContext& context)
    : TComponent(&owner, d.name), widget_(widget) {
  widget_->setObjectName(QString::fromStdString(d.name));
  if (!d.parentFont) widget_->setFont(toolkit::qtFont(d.font, context.scale));
  widget_->setGeometry(toolkit::scaledRect(d, context.scale));
  widget_->setEnabled(d.enabled);
  // Hidden explicitly, a control stays hidden when its window is shown.
  widget_->setVisible(d.visible);
  if (!d.accessibleName.empty())
    widget_->setAccessibleName(QString::fromStdString(d.accessibleName));

  const bool showHint = d.parentShowHint ? context.formShowHint : d.showHint;
  if (showHint && !d.hint.empty()) {
    const QString shown = QString::fromStdString(d.hint.substr(0, d.hint.find('|')));
    if (toolkit::ApplicationCore* core = toolkit::ApplicationCore::instance()) {
      core->tooltips().attach(widget_, shown);
    }
    widget_->setAccessibleDescription(shown);
  }
}

TControl::~TControl() { delete widget_; }

bool TControl::visible() const { return !widget_->isHidden(); }
bool TControl::enabled() const { return widget_->isEnabled(); }

// Qt would pass the focus on to the next control; the focus stays with the
// window instead, so no control has it until the learner picks one.
void TControl::keepFocusOffThisControl() {
  if (widget_->hasFocus()) widget_->window()->setFocus(Qt::OtherFocusReason);
}

void TControl::setTabStop(int tabOrder, bool tabStop) {
  tabOrder_ = tabOrder;
  widget_->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TControl::setVisible(bool visible) {
  if (!visible) keepFocusOffThisControl();
  widget_->setVisible(visible);
}

void TControl::setEnabled(bool enabled) {
  if (!enabled) keepFocusOffThisControl();
  widget_->setEnabled(enabled);
}
