// The size hints of the program's windows on X, as the forms ask for them.
//
// Where Qt scales (a density above 96 dpi), its X platform gives every
// window a resize increment of one scaled pixel (2 × 2 at 144 dpi) over a
// base size of minus one scaled pixel (−2 × −2), although no form asks for
// either; window managers then fit the window to even sizes. Qt writes the
// hints through this function of libxcb-icccm, just before it maps the
// window, with nothing of ours in between: so the program gives its own
// definition, which the platform plugin finds before the library's (the
// executable exports it, see CMakeLists.txt), and writes the hints without
// those two. Everything else in them stays as Qt set it.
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
