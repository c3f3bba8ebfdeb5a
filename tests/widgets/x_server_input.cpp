#include "x_server_input.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace testsupport {

namespace {

// Runs the event loop until `done` holds, for at most two seconds; QTest's
// own wait sleeps 10 ms between looks, far longer than the X server takes.
template <typename Done>
bool waitFor(Done done) {
  const QDeadlineTimer deadline(2000);
  for (;;) {
    QCoreApplication::processEvents();
    if (done()) return true;
    if (deadline.hasExpired()) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The X server's master pointer, always device 2.
constexpr xcb_input_device_id_t kCorePointer = 2;

}  // namespace

std::unique_ptr<XServerInput> XServerInput::onThisPlatform() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  return std::make_unique<XServerInput>(x11->connection());
}

XServerInput::XServerInput(xcb_connection_t* qt) : qt_(qt), other_(xcb_connect(nullptr, nullptr)) {
  root_ = xcb_setup_roots_iterator(xcb_get_setup(qt_)).data->root;
  const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(qt_, &xcb_input_id);
  if (xinput && xinput->present) xinput_ = xinput->major_opcode;
  if (!xcb_connection_has_error(other_)) {
    frameExtents_ = atom("_NET_FRAME_EXTENTS");
    requestFrameExtents_ = atom("_NET_REQUEST_FRAME_EXTENTS");
    activeWindow_ = atom("_NET_ACTIVE_WINDOW");
    probe_ = plainWindow(0, 0, 1, 1);
    another_ = plainWindow(800, 600, 200, 150);
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
}

XServerInput::~XServerInput() {
  QCoreApplication::instance()->removeNativeEventFilter(this);
  xcb_disconnect(other_);
}

bool XServerInput::click(const QWindow* window, QPoint p) {
  if (!windowManagerCaughtUp()) return false;
  const QPoint at = window->mapToGlobal(p);
  xcb_test_fake_input(qt_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                      static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y()), 0);
  if (windowUnderPointer() != window->winId()) return false;
  const std::uint64_t before = releases_;
  xcb_test_fake_input(qt_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(qt_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(qt_);
  if (!waitFor([&] { return releases_ != before; })) return false;
  QCoreApplication::processEvents();  // the release itself, queued by Qt
  return true;
}

bool XServerInput::activateAnother(const QWidget& lesson) {
  if (another_ == XCB_NONE) return false;
  if (!anotherMapped_) {
    xcb_map_window(other_, another_);
    anotherMapped_ = true;
  }
  // What a taskbar does to bring a window forward; 2: asked by a pager.
  sendToManager(another_, activeWindow_, 2);
  return waitFor([&] { return !lesson.isActiveWindow(); });
}

bool XServerInput::nativeEventFilter(const QByteArray&, void* message, qintptr*) {
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const int type = event->response_type & 0x7F;
  // Qt reads the mouse through the X Input extension where the server has
  // it, and the core event where not. The extension reports a click twice,
  // first from the XTest device, then from the core pointer: Qt acts on
  // the second, so only that one counts.
  const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  if (type == XCB_BUTTON_RELEASE ||
      (type == XCB_GE_GENERIC && generic->extension == xinput_ &&
       generic->event_type == XCB_INPUT_BUTTON_RELEASE &&
       reinterpret_cast<const xcb_input_button_release_event_t*>(event)->deviceid ==
           kCorePointer)) {
    ++releases_;
  }
  return false;
}

// The window manager handles its events in order: once it has answered a
// request made after everything the program asked of the X server, it has
// also taken down the frames of the boxes the program closed. The request
// asks it to set the frame extents of a window it does not manage, and the
// answer is that property.
bool XServerInput::windowManagerCaughtUp() {
  std::free(xcb_get_input_focus_reply(qt_, xcb_get_input_focus(qt_), nullptr));
  xcb_delete_property(other_, probe_, frameExtents_);
  sendToManager(probe_, requestFrameExtents_, 0);
  return waitFor([&] {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        other_, xcb_get_property(other_, 0, probe_, frameExtents_, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    const bool answered = reply && reply->value_len == 4;
    std::free(reply);
    return answered;
  });
}

// The innermost window under the pointer.
xcb_window_t XServerInput::windowUnderPointer() const {
  xcb_window_t window = root_;
  for (;;) {
    xcb_query_pointer_reply_t* reply =
        xcb_query_pointer_reply(qt_, xcb_query_pointer(qt_, window), nullptr);
    const xcb_window_t child = reply ? reply->child : xcb_window_t{XCB_NONE};
    std::free(reply);
    if (child == XCB_NONE) return window;
    window = child;
  }
}

xcb_atom_t XServerInput::atom(const char* name) const {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      other_, xcb_intern_atom(other_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr);
  const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return result;
}

void XServerInput::sendToManager(xcb_window_t window, xcb_atom_t type, std::uint32_t first) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  message.data.data32[0] = first;
  xcb_send_event(other_, 0, root_,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(other_);
}

// A plain window of another client than the program, where the user put it
// (the manager keeps such a place): the other window sits in the screen's
// corner, clear of the lesson window, so that no click meant for the lesson
// lands on it.
xcb_window_t XServerInput::plainWindow(int x, int y, int width, int height) {
  const xcb_window_t window = xcb_generate_id(other_);
  const std::uint32_t white = xcb_setup_roots_iterator(xcb_get_setup(other_)).data->white_pixel;
  xcb_create_window(other_, XCB_COPY_FROM_PARENT, window, root_, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                    static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &white);
  // WM_NORMAL_HINTS: USPosition | USSize, then the place and size.
  const std::array<std::uint32_t, 18> hints{
      1 | 2, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
      static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  xcb_change_property(other_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, hints.size(), hints.data());
  static constexpr std::string_view kName = "another program";
  xcb_change_property(other_, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      kName.size(), kName.data());
  xcb_flush(other_);
  return window;
}

}  // namespace testsupport
