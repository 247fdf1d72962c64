/*
 * Asks the server for the pointer state in a blocking round trip and reduces its mask to one yes
 * or no.
 */
#include "platform/x11/pointer_buttons.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <cstdlib>

namespace nork {

std::optional<bool> x11AnyButtonDown() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return std::nullopt;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
  if (!reply) return std::nullopt;
  // The mask also carries modifier keys, so the button bits are picked out: Shift held alone gives
  // false.
  constexpr quint16 buttons =
      XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 | XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
  const bool held = reply->mask & buttons;
  std::free(reply);
  return held;
}

}  // namespace nork
