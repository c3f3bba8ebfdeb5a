#include "toolkit/button.h"

#include <QKeyEvent>
#include <QPushButton>

#include "toolkit/appearance.h"
#include "toolkit/event_core.h"
#include "toolkit/exceptions.h"
#include "toolkit/form_definition.h"

namespace {

class ButtonWidget final : public QPushButton {
 public:
  ButtonWidget(TButton& button, QWidget* parent) : QPushButton(parent), button_(button) {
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

}  // namespace

TButton::TButton(TComponent& owner, const toolkit::ControlDefinition& d,
                 const toolkit::ControlContext& context)
    : TControl(owner, d, new ButtonWidget(*this, context.parent), context) {
  auto* button = static_cast<QPushButton*>(widget());
  button->setText(QString::fromStdString(d.caption));
  button->setFocusPolicy(d.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
  if (!d.parentFont) {
    // Only the enabled look: a disabled button keeps the greyed text.
    QPalette palette = button->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::ButtonText, toolkit::qtColor(d.font.color));
    }
    button->setPalette(palette);
  }
  if (!d.onClick.empty()) {
    const auto handler = context.handlers.find(d.onClick);
    if (handler == context.handlers.end()) {
      throw Exception(d.name + ".OnClick: the form has no handler named \"" + d.onClick + "\"");
    }
    onClick = handler->second;
  }
}

std::string TButton::caption() const {
  return static_cast<QPushButton*>(widget())->text().toStdString();
}

void TButton::click() {
  if (onClick) toolkit::runProtected([this] { onClick(this); });
}
