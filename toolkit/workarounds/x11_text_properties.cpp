/*
 * Replaces a window's legacy title and icon name on the X server, both through one helper that
 * picks the property's type from the text's characters.
 */
#include "toolkit/workarounds/x11_text_properties.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "toolkit/workarounds/x11_connection.h"

namespace toolkit {

namespace {

// Writes a text property in a form clients decode in every locale: Latin-1
// (STRING) where the text fits, else UTF8_STRING.
void setLegacyText(QWidget& window, xcb_atom_t property, const QString& text) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  bool latin1 = true;
  // One character above 0xFF moves the whole text to UTF-8: "é" (0xE9) stays Latin-1, "€" (0x20AC)
  // does not. An empty text counts as Latin-1.
  for (const QChar c : text) latin1 = latin1 && c.unicode() < 0x100;
  const xcb_atom_t type =
      latin1 ? xcb_atom_t{XCB_ATOM_STRING} : internAtom(connection, "UTF8_STRING");
  if (type == XCB_ATOM_NONE) return;
  const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
  // Format 8 counts the length in bytes, so it comes from the encoded bytes, not from the number
  // of characters.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      property, type, 8, static_cast<std::uint32_t>(bytes.size()),
                      bytes.constData());
  xcb_flush(connection);
}

}  // namespace

void rewriteLegacyTitle(QWidget& window) {
  setLegacyText(window, XCB_ATOM_WM_NAME, window.windowTitle());
}

void writeLegacyIconName(QWidget& window, const QString& name) {
  setLegacyText(window, XCB_ATOM_WM_ICON_NAME, name);
}

}  // namespace toolkit
