#include "toolkit/control_classes.h"

#include <array>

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

struct ControlClassRow {
  std::string_view name;  // as a definition writes it
  const ControlProperties& (*properties)();
  Builder build;
};

constexpr std::array<ControlClassRow, 3> kClasses{{
    {"TLabel", labelProperties, build<TLabel>},
    {"TButton", buttonProperties, build<TButton>},
    {"TMaskEdit", maskEditProperties, build<TMaskEdit>},
}};

const ControlClassRow* rowNamed(std::string_view className) {
  for (const ControlClassRow& row : kClasses) {
    if (row.name == className) return &row;
  }
  return nullptr;
}

}  // namespace

const ControlProperties* controlClassProperties(std::string_view className) {
  const ControlClassRow* row = rowNamed(className);
  return row ? &row->properties() : nullptr;
}

TControl* buildControl(TComponent& owner, const ControlDefinition& d,
                       const ControlContext& context) {
  if (const ControlClassRow* row = rowNamed(d.className)) return row->build(owner, d, context);
  throw Exception(d.name + ".class: no control class \"" + d.className + "\" here");
}

}  // namespace toolkit
