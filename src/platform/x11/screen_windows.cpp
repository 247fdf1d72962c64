/*
 * Finds windows and polls input on a given display over xcb connections of its own. screenWindowAt
 * walks the window manager's stacking list from the top and returns the first normal window under
 * a point that is not the caller's, while screenWindowArea looks up one window by id. Both open a
 * connection for the one call; ScreenInputPoll keeps its connection for its lifetime, so repeated
 * reads need not connect again.
 */
#include "platform/screen_windows.h"

#include <xcb/xcb.h>
#include <QtCore/QList>
#include <cstdlib>
#include <memory>

#include "platform/x11/atoms.h"

namespace nork {

namespace {

// xcb allocates replies with malloc, so they go back through free and not delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct Connection {
  explicit Connection(const QString& display) {
    const QByteArray name = display.toLocal8Bit();
    // An empty name passes null, which makes xcb use $DISPLAY.
    c = xcb_connect(display.isEmpty() ? nullptr : name.constData(), nullptr);
    // xcb_connect returns an object even when it fails. root then stays 0, which ok() reports, and
    // the destructor still has to release the object.
    if (xcb_connection_has_error(c)) return;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  }
  ~Connection() { xcb_disconnect(c); }
  bool ok() const { return root != 0; }
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
};

Reply<xcb_get_property_reply_t> property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name,
                                         xcb_atom_t type) {
  // Null comes back for a missing atom, a failed request or a property the window lacks. The
  // length limit counts 4-byte units, so 1 << 16 allows 256 KiB.
  if (name == XCB_ATOM_NONE) return nullptr;
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1 << 16), nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return nullptr;
  return reply;
}

std::optional<QString> text(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type) {
  const auto reply = property(c, w, name, type);
  if (!reply || reply->format != 8) return std::nullopt;
  // Property bytes need not end in a zero, so the length is passed along.
  return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get()));
}

// Windows without a type are normal ones, as the window manager treats them.
bool normal(xcb_connection_t* c, xcb_window_t w) {
  // A window may list several types in order of preference; the first decides.
  const QList<quint32> types = x11Words(c, w, x11Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
  return types.isEmpty() || types.first() == x11Atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
}

QString titleOf(xcb_connection_t* c, xcb_window_t w) {
  if (auto name = text(c, w, x11Atom(c, "_NET_WM_NAME"), x11Atom(c, "UTF8_STRING"))) return *name;
  if (auto name = text(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY)) return *name;
  // WM_CLASS is "instance\0class\0": the class names the program.
  if (auto cls = text(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
    // The closing zero would leave an empty last part, so empty parts are skipped: "term\0Term\0"
    // gives "Term".
    const QStringList parts = cls->split(QChar(0), Qt::SkipEmptyParts);
    if (!parts.isEmpty()) return parts.last();
  }
  return QStringLiteral("вікно");
}

std::optional<QRect> areaOf(const Connection& x, xcb_window_t w) {
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, w), nullptr));
  // Viewable means that the window and all its ancestors are mapped.
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
  Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, w), nullptr));
  // The window's own position is relative to its parent, which may be the window manager's frame,
  // so its origin is translated to root coordinates.
  Reply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(x.c, xcb_translate_coordinates(x.c, w, x.root, 0, 0), nullptr));
  if (!geometry || !at) return std::nullopt;
  return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
}

}  // namespace

std::optional<ScreenWindow> screenWindowAt(const QString& display, QPoint point, qint64 ownPid) {
  const Connection x(display);
  if (!x.ok()) return std::nullopt;
  const QList<quint32> stacking =
      x11Words(x.c, x.root, x11Atom(x.c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
  // The list runs bottom to top.
  for (auto it = stacking.crbegin(); it != stacking.crend(); ++it) {
    const xcb_window_t w = *it;
    const auto area = areaOf(x, w);
    if (!area || !area->contains(point)) continue;
    const QList<quint32> pid = x11Words(x.c, w, x11Atom(x.c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // The caller's own window is looked through to the one below. A window that states no process
    // id is kept.
    if (!pid.isEmpty() && qint64(pid.first()) == ownPid) continue;
    if (!normal(x.c, w)) continue;
    return ScreenWindow{w, *area, titleOf(x.c, w)};
  }
  return std::nullopt;
}

std::optional<QRect> screenWindowArea(const QString& display, quint32 id) {
  const Connection x(display);
  if (!x.ok()) return std::nullopt;
  return areaOf(x, id);
}

struct ScreenInputPoll::Impl {
  explicit Impl(const QString& display) : x(display) {}
  Connection x;
};

ScreenInputPoll::ScreenInputPoll(const QString& display) : d_(new Impl(display)) {}

ScreenInputPoll::~ScreenInputPoll() {
  delete d_;
}

std::optional<ScreenInputPoll::State> ScreenInputPoll::read() {
  if (!d_->x.ok()) return std::nullopt;
  xcb_connection_t* c = d_->x.c;
  // Both requests go out before either reply is awaited, which costs one round trip and keeps the
  // two states close in time.
  const auto pointerCookie = xcb_query_pointer(c, d_->x.root);
  const auto keysCookie = xcb_query_keymap(c);
  Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, pointerCookie, nullptr));
  Reply<xcb_query_keymap_reply_t> keys(xcb_query_keymap_reply(c, keysCookie, nullptr));
  if (!pointer || !keys) return std::nullopt;
  State state;
  state.leftDown = pointer->mask & XCB_BUTTON_MASK_1;
  state.pointer = QPoint(pointer->root_x, pointer->root_y);
  // Each byte holds eight keycodes, so a non-zero one means some key is down, modifiers included.
  for (const uint8_t byte : keys->keys) state.anyKeyDown = state.anyKeyDown || byte != 0;
  return state;
}

}  // namespace nork
