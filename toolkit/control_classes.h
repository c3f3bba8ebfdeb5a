// The control classes a form can build, one row each in control_classes.cpp
// naming the class, its properties (a table of the definition reader) and
// its builder. A new control class is a pair of files, its property table
// in the reader and its row here.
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
