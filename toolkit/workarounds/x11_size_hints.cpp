// The size hints of the program's windows on X, as the forms ask for them.
//
// What Qt does (6.4 and 6.8): where it scales (a density above 96 dpi), its
// X platform gives every window a resize increment of one scaled pixel,
// although no form asks for one: 1 × 1 at 120 dpi, 2 × 2 at 144 dpi, over
// a base size of minus one scaled pixel on 6.4 (−2 × −2 at 144 dpi) and
// none on 6.8. Window managers then fit the window to the increment: under
// openbox at 144 dpi the lesson's client area became 812 × 538 instead of
// 813 × 539, on both versions. Qt writes the hints through this function
// of libxcb-icccm, just before it maps a window and again whenever it sets
// a window's geometry.
//
// What the program does instead: it gives its own definition of the
// function, which Qt's platform plugin finds before the library's (the
// executable exports it: the link options in CMakeLists.txt and
// x11_size_hints.list), and writes the hints without an increment or a base
// size. Everything else in them stays as Qt set it.
//
// Tried instead, and why not: Qt's own API cannot say "no increment" while it
// scales (an empty increment becomes one scaled pixel). Writing the hints
// again after Qt, on the property's change notice, loses the race to the
// window manager whenever the event loop is busy (6 starts of 6 with a 100 ms
// delay). Holding the server grabbed from a window's show to a rewrite of the
// hints held, but stops every other X client while a window is shown (3 to
// 7 ms each time), and it must be repeated around every later change of
// geometry, by Qt or by the program; a writer at the one function covers
// every write.
//
// Test: x11_density_change (no increment and no base size in WM_NORMAL_HINTS
// at 144 and 96 dpi, at start and after the desktop's density changed).
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

#include <cstdint>

extern "C" xcb_void_cookie_t xcb_icccm_set_wm_normal_hints(xcb_connection_t* connection,
                                                           xcb_window_t window,
                                                           xcb_size_hints_t* hints) {
  xcb_size_hints_t asked = *hints;
  asked.flags &= ~std::uint32_t{XCB_ICCCM_SIZE_HINT_P_RESIZE_INC | XCB_ICCCM_SIZE_HINT_BASE_SIZE};
  asked.width_inc = asked.height_inc = 0;
  asked.base_width = asked.base_height = 0;
  // As the library writes them: WM_NORMAL_HINTS of type WM_SIZE_HINTS, in
  // 32-bit words.
  return xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                             XCB_ATOM_WM_SIZE_HINTS, 32, sizeof asked / 4, &asked);
}
