/*
 * Asks the window manager to keep a window above on all desktops or to activate it, and tells
 * where the keyboard focus is. Requests go to the root window as client messages on Qt's
 * connection; for a window not yet shown the states are written into its properties.
 * X11KeyboardWatch has its own connection, on which look() joins the focus notices of one window
 * with the server's answer and keeps in had_ whether it held the keyboard since restart().
 * serverTime() keeps one more connection for timestamps.
 */
#include "platform/x11/window_hints.h"

#include "core/log.h"
#include "platform/x11/atoms.h"
#include "platform/x11/focus_notices.h"

#include <xcb/xcb.h>
#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <utility>

// Last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>

namespace nork {

namespace {

constexpr quint32 allDesktops = 0xFFFFFFFF;
constexpr quint32 netWmStateAdd = 1;
constexpr quint32 sourceApplication = 1;
// A request on the user's behalf: window managers honour it whoever has the focus.
constexpr quint32 sourceUser = 2;

// The event is delivered to the root, where the window manager listens; event.window names the
// window the request is about. Nothing is flushed here, so callers do that.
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

// Once a window is mapped its state belongs to the window manager, which has to be asked by
// message. Before that the properties can be written directly, and the window manager reads them
// when the window is mapped.
void keepAbove(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, bool mapped) {
  const xcb_atom_t state = x11Atom(c, "_NET_WM_STATE");
  const xcb_atom_t above = x11Atom(c, "_NET_WM_STATE_ABOVE");
  const xcb_atom_t sticky = x11Atom(c, "_NET_WM_STATE_STICKY");
  const xcb_atom_t desktop = x11Atom(c, "_NET_WM_DESKTOP");
  if (!state || !above || !sticky || !desktop) return;

  if (mapped) {
    // One message can change two states, so above and sticky travel together.
    sendToRoot(c, root, window, state, {netWmStateAdd, above, sticky, sourceApplication, 0});
    sendToRoot(c, root, window, desktop, {allDesktops, sourceApplication, 0, 0, 0});
    xcb_flush(c);
    return;
  }

  // Keep whatever states are set already; Qt merges its own into them on show.
  const QList<quint32> held = x11Words(c, window, state, XCB_ATOM_ATOM, 1024);
  QList<xcb_atom_t> states(held.begin(), held.end());
  // States already listed are not added twice, so repeated calls before the window is shown do not
  // lengthen the list.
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
  // A failed query leaves tree null; the root is then XCB_NONE, which callers take as a reason to
  // stop.
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
  const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_NONE);
  std::free(tree);
  return root;
}

// The display Qt's own connection is to.
const char* qtDisplayName() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  return display ? XDisplayString(display) : nullptr;
}

// Whether the focus `at` is `window` or inside it.
bool focusWithin(xcb_connection_t* c, xcb_window_t at, xcb_window_t window) {
  // Climbs from the focus towards the root. If the focus is a child of the window, the first round
  // moves to the parent and the second matches. The two special values are not windows and have no
  // parent to ask for, and the depth limit bounds the round trips.
  for (int depth = 0; depth < 8 && at != XCB_NONE && at != XCB_INPUT_FOCUS_POINTER_ROOT; ++depth) {
    if (at == window) return true;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr);
    if (!tree) return false;
    const xcb_window_t parent = tree->parent;
    const bool top = tree->root == parent;
    std::free(tree);
    if (top) return false;
    at = parent;
  }
  return false;
}

// The server's time now, as a window manager wants it on an activation: a
// property change on a window of a connection of our own comes back with it.
// Qt's connection cannot wait for the event without taking it from Qt.
quint32 serverTime() {
  static xcb_connection_t* own = nullptr;
  static xcb_window_t stamp = XCB_NONE;
  // The connection and window are made once and reused. After a failed connect own is null again,
  // so the next call retries.
  if (!own) {
    own = xcb_connect(qtDisplayName(), nullptr);
    if (xcb_connection_has_error(own)) {
      xcb_disconnect(own);
      own = nullptr;
      return XCB_CURRENT_TIME;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(own)).data;
    stamp = xcb_generate_id(own);
    const quint32 events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped, so nothing shows; it exists to receive its own property notices.
    xcb_create_window(own, XCB_COPY_FROM_PARENT, stamp, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  }
  const quint8 nothing = 0;
  // Appending zero bytes leaves the property's contents as they were, yet the server still sends a
  // notice with its time.
  xcb_change_property(own, XCB_PROP_MODE_APPEND, stamp, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, &nothing);
  xcb_flush(own);
  // Blocks until the notice comes, dropping other events. A broken connection ends the loop with
  // null, and the caller gets XCB_CURRENT_TIME.
  while (xcb_generic_event_t* event = xcb_wait_for_event(own)) {
    const bool property = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
    const quint32 time = property ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
    std::free(event);
    if (property) return time;
  }
  return XCB_CURRENT_TIME;
}

}  // namespace

void x11KeepAboveOnAllDesktops(QWindow* window) {
  if (!window) return;
  xcb_connection_t* c = qtConnection();
  if (!c) return;
  // winId() creates the native window if there is none yet, so this also works before the first
  // show.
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
  // The user's source with the server's time now: a window manager that
  // weighs the time against the last focus change lets the request through.
  sendToRoot(c, root, id, active, {sourceUser, serverTime(), 0, 0, 0});
  xcb_flush(c);
}

// The result may also be 0 for no focus or 1 for focus that follows the pointer, neither of which
// is an ordinary window id.
std::optional<quint32> x11KeyboardHolder() {
  xcb_connection_t* c = qtConnection();
  if (!c) return std::nullopt;
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  if (!focus) return std::nullopt;
  const xcb_window_t at = focus->focus;
  std::free(focus);
  return at;
}

X11KeyboardWatch::X11KeyboardWatch(QWindow* window) : X11KeyboardWatch(window, {}) {}

// The window must not be null, as its id is taken at once. The callback, if set, runs in look()
// between the focus request and its reply.
X11KeyboardWatch::X11KeyboardWatch(QWindow* window, std::function<void(xcb_connection_t*)> asked)
    : window_(quint32(window->winId())), asked_(std::move(asked)) {
  // A connection of its own has its own event queue, so look() can take events off it without
  // robbing Qt.
  c_ = xcb_connect(qtDisplayName(), nullptr);
  if (xcb_connection_has_error(c_)) {
    xcb_disconnect(c_);
    c_ = nullptr;
    return;
  }
  // Another client's interest in a window's focus changes sits beside Qt's own.
  const quint32 events = XCB_EVENT_MASK_FOCUS_CHANGE;
  // Nothing is flushed here, so the request may wait in the buffer until the first look() or
  // restart() sends it.
  xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &events);
}

// The source is left with a null connection, so one destructor disconnects and look() on the
// source returns none.
X11KeyboardWatch::X11KeyboardWatch(X11KeyboardWatch&& other) noexcept
    : c_(std::exchange(other.c_, nullptr)),
      window_(other.window_),
      had_(other.had_),
      asked_(std::move(other.asked_)) {}

X11KeyboardWatch::~X11KeyboardWatch() {
  if (c_) xcb_disconnect(c_);
}

void X11KeyboardWatch::restart() {
  // This look() uses up notices already waiting. Clearing had_ first would let those old notices
  // set it again.
  look();
  had_ = false;
}

// Returns whether the window has had the keyboard since the last restart(), then whether it has it
// now; none if the connection is missing or broken.
std::optional<std::pair<bool, bool>> X11KeyboardWatch::look() {
  if (!c_ || xcb_connection_has_error(c_)) return std::nullopt;
  // Notices read in with the answer may have been made after it: then the
  // answer is old, and the server is asked again.
  for (int round = 0;; ++round) {
    const xcb_get_input_focus_cookie_t asked = xcb_get_input_focus(c_);
    if (asked_) {
      // Sends the request before the callback runs, so what the callback does next can come after
      // it at the server.
      xcb_flush(c_);
      asked_(c_);
    }
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c_, asked, nullptr);
    if (!focus) return std::nullopt;
    const xcb_window_t at = focus->focus;
    std::free(focus);
    QList<FocusNotice> notices;
    // Takes events already read from the socket and does not read more, so the batch ends with
    // what came in alongside the reply.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c_)) {
      const quint8 type = event->response_type & 0x7f;
      if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
        // Focus-out events share the layout of focus-in, so one cast serves both.
        const auto* e = reinterpret_cast<const xcb_focus_in_event_t*>(event);
        notices.append({type == XCB_FOCUS_IN, e->mode, e->detail, e->event, event->full_sequence});
      }
      std::free(event);
    }
    // With asked.sequence at 40, a notice numbered 39 predates the answer, while 40 or 41 marks it
    // stale.
    const FocusNoticesRead read = readFocusNotices(notices, window_, asked.sequence);
    // Gathered in every round, so focus that came and went between two looks still counts.
    had_ = had_ || read.had;
    if (read.stale) qCDebug(lcPlatform) << "the keyboard moved after the answer; asked again";
    // Rounds 0 to 2 may repeat, which makes four requests at most. The fourth answer is used even
    // if stale, so constant focus changes cannot hold the caller here.
    if (read.stale && round < 3) continue;
    const bool has = focusWithin(c_, at, window_);
    // Covers a window that had the focus before its notices were selected and so got none.
    had_ = had_ || has;
    return std::make_pair(had_, has);
  }
}

// A running compositing manager owns this selection, so having an owner is the test. It covers
// screen 0, and a failed query counts as no compositing.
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
