/*
 * Measures the frame around a window and resizes its client area, through the X server when Qt
 * runs on X and through Qt's own geometry calls otherwise. On X, both functions convert with the
 * window's device pixel ratio: reading the frame divides by it, resizing multiplies.
 */
#include "toolkit/workarounds/x11_frame_fit.h"

#include <xcb/xcb.h>

#include <QSize>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "toolkit/workarounds/x11_connection.h"

namespace toolkit {

std::optional<QMargins> declaredFrame(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                    frame.right() - client.right(), frame.bottom() - client.bottom());
  }
  const xcb_atom_t extents = internAtom(connection, "_NET_FRAME_EXTENTS");
  if (extents == XCB_ATOM_NONE) return std::nullopt;
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      connection, 0, static_cast<xcb_window_t>(window.winId()), extents, XCB_ATOM_CARDINAL, 0, 4);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  // A property that is not set still brings a reply, with format 0 and no data, so a null check
  // alone is not enough; four 32-bit values make the 16 bytes read below.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  // Left, right, top, bottom, in the X screen's pixels.
  const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const double ratio = window.devicePixelRatioF();
  const auto scaled = [ratio](std::uint32_t pixels) {
    return static_cast<int>(std::lround(pixels / ratio));
  };
  // QMargins takes left, top, right, bottom, hence the crossed middle indexes. At ratio 1.5 a top
  // of 56 becomes lround(37.33) = 37.
  return QMargins(scaled(value[0]), scaled(value[2]), scaled(value[1]), scaled(value[3]));
}

void resizeClientArea(QWidget& window, const QSize& size) {
  const QSize bounded = size.expandedTo(window.minimumSize()).boundedTo(window.maximumSize());
  xcb_connection_t* connection = x11Connection();
  if (!connection || !window.windowHandle()) {
    window.resize(bounded);
    return;
  }
  // Scaled as Qt scales a window's geometry to the X screen's pixels.
  const QSize native = bounded * window.devicePixelRatioF();
  // X refuses a window of zero width or height, so each side is at least 1.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(std::max(1, native.width())),
                                  static_cast<std::uint32_t>(std::max(1, native.height()))};
  xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()),
                       XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  // xcb only queues the request; the flush sends it now.
  xcb_flush(connection);
}

}  // namespace toolkit
