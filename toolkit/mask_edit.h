// The masked edit box: fixed positions edited in overwrite mode under an
// edit mask, with a modified flag, a saved text and an exit check when the
// focus is about to leave. The rules themselves are MaskModel's; this class
// binds them to a box on a form.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/control.h"

namespace toolkit {
class MaskModel;
}

class TMaskEdit final : public TControl {
 public:
  // An EditMask that does not parse throws Exception naming the box.
  TMaskEdit(TComponent& owner, const toolkit::ControlDefinition& definition,
            const toolkit::ControlContext& context);

  bool takesFocus() const override { return true; }
  // Exactly as many characters as the mask has positions, blanks as spaces.
  std::string text() const;
  // Cuts a longer text and fills a shorter one with blanks; never fails.
  void setText(std::string_view text);
  bool modified() const;

 private:
  toolkit::MaskModel& model() const;
  void showModel() const;
};
