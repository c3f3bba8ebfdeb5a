// The legacy text properties of a top-level window on X, which older panels,
// docks and searches by name read with the X library's text functions.
// Only on Qt's X platform; elsewhere nothing is written.
#pragma once

class QString;
class QWidget;

namespace toolkit {

// What Qt does (measured on 6.4): it writes the legacy title (WM_NAME)
// through the X library in the locale's encoding; under C, or with no LANG,
// that is the caption's UTF-8 typed as Latin-1, which those clients read
// garbled. What the program does instead: it writes WM_NAME again, typed by
// what it holds (below).
// Test: x11_legacy_title (WM_NAME decoded by its type is the caption under
// C, C.UTF-8, Russian and no LANG).
void rewriteLegacyTitle(QWidget& window);

// What Qt does: it sets the icon name panels read today
// (_NET_WM_ICON_NAME) and leaves the older WM_ICON_NAME unset. What the
// program does instead: it writes WM_ICON_NAME as well, typed as the title is.
// Test: x11_close (both icon names).
void writeLegacyIconName(QWidget& window, const QString& name);

}  // namespace toolkit
