// The error box: a message with one OK button and the stop icon, modal for
// the whole application. What goes into it (the message text rule, the
// caption) is the application's business.
#pragma once

#include <string>

namespace toolkit {

// Plain text (a message is never markup), the caption as given, always left
// to right. Returns once the user has dismissed it; the window that was
// active is active again then.
void showErrorBox(const std::string& caption, const std::string& text);

}  // namespace toolkit
