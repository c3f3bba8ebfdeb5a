// Qt's own connection to the X server, for the workarounds that speak X
// themselves: none on another platform, though the offscreen platform
// offers the same interface.
#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace toolkit {

// Qt's connection; null where Qt's platform is not X.
xcb_connection_t* x11Connection();

// The atom of `name`, made where the server has none yet; XCB_ATOM_NONE
// where the server does not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name);

}  // namespace toolkit
