/*
 * Finds a control class by the name a definition gives it, searching a fixed table of functions;
 * one lookup serves both the request for a class's properties and the building of controls.
 */
#include "toolkit/control_classes.h"

#include <array>

#include "toolkit/button.h"
#include "toolkit/core/exceptions.h"
#include "toolkit/label.h"
#include "toolkit/mask_edit.h"

namespace toolkit {

namespace {

// One row for each class, by the function of its file pair that gives it.
constexpr std::array kClasses{
    labelClass,
    buttonClass,
    maskEditClass,
};

const ControlClass* classNamed(std::string_view className) {
  // The rows are functions, so a class held in a local static, as the button's is, gets built at
  // its first lookup and not during static initialisation.
  for (const auto controlClass : kClasses) {
    if (controlClass().name == className) return &controlClass();
  }
  return nullptr;
}

}  // namespace

const ControlProperties* controlClassProperties(std::string_view className) {
  const ControlClass* found = classNamed(className);
  return found ? &found->properties : nullptr;
}

TControl* buildControl(TComponent& owner, const ControlDefinition& d,
                       const ControlContext& context) {
  // An unknown class throws here, whereas controlClassProperties returns null for it.
  if (const ControlClass* found = classNamed(d.className)) return found->build(owner, d, context);
  throw Exception(d.name + ".class: no control class \"" + d.className + "\" here");
}

}  // namespace toolkit
