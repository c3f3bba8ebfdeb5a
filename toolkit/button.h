// A push button: a left click, or Space or Enter while it has the focus,
// runs its OnClick inside the protected region.
#pragma once

#include <string>

#include "toolkit/control.h"

namespace toolkit {

// A button's own part of its definition.
struct ButtonPart {
  std::string caption;
  int tabOrder = -1;  // -1: after the controls that have one, in creation order
  bool tabStop = true;
  std::string onClick;  // handler name, empty: none
};

// TButton, for the classes a form can build.
const ControlClass& buttonClass();

}  // namespace toolkit

class TButton final : public TControl {
 public:
  // Binds OnClick to the form's handler of the name the definition gives;
  // an unknown name throws Exception naming the button.
  TButton(TComponent& owner, const toolkit::ControlDefinition& definition,
          const toolkit::ControlContext& context);

  std::string caption() const;
  bool takesFocus() const override { return true; }
  // Runs OnClick as a user's click would, inside the protected region.
  void click();
  void applyDesktopColours() override;

  TNotifyEvent onClick;

 private:
  // Its own font's colour; none: with its parent's font a button keeps the
  // style's button text colour.
  std::optional<toolkit::Color> text_;
};
