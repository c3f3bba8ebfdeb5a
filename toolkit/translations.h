// Qt's own words (the boxes' edit menu, the scroll bars' menu, the standard
// buttons) in the interface's language, Russian, whatever the system's
// locale. The program's own texts come from its definitions.
#pragma once

namespace toolkit {

// Loads Qt's translation into the running application. A missing
// translation is no failure: Qt's English texts stay.
void installQtTranslation();

}  // namespace toolkit
