#include "toolkit/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <filesystem>

namespace toolkit {

namespace {

// The signal handler only writes to a pipe that the event loop watches.
std::array<int, 2> gSignalPipe{-1, -1};

extern "C" void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

}  // namespace

Platform::~Platform() = default;

void Platform::beep() { QApplication::beep(); }

bool Platform::middleEastEnabled() const { return false; }

ShowCommand Platform::startupShowCommand() const { return ShowCommand::AsDefined; }

void Platform::watchTerminationSignals(std::function<void()> terminate) {
  if (gSignalPipe[0] < 0 && ::pipe2(gSignalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [terminate = std::move(terminate)] {
    char buffer[16];
    while (::read(gSignalPipe[0], buffer, sizeof buffer) > 0) {
    }
    terminate();
  });
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

std::string Platform::executablePath() const {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace toolkit
