// Switches and counters that let tests reach the toolkit's platform
// questions, which on this desktop always have the same answer.
#pragma once

#include "toolkit/widgets.h"

namespace toolkit::testing {

void setMiddleEastEnabled(bool enabled);
void setStartupShowCommand(ShowCommand command);
int beepCount();

}  // namespace toolkit::testing
