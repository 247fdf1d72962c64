#include "platform/x11/window_hints.h"

#include "platform/x11/atoms.h"

#include <xcb/xcb.h>
#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace nork {

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;
constexpr quint32 netWmStateAdd = 1;
constexpr quint32 sourceApplication = 1;
// A request on the user's behalf: window managers honour it whoever has the focus.
constexpr quint32 sourceUser = 2;

void sendToRoot(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
                const quint32 (&data)[5]) {
  xcb_client_message_event_t event = {};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  std::memcpy(event.data.data32, data, sizeof data);
  xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
}

void keepAbove(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, bool mapped) {
  const xcb_atom_t state = x11Atom(c, "_NET_WM_STATE");
  const xcb_atom_t above = x11Atom(c, "_NET_WM_STATE_ABOVE");
  const xcb_atom_t sticky = x11Atom(c, "_NET_WM_STATE_STICKY");
  const xcb_atom_t desktop = x11Atom(c, "_NET_WM_DESKTOP");
  if (!state || !above || !sticky || !desktop) return;

  if (mapped) {
    sendToRoot(c, root, window, state, {netWmStateAdd, above, sticky, sourceApplication, 0});
    sendToRoot(c, root, window, desktop, {allDesktops, sourceApplication, 0, 0, 0});
    xcb_flush(c);
    return;
  }

  // Keep whatever states are set already; Qt merges its own into them on show.
  const QList<quint32> held = x11Words(c, window, state, XCB_ATOM_ATOM, 1024);
  QList<xcb_atom_t> states(held.begin(), held.end());
  for (xcb_atom_t wanted : {above, sticky})
    if (!states.contains(wanted)) states << wanted;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, quint32(states.size()),
                      states.constData());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
  xcb_flush(c);
}

xcb_connection_t* qtConnection() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c, xcb_window_t window) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
  const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_NONE);
  std::free(tree);
  return root;
}

}  // namespace

void x11KeepAboveOnAllDesktops(QWindow* window) {
  if (!window) return;
  xcb_connection_t* c = qtConnection();
  if (!c) return;
  const auto id = xcb_window_t(window->winId());
  const xcb_window_t root = rootOf(c, id);
  if (root == XCB_NONE) return;
  keepAbove(c, root, id, window->isVisible());
}

void x11Activate(QWindow* window) {
  if (!window) return;
  xcb_connection_t* c = qtConnection();
  if (!c) return;
  const auto id = xcb_window_t(window->winId());
  const xcb_window_t root = rootOf(c, id);
  const xcb_atom_t active = x11Atom(c, "_NET_ACTIVE_WINDOW");
  if (root == XCB_NONE || !active) return;
  // No user time of ours to give: the current time, with the user's source.
  sendToRoot(c, root, id, active, {sourceUser, quint32(XCB_CURRENT_TIME), 0, 0, 0});
  xcb_flush(c);
}

bool x11Compositing() {
  xcb_connection_t* c = qtConnection();
  if (!c) return false;
  const xcb_atom_t selection = x11Atom(c, "_NET_WM_CM_S0");
  if (!selection) return false;
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
  const bool owned = owner && owner->owner != XCB_NONE;
  std::free(owner);
  return owned;
}

}  // namespace nork
