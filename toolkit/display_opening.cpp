#include "toolkit/display_opening.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/workarounds/qt_messages.h"
#include "toolkit/workarounds/startup_environment.h"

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

}  // namespace

DisplayOpening::DisplayOpening(const char* programPath) {
  const std::string path = programPath ? programPath : "";
  gProgramName = path.substr(path.find_last_of('/') + 1);
  choosePlatform();
  // What must stand before Qt starts (workarounds/startup_environment.h).
  surviveClosedConnections();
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
