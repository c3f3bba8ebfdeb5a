#include "toolkit/workarounds/xsettings.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <cstdlib>

#include "toolkit/workarounds/x11_connection.h"

namespace toolkit {

namespace {

// Drops every notice that the settings property changed.
class StartupSettingsKeeper final : public QAbstractNativeEventFilter {
 public:
  explicit StartupSettingsKeeper(xcb_atom_t settings) : settings_(settings) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    return reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == settings_;
  }

 private:
  xcb_atom_t settings_;
};

}  // namespace

void keepStartupXsettings() {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  const xcb_atom_t settings = internAtom(connection, "_XSETTINGS_SETTINGS");
  if (settings == XCB_ATOM_NONE) return;
  // Owned by the Qt application, which outlives every window.
  static StartupSettingsKeeper keeper(settings);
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
