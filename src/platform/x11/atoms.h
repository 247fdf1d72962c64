#pragma once

// X11 atoms by name, and the 32-bit lists window properties hold.

#include <xcb/xcb.h>

#include <QList>
#include <cstdlib>
#include <cstring>

namespace nork {

// The atom of `name` on this connection; XCB_ATOM_NONE when the server has none.
inline xcb_atom_t x11Atom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return a;
}

// The 32-bit items of `window`'s `property` when it has that `type` (up to
// `longs` of them; XCB_ATOM_ANY takes any type); empty when the window has
// none or the property another type.
inline QList<quint32> x11Words(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                               quint32 longs = 1 << 16) {
  if (property == XCB_ATOM_NONE) return {};
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, longs), nullptr);
  QList<quint32> items;
  if (reply && reply->format == 32 && (type == XCB_ATOM_ANY || reply->type == type)) {
    const auto* first = static_cast<const quint32*>(xcb_get_property_value(reply));
    items = QList<quint32>(first, first + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  return items;
}

}  // namespace nork
