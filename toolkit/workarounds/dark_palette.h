// The desktop's dark preference, where Qt reads it but leaves the palette
// light.
#pragma once

namespace toolkit {

// What Qt does (6.5 and later: 6.8 on Debian 13): it reads the desktop's
// colour scheme through the settings portal (GNOME's Dark style), but its
// GTK platform theme keeps the GTK theme's colours, which GNOME 48's Dark
// leaves light. What the program does instead: where the scheme is dark and
// the palette light, the application takes the palette GTK's Adwaita-dark
// gives through that theme, and lets it go when the scheme turns light
// again. Nothing before Qt 6.5, which reads no scheme. Needs the Qt
// application.
// Test: desktop_gnome_styles (the dark style gives the dark theme's
// colours, at start and when switched while the window is open).
void followDarkPreference();

}  // namespace toolkit
