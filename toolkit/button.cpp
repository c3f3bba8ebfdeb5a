#include "toolkit/button.h"

#include <QKeyEvent>
#include <QPushButton>

#include "toolkit/accessible_control.h"
#include "toolkit/appearance.h"
#include "toolkit/core/exceptions.h"
#include "toolkit/core/properties.h"
#include "toolkit/core/text_rules.h"
#include "toolkit/protected_call.h"

namespace toolkit {

namespace {

// Its interface to assistive technology, below.
class AccessibleButton;

class ButtonWidget final : public QPushButton {
 public:
  ButtonWidget(TButton& button, QWidget* parent) : QPushButton(parent), button_(button) {
    installAccessibleInterface<ButtonWidget, AccessibleButton>();
    setAutoDefault(false);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { button_.click(); });
  }

 protected:
  // Enter clicks the focused button, as Space does; Qt's buttons take Enter
  // only in dialogs. The keypad's Enter is Enter: Qt marks it with the
  // keypad modifier, which says where the key is, not what it means.
  void keyPressEvent(QKeyEvent* event) override {
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat() && held == Qt::NoModifier) {
      event->accept();
      click();
      return;
    }
    QPushButton::keyPressEvent(event);
  }

 private:
  TButton& button_;
};

// A button to assistive technology: named by its caption unless a label
// names it; Press is a click, exit check first.
class AccessibleButton final : public AccessibleControl {
 public:
  explicit AccessibleButton(ButtonWidget* button)
      : AccessibleControl(button, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return QString::fromStdString(withoutMnemonic(button()->text().toStdString()));
    }
    return AccessibleControl::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State state = AccessibleControl::state();
    state.pressed = button()->isDown();
    return state;
  }
  QStringList actionNames() const override {
    QStringList names = AccessibleControl::actionNames();
    if (widget()->isEnabled()) names.prepend(pressAction());
    return names;
  }

 protected:
  void press() override { button()->click(); }

 private:
  QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

using P = ButtonPart;

}  // namespace

const ControlClass& buttonClass() {
  static const OwnProperties<P> properties({
      {"Caption", textMember<P>(&P::caption)},
      {"TabOrder", tabOrderMember<P>(&P::tabOrder)},
      {"TabStop", boolMember<P>(&P::tabStop)},
      {"OnClick", textMember<P>(&P::onClick)},
  });
  static const ControlClass buttons{"TButton", properties, newControl<TButton>};
  return buttons;
}

}  // namespace toolkit

TButton::TButton(TComponent& owner, const toolkit::ControlDefinition& d,
                 const toolkit::ControlContext& context)
    : TControl(owner, d, new toolkit::ButtonWidget(*this, context.parent), context) {
  const toolkit::ButtonPart& own = d.own<toolkit::ButtonPart>();
  auto* button = widgetAs<QPushButton>();
  button->setText(QString::fromStdString(own.caption));
  setTabStop(own.tabOrder, own.tabStop);
  if (!d.parentFont) text_ = toolkit::textColor(d);
  TButton::applyDesktopColours();
  if (!own.onClick.empty()) {
    const auto handler = context.handlers.find(own.onClick);
    if (handler == context.handlers.end()) {
      throw Exception(d.name + ".OnClick: the form has no handler named \"" + own.onClick + "\"");
    }
    onClick = handler->second;
  }
}

void TButton::applyDesktopColours() {
  if (!text_) return;
  auto* button = widgetAs<QPushButton>();
  // Only the enabled look: a disabled button keeps the greyed text.
  QPalette palette = button->palette();
  toolkit::setReadableTextColor(palette, QPalette::ButtonText, QPalette::Button,
                                toolkit::qtColor(*text_));
  button->setPalette(palette);
}

std::string TButton::caption() const { return widgetAs<QPushButton>()->text().toStdString(); }

void TButton::click() {
  if (onClick) toolkit::runProtected([this] { onClick(this); });
}
