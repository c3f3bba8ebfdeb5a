#include "toolkit/platform.h"

#include <canberra.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleHints>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>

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

// Qt's own connection to the X server; none on another platform, though the
// offscreen platform offers the same interface.
xcb_connection_t* x11Connection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  return x11->connection();
}

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
      nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// Writes a text property that clients read with the X library's text
// functions (WM_NAME, WM_ICON_NAME), in a form they decode in every locale:
// Latin-1 (STRING) where the text fits, else UTF8_STRING. Only on the X
// platform.
void setLegacyText(QWidget& window, xcb_atom_t property, const QString& text) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  bool latin1 = true;
  for (const QChar c : text) latin1 = latin1 && c.unicode() < 0x100;
  const xcb_atom_t type =
      latin1 ? xcb_atom_t{XCB_ATOM_STRING} : internAtom(connection, "UTF8_STRING");
  if (type == XCB_ATOM_NONE) return;
  const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      property, type, 8, static_cast<std::uint32_t>(bytes.size()),
                      bytes.constData());
  xcb_flush(connection);
}

// Drops the notices that the XSETTINGS manager changed its settings, before
// Qt's X platform reads them: Qt takes a new Xft/DPI as a new density of
// the screen at once, and it reaches the widgets in part only (Qt 6.4: a
// box redrawn at the new size over a window laid out for the old one, with
// pixels of the old drawing left beside it; Qt 6.8: the whole drawing at the
// new size in the window's old size, the lower controls cut off). The
// settings read at start stay; the cursor theme, the other setting Qt reads
// there, waits for the next start as well. Each notice, and each change of
// the X resources (which Qt reads at start only), is handed to `published`
// once the event loop is back, for the density the desktop now publishes.
class StartupSettingsKeeper final : public QAbstractNativeEventFilter {
 public:
  StartupSettingsKeeper(xcb_atom_t settings, std::function<void()> published)
      : settings_(settings), published_(std::move(published)) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom;
    if (atom != settings_ && atom != XCB_ATOM_RESOURCE_MANAGER) return false;
    QMetaObject::invokeMethod(qApp, published_, Qt::QueuedConnection);
    return atom == settings_;
  }

 private:
  xcb_atom_t settings_;
  std::function<void()> published_;
};

// The XSETTINGS manager's integer settings, by name, as it publishes them
// on the first screen's settings selection (the XSETTINGS format: a byte order,
// a serial, then each setting's type, name, serial and value); empty where
// no manager runs or its property cannot be read.
std::map<std::string, std::int32_t> xsettingsIntegers() {
  std::map<std::string, std::int32_t> values;
  xcb_connection_t* connection = x11Connection();
  if (!connection) return values;
  const xcb_atom_t selection = internAtom(connection, "_XSETTINGS_S0");
  const xcb_atom_t settings = internAtom(connection, "_XSETTINGS_SETTINGS");
  if (selection == XCB_ATOM_NONE || settings == XCB_ATOM_NONE) return values;
  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, selection), nullptr);
  if (!owner) return values;
  const xcb_window_t window = owner->owner;
  std::free(owner);
  if (window == XCB_NONE) return values;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, settings, settings, 0, 1U << 20),
      nullptr);
  if (!reply) return values;
  const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
  const std::size_t size = static_cast<std::size_t>(xcb_get_property_value_length(reply));
  const bool bigEndian = size > 0 && data[0] == 1;
  auto card = [&](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const std::uint32_t byte = data[at + static_cast<std::size_t>(bigEndian ? i : bytes - 1 - i)];
      value = (value << 8) | byte;
    }
    return value;
  };
  auto padded = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
  std::size_t at = 12;
  const std::uint32_t count = size >= 12 ? card(8, 4) : 0;
  for (std::uint32_t i = 0; i < count && at + 4 <= size; ++i) {
    const std::uint8_t type = data[at];
    const std::size_t nameLength = card(at + 2, 2);
    const std::size_t name = at + 4;
    at = name + padded(nameLength) + 4;  // the name, then the setting's serial
    if (at > size) break;
    const std::string key(reinterpret_cast<const char*>(data + name), nameLength);
    if (type == 0) {  // an integer
      if (at + 4 > size) break;
      values[key] = static_cast<std::int32_t>(card(at, 4));
      at += 4;
    } else if (type == 1) {  // a string
      if (at + 4 > size) break;
      at += 4 + padded(card(at, 4));
    } else if (type == 2) {  // a colour
      at += 8;
    } else {
      break;
    }
  }
  std::free(reply);
  return values;
}

// The X resources' Xft.dpi (the first screen's RESOURCE_MANAGER, as xrdb
// writes it); 0 where it is not set or not a number.
double xresourcesDpi() {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return 0;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return 0;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, screen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0,
                       1U << 20),
      nullptr);
  if (!reply) return 0;
  const std::string resources(static_cast<const char*>(xcb_get_property_value(reply)),
                              static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  std::free(reply);
  constexpr std::string_view kName = "Xft.dpi:";
  double dpi = 0;
  for (std::size_t line = 0; line < resources.size();) {
    const std::size_t end = std::min(resources.find('\n', line), resources.size());
    if (resources.compare(line, kName.size(), kName) == 0) {
      const std::string value = resources.substr(line + kName.size(), end - line - kName.size());
      char* parsed = nullptr;
      const double number = std::strtod(value.c_str(), &parsed);
      if (parsed != value.c_str() && std::isfinite(number) && number > 0) dpi = number;
    }
    line = end + 1;
  }
  return dpi;
}

// The density the desktop publishes to X clients, in dots per inch, as Qt's
// X platform takes it at start: XSETTINGS' Xft/DPI (in 1024ths) where the
// settings manager publishes it, else the X resources' Xft.dpi, else Qt's
// own 96.
double publishedDensity() {
  const std::map<std::string, std::int32_t> settings = xsettingsIntegers();
  if (auto dpi = settings.find("Xft/DPI"); dpi != settings.end() && dpi->second > 0) {
    return dpi->second / 1024.0;
  }
  const double resources = xresourcesDpi();
  return resources > 0 ? resources : 96.0;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
// Adwaita-dark as Qt's GTK theme gives it on Debian 13 (Qt 6.8, GTK 3.24):
// active and inactive alike, and the disabled group's greyed texts.
QPalette adwaitaDark() {
  const QColor face(0x32, 0x32, 0x32);
  QPalette palette(face, face);
  palette.setColor(QPalette::Light, QColor(0x3e, 0x3e, 0x3e));
  palette.setColor(QPalette::Midlight, QColor(0x38, 0x38, 0x38));
  palette.setColor(QPalette::Mid, QColor(0x38, 0x38, 0x38));
  palette.setColor(QPalette::Dark, QColor(0x2c, 0x2c, 0x2c));
  palette.setColor(QPalette::Shadow, QColor(0x02, 0x02, 0x02));
  palette.setColor(QPalette::Base, face);
  palette.setColor(QPalette::AlternateBase, QColor(0x2f, 0x2f, 0x2f));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                          QPalette::BrightText, QPalette::HighlightedText}) {
    palette.setColor(role, Qt::white);
  }
  palette.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
  palette.setColor(QPalette::Link, QColor(0x30, 0x8c, 0xc6));
  palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
  palette.setColor(QPalette::ToolTipText, Qt::black);
  palette.setColor(QPalette::PlaceholderText, QColor(0x9b, 0x9b, 0x9b));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, QColor(0x98, 0x98, 0x98));
  }
  return palette;
}

bool isDark(const QPalette& palette) {
  return palette.color(QPalette::Window).lightness() <
         palette.color(QPalette::WindowText).lightness();
}
#endif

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
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const xcb_atom_t settings = internAtom(connection, "_XSETTINGS_SETTINGS");
  if (settings == XCB_ATOM_NONE) return;
  static std::function<void(double)> tell;
  static double density = 0;
  tell = std::move(changed);
  density = publishedDensity();
  // Owned by the Qt application, which outlives every window.
  static StartupSettingsKeeper keeper(settings, [] {
    const double now = publishedDensity();
    if (std::abs(now - density) < 0.5) return;
    const double ratio = now / density;
    density = now;
    if (tell) tell(ratio);
  });
  qApp->installNativeEventFilter(&keeper);
}

void Platform::followColourScheme() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  // Qt reads the portal's preference after start and again on each change;
  // the theme's own palette is the application's until one is set here.
  static bool darkened = false;
  QStyleHints* hints = QGuiApplication::styleHints();
  const auto follow = [hints] {
    const bool dark = hints->colorScheme() == Qt::ColorScheme::Dark;
    if (dark && !darkened && !isDark(QApplication::palette())) {
      darkened = true;
      QApplication::setPalette(adwaitaDark());
    } else if (!dark && darkened) {
      darkened = false;
      QApplication::setPalette(QPalette());
    }
  };
  QObject::connect(hints, &QStyleHints::colorSchemeChanged, qApp, follow);
  follow();
#endif
}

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

// Qt sets the icon name panels read today (_NET_WM_ICON_NAME); older ones
// read WM_ICON_NAME, which Qt leaves unset, so on X it is set here too.
void Platform::setIconName(QWidget& window, const std::string& name) {
  const QString text = QString::fromStdString(name);
  window.setWindowIconText(text);
  setLegacyText(window, XCB_ATOM_WM_ICON_NAME, text);
}

// Qt writes the legacy title (WM_NAME) through the X library in the
// locale's encoding: under C, or with no LANG, that is the caption's UTF-8
// typed as Latin-1, which older panels and searches by name read garbled.
// It is written again here, typed by what it holds.
void Platform::setLegacyTitle(QWidget& window) {
  setLegacyText(window, XCB_ATOM_WM_NAME, window.windowTitle());
}

// KWin 6 on Xwayland, drawing X clients at the session's scale itself,
// publishes _NET_WORKAREA in its own logical pixels rather than the X
// screen's: at 150 % 0,0,853,643 on a 1280x1024 root. Qt divides that by the
// ratio once more, and the area ends at the screen's edge divided by the
// ratio (569 of 853). An area whose right or bottom edge, multiplied by the
// ratio again, meets the screen's own is taken as such and multiplied back;
// a real panel would have to cover a third of the screen at 150 % (half of
// it at 200 %) for its area to end there.
QRect Platform::availableArea(const QScreen& screen) const {
  const QRect area = screen.availableGeometry();
  const double ratio = screen.devicePixelRatio();
  if (ratio < 1.01 || QGuiApplication::platformName() != QLatin1String("xcb")) return area;
  const QRect whole = screen.geometry();
  const QPoint from = area.topLeft() - whole.topLeft();
  const QPoint to = area.bottomRight() + QPoint(1, 1) - whole.topLeft();
  const auto meets = [ratio](int edge, int screenEdge) {
    return edge < screenEdge && std::abs(edge * ratio - screenEdge) <= ratio;
  };
  if (!meets(to.x(), whole.width()) && !meets(to.y(), whole.height())) return area;
  const auto scaled = [ratio](const QPoint& p) {
    return QPoint(static_cast<int>(std::lround(p.x() * ratio)),
                  static_cast<int>(std::lround(p.y() * ratio)));
  };
  return QRect(whole.topLeft() + scaled(from), whole.topLeft() + scaled(to) - QPoint(1, 1)) & whole;
}

std::string Platform::executablePath() const {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

bool Platform::announce(QWidget& source, const std::string& text) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // Qt 6.8's bridge sends it as AT-SPI's announcement, which Orca 48 says
  // as it stands, without a role word before it.
  QAccessibleAnnouncementEvent event(&source, QString::fromStdString(text));
  QAccessible::updateAccessibility(&event);
  return true;
#else
  (void)source;
  (void)text;
  return false;
#endif
}

}  // namespace toolkit
