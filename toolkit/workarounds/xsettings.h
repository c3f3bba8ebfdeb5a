// The desktop's XSETTINGS (the settings GNOME's, Xfce's and KDE's settings
// daemons publish on X), read and held back where Qt's own handling of them
// falls short. Only on Qt's X platform; elsewhere nothing is read or held.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace toolkit {

// What Qt does: its X platform takes a change of Xft/DPI at once as a new
// density of the screen, and the new density reaches the widgets in part
// only. Qt 6.4: a box redrawn at the new size over a window laid out for the
// old one, with pixels of the old drawing left beside it; Qt 6.8: the whole
// drawing at the new size in the window's old size, the lower controls cut
// off. A change of the X resources' Xft.dpi (which Plasma writes whenever
// its scale changes, and which KWin 6 follows by enlarging every X window
// by the ratio) Qt reads at start only.
// What the program does instead: it drops the settings manager's change
// notices before Qt's platform reads them, for the process's life. The
// settings read at start stay; the cursor theme, the other setting Qt
// reads there, waits for the next start as well. Each density the desktop
// publishes meanwhile (XSETTINGS' Xft/DPI, or where no settings manager
// publishes one the X resources' Xft.dpi) is told to `changed`, once the
// event loop is back, as its ratio to the one before. Needs the Qt
// application.
// Tests: x11_density_change (the window unchanged pixel for pixel after each
// change, the next start at the new density), desktop_kwin_live_scale and
// desktop_gnome_live_scale (the window as it was after a live scale change).
void keepStartupXsettings(std::function<void(double ratio)> changed);

// What Qt does: it reads XSETTINGS for itself and gives programs none of
// them; of the caret's blink it offers the cycle its platform theme reads
// (QStyleHints::cursorFlashTime), never GTK's Net/CursorBlink switch or its
// Net/CursorBlinkTimeout. What the program does instead: it reads the
// manager's integer settings itself, by name, as the manager publishes them
// on the first screen's settings selection; empty where no manager runs or
// its property cannot be read.
// Test: x11_caret_blink_settings (xsettingsd's blink settings followed).
std::map<std::string, std::int32_t> xsettingsIntegers();

}  // namespace toolkit
