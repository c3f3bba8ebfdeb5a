#include "toolkit/display_opening.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

namespace {

// Qt's own handler (or the one installed before ours): never null.
QtMessageHandler gQtHandler = nullptr;
std::string gProgramName;
// The platforms the program gave Qt to try where the user chose none.
std::string gChosenPlatforms;
// Whether Qt has opened the display, and whether a window has been on it
// (read by Qt's Wayland event thread too).
std::atomic<bool> gOpened = false;
std::atomic<bool> gShown = false;
// Whether a compositor was reached and then gave Qt nothing to show a window
// with (read on the way to the no-display line).
std::atomic<bool> gCompositorLost = false;

// Qt 6.4 asks once, while it sets up the platform, whether the program runs
// in a Flatpak, by looking for "flatpak-info" in the session's runtime
// folder. Where the session gives none (XDG_RUNTIME_DIR unset: su, some
// display managers, a plain startx), Qt warns and makes /tmp/runtime-<user>
// for that one look. During the set-up Qt's temporary folder is therefore
// /dev/null, beneath which no folder can ever be made: the look finds
// nothing, makes nothing, and its two warnings, which name that path, are
// dropped. Later Qt versions look at /.flatpak-info instead.
constexpr char kNoTemporaryFolder[] = "/dev/null";
std::atomic<bool> gTemporaryFolderReplaced = false;
QByteArray gUsersTemporaryFolder;
bool gUserHadTemporaryFolder = false;

// Through Qt's own environment functions, which hold the lock Qt's threads
// read the environment under.
void keepRuntimeFolderUnmade() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  gUserHadTemporaryFolder = qEnvironmentVariableIsSet("TMPDIR");
  gUsersTemporaryFolder = qgetenv("TMPDIR");
  qputenv("TMPDIR", kNoTemporaryFolder);
  gTemporaryFolderReplaced = true;
}

void restoreTemporaryFolder() {
  if (!gTemporaryFolderReplaced.exchange(false)) return;
  if (gUserHadTemporaryFolder) {
    qputenv("TMPDIR", gUsersTemporaryFolder);
  } else {
    qunsetenv("TMPDIR");
  }
}

// Qt 6.8 switches a session in the C locale (LANG=C, or none at all) to
// C.UTF-8 itself and says so in four lines at every start; the switch is
// what the program wants, so the lines are dropped.
bool isAboutSwitchingToUtf8(const QString& message) {
  return message.startsWith(QLatin1String("Detected locale \"")) &&
         message.contains(QLatin1String("Qt depends on a UTF-8 locale"));
}

bool isAboutUnmadeRuntimeFolder(const QString& message) {
  return gTemporaryFolderReplaced && message.startsWith(QLatin1String("QStandardPaths: ")) &&
         message.contains(QLatin1String(kNoTemporaryFolder) + QLatin1String("/runtime-"));
}

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return std::string(name) + (value ? "=\"" + std::string(value) + "\"" : " unset");
}

std::string whatWasTried() {
  const std::string platform =
      gChosenPlatforms.empty() ? variable("QT_QPA_PLATFORM")
                               : "platforms \"" + gChosenPlatforms + "\" for QT_QPA_PLATFORM unset";
  return platform + ", " + variable("WAYLAND_DISPLAY") + ", " + variable("DISPLAY");
}

// Qt 6.4 ends the process with code 1 after one of these warnings when the
// compositor or the X server goes away under it.
bool saysDisplayWentAway(const QString& message) {
  return message.startsWith(QLatin1String("The Wayland connection broke")) ||
         message.startsWith(QLatin1String("The Wayland connection experienced a fatal error")) ||
         message.startsWith(QLatin1String("The X11 connection broke"));
}

// Qt 6.8 reports a compositor that closes the connection while Qt starts on
// it only by this warning of its Wayland platform (no "connection broke"
// comes); the platform then fails to load. It is the same warning when a
// compositor offers no shell at all, which no desktop's does.
bool saysCompositorGaveNoShell(const QMessageLogContext& context, const QString& message) {
  return context.category && std::string_view(context.category) == "qt.qpa.wayland" &&
         message.startsWith(QLatin1String("Loading shell integration failed"));
}

void sayDisplayWentAway() {
  std::fputs((gProgramName + ": the display went away before the window was shown (" +
              variable("WAYLAND_DISPLAY") + ", " + variable("DISPLAY") + ")\n")
                 .c_str(),
             stderr);
}

// Qt's threads (its Wayland event thread among them) log side by side. Held
// on the way out, the lock keeps their messages from following the line
// that says why the program ends; recursive, should a handler log itself.
std::recursive_mutex gMessages;

// What Qt says of the display until the window is on it is kept back: all
// it says while it opens the display (each platform it could not load, each
// server it could not reach), then what its platform says (category
// qt.qpa.*: a compositor that left it no screen). Those are the lines the
// program's own line replaces where the display cannot be opened or goes
// away first. Otherwise they are said as they were: once a window is shown,
// or when the program ends before that. Everything else Qt says is said at
// once. Guarded by gMessages.
struct HeldMessage {
  QtMsgType type;
  std::optional<std::string> file, function, category;
  int line;
  QString message;
};
std::vector<HeldMessage> gHeld;

// Whether the user asked Qt for its own output: then nothing is held, so
// that a start that hangs or is ended shows what Qt said up to there.
bool userAskedQtToSpeak() {
  const QByteArray plugins = qgetenv("QT_DEBUG_PLUGINS");
  return (!plugins.isEmpty() && plugins != "0") || !qEnvironmentVariableIsEmpty("QT_LOGGING_RULES");
}
bool gHoldNothing = false;

bool isPlatforms(const QMessageLogContext& context) {
  return context.category && std::string_view(context.category).starts_with("qt.qpa.");
}

std::optional<std::string> copied(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

const char* pointer(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

void sayHeld() {
  for (const HeldMessage& held : gHeld) {
    const QMessageLogContext context(pointer(held.file), held.line, pointer(held.function),
                                     pointer(held.category));
    gQtHandler(held.type, context, held.message);
  }
  gHeld.clear();
  gHeld.shrink_to_fit();
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::lock_guard lock(gMessages);
  if (saysCompositorGaveNoShell(context, message)) gCompositorLost = true;
  if (type == QtFatalMsg && !gOpened) {
    // No platform plugin could open a display: Qt would abort with advice
    // about reinstalling. What it said on the way is what the one line
    // sums up, unless the user asked for Qt's own words. A compositor that
    // was reached and then left is the display going away.
    gHeld.clear();
    if (gHoldNothing) gQtHandler(type, context, message);
    if (gCompositorLost) {
      sayDisplayWentAway();
    } else {
      std::fputs(
          (gProgramName + ": no display could be opened (tried " + whatWasTried() + ")\n").c_str(),
          stderr);
    }
    // Nothing is open yet that needs closing; returning would abort.
    std::_Exit(1);
  }
  if (type == QtWarningMsg && saysDisplayWentAway(message)) {
    // A display that goes away under a shown window is how a log-out reaches
    // the program; nothing of the lesson is kept, so it ends as a close does.
    // Qt's state is beyond use by now: no destructors, no exit handlers.
    if (gShown) std::_Exit(0);
    sayDisplayWentAway();
    std::_Exit(1);
  }
  if (isAboutUnmadeRuntimeFolder(message) || isAboutSwitchingToUtf8(message)) return;
  if (!gHoldNothing && type != QtFatalMsg && !gShown && (!gOpened || isPlatforms(context))) {
    gHeld.push_back({type, copied(context.file), copied(context.function), copied(context.category),
                     context.line, message});
    return;
  }
  sayHeld();
  gQtHandler(type, context, message);
}

// On a Wayland session with an X server (DISPLAY set) the program prefers
// that X server, the session's Xwayland: there the desktop frames the window
// itself at the defined outer size and place, shows the program's icon and
// turns the X bell into its alert. Where it cannot be reached, Wayland
// follows, if a compositor could be reached at all: without a runtime folder
// libwayland finds no socket but one named by its whole path or handed over
// (WAYLAND_SOCKET), and would say so itself on standard error before the
// program's own line. A platform the user chose always wins.
bool waylandReachable() {
  const char* named = std::getenv("WAYLAND_DISPLAY");
  return !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") ||
         !qEnvironmentVariableIsEmpty("WAYLAND_SOCKET") || (named && named[0] == '/');
}

void choosePlatform() {
  const char* display = std::getenv("DISPLAY");
  if (!std::getenv("QT_QPA_PLATFORM") && display && *display) {
    gChosenPlatforms = waylandReachable() ? "xcb;wayland" : "xcb";
    ::setenv("QT_QPA_PLATFORM", gChosenPlatforms.c_str(), 1);
  }
}

// Where Qt takes GTK's platform theme (a GNOME session with
// qt6-gtk-platformtheme), the theme starts GTK inside the program, and GTK
// starts its own accessibility bridge: the program would be on the
// accessibility bus twice, once as an empty GTK application beside Qt's,
// and its start would wait on the bridge's blocking calls to the registry.
// Qt's bridge alone speaks for the window; GTK's is kept off.
void keepGtkBridgeOff() { ::setenv("NO_AT_BRIDGE", "1", 1); }

// Where the session has no bus (ssh -X, a bare xinit, a guest or kiosk
// session started without one), libdbus would start one the first time Qt
// asks for the session bus, as its accessibility bridge does while the first
// label takes its text: it runs dbus-launch (package dbus-x11), whose
// daemon outlives the program, and which writes ~/.dbus/session-bus/, a
// socket in /tmp and the runtime folder's dbus-1/. The program gives itself
// instead an address beneath /dev/null, where no socket can ever be: every
// connection to it fails at once and quietly, nothing is started, and Qt's
// accessibility bridge, finding no bus, stays off (a screen reader would
// have no bus to meet it on either). "No bus" is what libdbus takes as none:
// DBUS_SESSION_BUS_ADDRESS unset or empty, and no socket of the user's own
// at the runtime folder's "bus". Where there is a bus, nothing changes.
constexpr char kNoSessionBus[] = "unix:path=/dev/null/bus";

bool runtimeFolderHasBus() {
  const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
  struct stat status {};
  return !folder.isEmpty() && ::stat((folder + "/bus").constData(), &status) == 0 &&
         S_ISSOCK(status.st_mode) && status.st_uid == ::getuid();
}

void keepSessionBusUnstarted() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || runtimeFolderHasBus()) return;
  qputenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
}

}  // namespace

DisplayOpening::DisplayOpening(const char* programPath) {
  const std::string path = programPath ? programPath : "";
  gProgramName = path.substr(path.find_last_of('/') + 1);
  // A display whose connection closes while Qt writes to it (an X server
  // that refuses the program, or one that goes away at log-out) would end
  // the program by SIGPIPE before anything could be said. Ignored, the write
  // fails and Qt reports the broken connection, which the handler below
  // turns into the one line or the quiet end.
  std::signal(SIGPIPE, SIG_IGN);
  choosePlatform();
  keepGtkBridgeOff();
  keepSessionBusUnstarted();
  keepRuntimeFolderUnmade();
  gHoldNothing = userAskedQtToSpeak();
  gQtHandler = qInstallMessageHandler(onQtMessage);
}

DisplayOpening::~DisplayOpening() {
  const std::lock_guard lock(gMessages);
  sayHeld();
}

void DisplayOpening::opened() {
  gOpened = true;
  restoreTemporaryFolder();
}

void DisplayOpening::shown() {
  if (gShown) return;
  const std::lock_guard lock(gMessages);
  gShown = true;
  sayHeld();
}

}  // namespace toolkit
