// The control classes a form can build, one row each in control_classes.cpp.
// Each class is a file pair that holds its own part of a definition, the
// table of that part's properties, its builder and its ControlClass; a new
// class is such a pair, its row here and its place in the build's list.
#pragma once

#include <string_view>

#include "toolkit/control.h"
#include "toolkit/core/form_definition.h"

namespace toolkit {

// The properties of the control class named `className`, for the definition
// reader; null for a class no row names.
const ControlProperties* controlClassProperties(std::string_view className);

// A new control of the definition's class, owned by `owner`.
TControl* buildControl(TComponent& owner, const ControlDefinition& definition,
                       const ControlContext& context);

}  // namespace toolkit
