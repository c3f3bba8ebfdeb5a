#include "toolkit/workarounds/xsettings.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "toolkit/workarounds/x11_connection.h"

namespace toolkit {

namespace {

// Drops every notice that the settings property changed, and hands each
// such notice, and each change of the X resources, to `published` once the
// event loop is back.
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

}  // namespace

void keepStartupXsettings(std::function<void(double ratio)> changed) {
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

// The XSETTINGS format: a byte order, a serial, then each setting's type,
// name, serial and value.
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

}  // namespace toolkit
