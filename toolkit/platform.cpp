#include "toolkit/platform.h"

#include <canberra.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <QLocale>
#include <QRect>
#include <QScreen>
#include <QSocketNotifier>
#include <QString>
#include <QStyleHints>
#include <QWidget>
#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "toolkit/workarounds/dark_palette.h"
#include "toolkit/workarounds/x11_frame_fit.h"
#include "toolkit/workarounds/x11_text_properties.h"
#include "toolkit/workarounds/x11_work_area.h"
#include "toolkit/workarounds/xsettings.h"

namespace toolkit {

namespace {

// The signal handler only writes to a pipe that the event loop watches.
std::array<int, 2> gSignalPipe{-1, -1};

extern "C" void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
}

// The sound theme's bell, for platforms without a bell of their own: what
// desktop programs play there for the system beep. libcanberra is loaded at
// the first such beep, not at start: on X it is never needed. Where it is
// missing, or there is no sound server, theme or card, playing fails at once
// and the refusal goes on in silence.
class AlertSound {
 public:
  AlertSound() {
    library_ = dlopen("libcanberra.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!library_) return;
    create_ = reinterpret_cast<decltype(create_)>(dlsym(library_, "ca_context_create"));
    changeProps_ =
        reinterpret_cast<decltype(changeProps_)>(dlsym(library_, "ca_context_change_props"));
    play_ = reinterpret_cast<decltype(play_)>(dlsym(library_, "ca_context_play"));
    destroy_ = reinterpret_cast<decltype(destroy_)>(dlsym(library_, "ca_context_destroy"));
    if (!create_ || !changeProps_ || !play_ || !destroy_ || create_(&context_) != CA_SUCCESS) {
      context_ = nullptr;
      return;
    }
    const QByteArray name = QCoreApplication::applicationName().toUtf8();
    changeProps_(context_, CA_PROP_APPLICATION_NAME, name.constData(), nullptr);
  }
  AlertSound(const AlertSound&) = delete;
  AlertSound& operator=(const AlertSound&) = delete;
  ~AlertSound() {
    if (context_) destroy_(context_);
    // The library stays loaded: its sound threads may outlive the context.
  }

  void play() {
    if (!context_) return;
    play_(context_, 0, CA_PROP_EVENT_ID, "bell-window-system", CA_PROP_EVENT_DESCRIPTION,
          "Refused input", nullptr);
  }

 private:
  void* library_ = nullptr;
  ca_context* context_ = nullptr;
  decltype(&ca_context_create) create_ = nullptr;
  decltype(&ca_context_change_props) changeProps_ = nullptr;
  decltype(&ca_context_play) play_ = nullptr;
  decltype(&ca_context_destroy) destroy_ = nullptr;
};

// GTK's own defaults: a cycle of 1200 ms, which Qt's 1000 ms stands in for
// where the desktop says nothing, and a timeout of 10 s.
constexpr int kGtkBlinkTimeoutSeconds = 10;

}  // namespace

Platform::~Platform() = default;

// On X the bell is the desktop's own business (its alert sound or a flash);
// Wayland has no bell, so the sound theme's is played there.
void Platform::beep() {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    QApplication::beep();
    return;
  }
  static AlertSound sound;
  sound.play();
}

bool Platform::readsRightToLeft() const {
  return QLocale::system().textDirection() == Qt::RightToLeft;
}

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

void Platform::keepStartupDensity(std::function<void(double ratio)> changed) {
  keepStartupXsettings(std::move(changed));
}

void Platform::followColourScheme() { followDarkPreference(); }

CaretBlink Platform::caretBlink() const {
  CaretBlink blink{QGuiApplication::styleHints()->cursorFlashTime(),
                   kGtkBlinkTimeoutSeconds * 1000};
  const std::map<std::string, std::int32_t> settings = xsettingsIntegers();
  if (auto time = settings.find("Net/CursorBlinkTime"); time != settings.end()) {
    blink.cycleMs = std::max(0, time->second);
  }
  if (auto on = settings.find("Net/CursorBlink"); on != settings.end() && on->second == 0) {
    blink.cycleMs = 0;
  }
  if (auto timeout = settings.find("Net/CursorBlinkTimeout"); timeout != settings.end()) {
    // Seconds; GTK takes the largest values as "for ever".
    blink.timeoutMs = static_cast<int>(std::clamp<std::int64_t>(
        std::int64_t{timeout->second} * 1000, 0, std::numeric_limits<int>::max()));
  }
  return blink;
}

void Platform::setIconName(QWidget& window, const std::string& name) {
  const QString text = QString::fromStdString(name);
  window.setWindowIconText(text);
  writeLegacyIconName(window, text);
}

void Platform::setLegacyTitle(QWidget& window) { rewriteLegacyTitle(window); }

QRect Platform::availableArea(const QScreen& screen) const { return mendedAvailableArea(screen); }

std::optional<QMargins> Platform::declaredFrame(QWidget& window) const {
  return toolkit::declaredFrame(window);
}

void Platform::resizeClientArea(QWidget& window, const QSize& size) {
  toolkit::resizeClientArea(window, size);
}

std::string Platform::executablePath() const {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace toolkit
