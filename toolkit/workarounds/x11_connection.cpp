/*
 * Reaches the X server over the connection Qt already holds, and turns atom names into atoms at
 * the cost of one blocking round trip each.
 */
#include "toolkit/workarounds/x11_connection.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace toolkit {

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
  // xcb allocates replies with malloc and leaves them to the caller, so the atom is copied out
  // first.
  std::free(reply);
  return atom;
}

}  // namespace toolkit
