#include "toolkit/control_classes.h"

#include <array>
#include <utility>

#include "toolkit/button.h"
#include "toolkit/core/exceptions.h"
#include "toolkit/label.h"
#include "toolkit/mask_edit.h"

namespace toolkit {

namespace {

using Builder = TControl* (*)(TComponent&, const ControlDefinition&, const ControlContext&);

template <typename T>
TControl* build(TComponent& owner, const ControlDefinition& d, const ControlContext& context) {
  // The control registers with its owner as it is constructed; the owner
  // destroys it. The analyser does not follow that hand-over.
  return new T(owner, d, context);  // NOLINT(clang-analyzer-cplusplus.NewDeleteLeaks)
}

constexpr std::array<std::pair<ControlClass, Builder>, 3> kClasses{{
    {ControlClass::Label, build<TLabel>},
    {ControlClass::Button, build<TButton>},
    {ControlClass::MaskEdit, build<TMaskEdit>},
}};

}  // namespace

TControl* buildControl(TComponent& owner, const ControlDefinition& d,
                       const ControlContext& context) {
  for (const auto& [cls, builder] : kClasses) {
    if (cls == d.controlClass) return builder(owner, d, context);
  }
  throw Exception(d.name + ".class: no control class \"" + d.className + "\" here");
}

}  // namespace toolkit
