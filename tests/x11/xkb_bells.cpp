// Listens for the X bell as a desktop does: through the XKB extension's
// BellNotify event, which the server sends for every bell a client rings
// (the desktop turns it into its alert sound or a flash).
//
//   xkb_bells
//
// Prints "listening" once the server has taken the selection, then one line
// "bell PERCENT" for each bell rung on the core keyboard, as it arrives.
// Exits 0 when the server goes away, 2 when it cannot listen.
#include <xcb/xcb.h>
// xkb.h names a structure member `explicit`, a keyword of C++: renamed
// while it is read (clang warns of any macro named as a keyword).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

int fail(const char* what) {
  std::fprintf(stderr, "xkb_bells: %s\n", what);
  return 2;
}

}  // namespace

int main() {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) return fail("cannot open the display");
  const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection, &xcb_xkb_id);
  if (xkb == nullptr || xkb->present == 0) return fail("the server has no XKB extension");
  const Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
      connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
      nullptr));
  if (!use || use->supported == 0) return fail("the server refused XKB's version");

  // Every bell, without details: selectAll takes the whole of BellNotify.
  const xcb_xkb_select_events_details_t none{};
  const uint16_t bells = XCB_XKB_EVENT_TYPE_BELL_NOTIFY;
  const Reply<xcb_generic_error_t> refused(xcb_request_check(
      connection, xcb_xkb_select_events_aux_checked(connection, XCB_XKB_ID_USE_CORE_KBD, bells, 0,
                                                    bells, 0, 0, &none)));
  if (refused) return fail("the server refused the bell events");
  std::puts("listening");
  std::fflush(stdout);

  // XKB sends all its events under one event code, told apart by xkbType.
  while (const Reply<xcb_generic_event_t> event{xcb_wait_for_event(connection)}) {
    if ((event->response_type & 0x7F) != xkb->first_event) continue;
    const auto* bell = reinterpret_cast<const xcb_xkb_bell_notify_event_t*>(event.get());
    if (bell->xkbType != XCB_XKB_BELL_NOTIFY) continue;
    std::printf("bell %u\n", static_cast<unsigned>(bell->percent));
    std::fflush(stdout);
  }
  xcb_disconnect(connection);
  return 0;
}
