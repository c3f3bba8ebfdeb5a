// The masked edit box: fixed positions edited in overwrite mode under an
// edit mask, with a modified flag, a saved text and an exit check when the
// focus is about to leave. The rules themselves are MaskModel's; this class
// binds them to a box on a form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/control.h"

namespace toolkit {

class MaskModel;

// A masked box's own part of its definition.
struct MaskEditPart {
  std::optional<Color> color;  // unset: the window colour
  bool parentColor = true;
  int tabOrder = -1;  // -1: after the controls that have one, in creation order
  bool tabStop = true;
  std::string editMask;
  std::string text;
  bool autoSelect = true;
  BiDiMode biDiMode = BiDiMode::LeftToRight;
  bool parentBiDiMode = true;
};

// TMaskEdit, for the classes a form can build.
const ControlClass& maskEditClass();

}  // namespace toolkit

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
  // Its text, as an item of a list reads.
  std::optional<toolkit::AnnouncedText> announced() const override;
  void applyDesktopColours() override;

 private:
  toolkit::MaskModel& model() const;
  void showModel() const;

  toolkit::Color background_;
  toolkit::Color text_;
};
