// What the program sets in its own environment before Qt starts, where Qt
// or a library under it would otherwise make, start or print something the
// program does not want. The keep... and survive... functions are called
// once, before the Qt application is made.
#pragma once

class QString;

namespace toolkit {

// What Qt 6.4 does: while it sets up the platform it asks once whether the
// program runs in a Flatpak, by looking for "flatpak-info" in the session's
// runtime folder. Where the session gives none (XDG_RUNTIME_DIR unset: su,
// some display managers, a plain startx), it warns twice and makes
// /tmp/runtime-<user> for that one look. Later versions look at
// /.flatpak-info instead. What the program does instead: during the set-up
// Qt's temporary folder is /dev/null, beneath which no folder can ever be
// made, so the look finds nothing and makes nothing; its two warnings, which
// name that path, are dropped (isAboutUnmadeRuntimeFolder), and the user's
// TMPDIR comes back once the display is open (restoreTemporaryFolder).
// Test: no_writes_without_runtime_dir and no_writes_x11_without_runtime_dir
// (nothing written, nothing printed).
void keepRuntimeFolderUnmade();
void restoreTemporaryFolder();
bool isAboutUnmadeRuntimeFolder(const QString& message);

// What Qt does: where it takes GTK's platform theme (a GNOME session with
// qt6-gtk-platformtheme), the theme starts GTK inside the program, and GTK
// starts its own accessibility bridge: the program would be on the
// accessibility bus twice, once as an empty GTK application beside Qt's,
// and its start would wait on the bridge's blocking calls to the registry.
// What the program does instead: GTK's bridge is kept off (NO_AT_BRIDGE);
// Qt's bridge alone speaks for the window.
// Test: desktop_gnome_styles (the program is one application on the bus,
// Qt's).
void keepGtkBridgeOff();

// What Qt does: its accessibility bridge asks for the session bus while the
// first label takes its text; where the session has none (ssh -X, a bare
// xinit, a guest or kiosk session started without one), libdbus then starts
// one by dbus-launch (package dbus-x11), whose daemon outlives the program,
// and which writes ~/.dbus/session-bus/, a socket in /tmp and the runtime
// folder's dbus-1/. What the program does instead: it gives itself an
// address beneath /dev/null, where no socket can ever be: every connection
// to it fails at once and quietly, nothing is started, and the bridge,
// finding no bus, stays off (a screen reader would have no bus to meet it
// on either). "No bus" is what libdbus takes as none: DBUS_SESSION_BUS_ADDRESS
// unset or empty, and no socket of the user's own at the runtime folder's
// "bus". Where there is a bus, nothing changes.
// Test: no_writes_x11_without_bus and no_writes_x11_empty_bus_address
// (nothing started, written or printed); no_writes_x11_unnamed_bus (the
// runtime folder's bus is still reached).
void keepSessionBusUnstarted();

// What the X and Wayland client libraries do: a display whose connection
// closes while Qt writes to it (an X server that refuses the program, one
// that goes away at log-out) ends the process by SIGPIPE before anything
// could be said. What the program does instead: it ignores SIGPIPE, so the
// write fails and Qt reports the broken connection, which the program turns
// into its one line or its quiet end (display_opening.cpp).
// Test: no_display (an X server that refuses the connection).
void surviveClosedConnections();

}  // namespace toolkit
