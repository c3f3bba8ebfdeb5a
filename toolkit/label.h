// A caption on one line (or wrapped), sized to its text and opaque. It may
// name another control to assistive technology. A label takes no focus.
#pragma once

#include <optional>
#include <string>

#include "toolkit/control.h"

namespace toolkit {

// A label's own part of its definition.
struct LabelPart {
  std::string caption;
  std::optional<Color> color;  // unset: the parent's colour (ParentColor)
  bool parentColor = true;
  bool autoSize = true;
  bool wordWrap = false;
  bool transparent = false;
  std::string focusControl;  // the control it names to assistive technology
};

// TLabel, for the classes a form can build.
const ControlClass& labelClass();

}  // namespace toolkit

class TLabel final : public TControl {
 public:
  TLabel(TComponent& owner, const toolkit::ControlDefinition& definition,
         const toolkit::ControlContext& context);

  std::string caption() const;
  bool takesFocus() const override { return false; }
  // Its caption, as a caption reads.
  std::optional<toolkit::AnnouncedText> announced() const override;

  // The name of the control this label names to assistive technology
  // (FocusControl); empty: none.
  const std::string& focusControlName() const { return focusControl_; }
  void setFocusControl(const TControl& control);
  void applyDesktopColours() override;

 private:
  std::string focusControl_;
  std::optional<toolkit::Color> background_;  // its own Color; none: its parent's
  toolkit::Color text_;
};
