// The control classes a form can build, one row each: a new control class
// is a pair of files, its rows in the definition reader's tables, and its
// row here.
#pragma once

#include "toolkit/control.h"
#include "toolkit/core/form_definition.h"

namespace toolkit {

// A new control of the definition's class, owned by `owner`.
TControl* buildControl(TComponent& owner, const ControlDefinition& definition,
                       const ControlContext& context);

}  // namespace toolkit
