/*
 * Adjusts environment variables and the SIGPIPE disposition of the process. The temporary folder
 * alone is changed for a time: one function saves and replaces TMPDIR, another puts it back, and a
 * shared flag tells the message test whether the replacement is in force.
 */
#include "toolkit/workarounds/startup_environment.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QtGlobal>
#include <atomic>
#include <csignal>
#include <cstdlib>

namespace toolkit {

namespace {

constexpr char kNoTemporaryFolder[] = "/dev/null";
std::atomic<bool> gTemporaryFolderReplaced = false;
QByteArray gUsersTemporaryFolder;
bool gUserHadTemporaryFolder = false;

constexpr char kNoSessionBus[] = "unix:path=/dev/null/bus";

bool runtimeFolderHasBus() {
  const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
  struct stat status {};
  // A plain file named "bus" or another user's socket does not count.
  return !folder.isEmpty() && ::stat((folder + "/bus").constData(), &status) == 0 &&
         S_ISSOCK(status.st_mode) && status.st_uid == ::getuid();
}

}  // namespace

// Through Qt's own environment functions, which hold the lock Qt's threads
// read the environment under.
void keepRuntimeFolderUnmade() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
  // An unset TMPDIR and an empty one both read as empty, so which it was is kept separately.
  gUserHadTemporaryFolder = qEnvironmentVariableIsSet("TMPDIR");
  gUsersTemporaryFolder = qgetenv("TMPDIR");
  qputenv("TMPDIR", kNoTemporaryFolder);
  gTemporaryFolderReplaced = true;
}

void restoreTemporaryFolder() {
  // The exchange lets only the first call after a replacement restore; later calls, or one without
  // a replacement, change nothing.
  if (!gTemporaryFolderReplaced.exchange(false)) return;
  if (gUserHadTemporaryFolder) {
    qputenv("TMPDIR", gUsersTemporaryFolder);
  } else {
    qunsetenv("TMPDIR");
  }
}

bool isAboutUnmadeRuntimeFolder(const QString& message) {
  return gTemporaryFolderReplaced && message.startsWith(QLatin1String("QStandardPaths: ")) &&
         message.contains(QLatin1String(kNoTemporaryFolder) + QLatin1String("/runtime-"));
}

// The final 1 overwrites a value already set.
void keepGtkBridgeOff() { ::setenv("NO_AT_BRIDGE", "1", 1); }

void keepSessionBusUnstarted() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || runtimeFolderHasBus()) return;
  qputenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
}

void surviveClosedConnections() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace toolkit
