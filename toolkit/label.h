// A caption on one line (or wrapped), sized to its text and opaque. It may
// name another control to assistive technology. A label takes no focus.
#pragma once

#include <string>

#include "toolkit/control.h"

class TLabel final : public TControl {
 public:
  TLabel(TComponent& owner, const toolkit::ControlDefinition& definition,
         const toolkit::ControlContext& context);

  std::string caption() const;
  bool takesFocus() const override { return false; }
  // The control this label names to assistive technology (FocusControl).
  void setFocusControl(const TControl& control);
};
