#pragma once

// X11 atoms by name.

#include <xcb/xcb.h>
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

}  // namespace nork
