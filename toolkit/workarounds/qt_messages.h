// Qt's own warnings that the program recognises by their text, to drop them
// or to act on them. Their words are Qt's: a new Qt may word them otherwise,
// and the tests named here then fail.
#pragma once

class QMessageLogContext;
class QString;

namespace toolkit {

// What Qt 6.8 does: it switches a session in the C locale (LANG=C, or none
// at all) to C.UTF-8 itself and says so in four lines at every start. What
// the program does instead: the switch is what it wants, so the lines are
// dropped.
// Test: x11_legacy_title (no word of the locale printed under C and no
// LANG).
bool isAboutSwitchingToUtf8(const QString& message);

// What Qt 6.4 does: it ends the process with code 1 after one of these
// warnings when the compositor or the X server goes away under it. What the
// program does instead: before a window was shown it says so on one line of
// its own, after that it ends quietly with code 0 (a log-out).
// Test: no_display (a display lost before the window shows); desktop_gnome
// and desktop_kwin (the compositor ended under the shown window).
bool saysDisplayWentAway(const QString& message);

// What Qt 6.8 does: a compositor that closes the connection while Qt starts
// on it is reported only by this warning of its Wayland platform (no
// "connection broke" comes), and the platform then fails to load. It is the
// same warning when a compositor offers no shell at all, which no desktop's
// does. What the program does instead: the failure that follows is the
// display going away, not a display that could not be opened.
// Test: no_display (a compositor that dies during start-up).
bool saysCompositorGaveNoShell(const QMessageLogContext& context, const QString& message);

}  // namespace toolkit
