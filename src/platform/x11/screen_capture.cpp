#include "platform/screen_capture.h"

#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/private_folders.h"
#include "platform/x11/atoms.h"

namespace nork {

namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t* qtConnection() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  return xcb_setup_roots_iterator(setup).data->root;
}

// Top-level windows bottom to top: the window manager's stacking list, or
// without one the root's mapped children.
QList<xcb_window_t> stacking(xcb_connection_t* c, xcb_window_t root) {
  const QList<quint32> managed = x11Words(c, root, x11Atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
  if (!managed.isEmpty()) return QList<xcb_window_t>(managed.begin(), managed.end());
  QList<xcb_window_t> children;
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return children;
  const xcb_window_t* kids = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
      children << kids[i];
  }
  return children;
}

// Docks and desktops are not windows one picks.
bool ordinaryLayer(xcb_connection_t* c, xcb_window_t window) {
  const QList<quint32> types = x11Words(c, window, x11Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
  for (const char* skipped : {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_DESKTOP"})
    if (types.contains(x11Atom(c, skipped))) return false;
  return true;
}

// What the window manager keeps of the screen's windows for the moment.
struct DeskState {
  xcb_atom_t hidden = XCB_ATOM_NONE;
  xcb_atom_t desktop = XCB_ATOM_NONE;
  xcb_atom_t wmState = XCB_ATOM_NONE;
  xcb_atom_t frame = XCB_ATOM_NONE;
  std::optional<quint32> current;  // the desktop shown; none without desktops
};

DeskState deskState(xcb_connection_t* c, xcb_window_t root) {
  DeskState d;
  d.hidden = x11Atom(c, "_NET_WM_STATE_HIDDEN");
  d.desktop = x11Atom(c, "_NET_WM_DESKTOP");
  d.wmState = x11Atom(c, "_NET_WM_STATE");
  d.frame = x11Atom(c, "_NET_FRAME_EXTENTS");
  const QList<quint32> current = x11Words(c, root, x11Atom(c, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
  if (!current.isEmpty()) d.current = current.first();
  return d;
}

// Really on the screen now: mapped with all its parents (a minimised window
// or one of another desktop is not), not hidden, on the desktop shown or on
// every desktop.
bool onScreenNow(xcb_connection_t* c, xcb_window_t window, const DeskState& d) {
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
  if (d.hidden != XCB_ATOM_NONE && x11Words(c, window, d.wmState, XCB_ATOM_ATOM).contains(d.hidden))
    return false;
  const QList<quint32> desktop = x11Words(c, window, d.desktop, XCB_ATOM_CARDINAL);
  constexpr quint32 everyDesktop = 0xFFFFFFFF;
  return !d.current || desktop.isEmpty() || desktop.first() == everyDesktop || desktop.first() == *d.current;
}

}  // namespace

std::optional<QImage> grabScreen(QScreen* screen) {
  if (!screen) return std::nullopt;
  const QPixmap pixmap = screen->grabWindow(0);
  if (pixmap.isNull()) return std::nullopt;
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
  image.setDevicePixelRatio(1);
  return image;
}

QList<QRectF> windowsOn(QScreen* screen) {
  xcb_connection_t* c = qtConnection();
  if (!c || !screen) return {};
  const xcb_window_t root = rootWindow(c);
  const qreal dpr = screen->devicePixelRatio();
  const QRectF frame = screen->geometry();
  const xcb_atom_t pidAtom = x11Atom(c, "_NET_WM_PID");
  const quint32 ownPid = quint32(::getpid());
  const DeskState desk = deskState(c, root);

  QList<QRectF> out;
  const QList<xcb_window_t> order = stacking(c, root);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const xcb_window_t window = *it;
    const QList<quint32> pid = x11Words(c, window, pidAtom, XCB_ATOM_CARDINAL);
    if (!pid.isEmpty() && pid.first() == ownPid) continue;
    if (!ordinaryLayer(c, window) || !onScreenNow(c, window, desk)) continue;
    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (!geometry) continue;
    Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!at) continue;
    // The window's bounds take in the frame the window manager draws round it
    // (left, right, top, bottom), title bar included.
    QList<quint32> extents = x11Words(c, window, desk.frame, XCB_ATOM_CARDINAL, 4);
    if (extents.size() != 4) extents = {0, 0, 0, 0};
    const qreal x = at->dst_x - qreal(extents[0]), y = at->dst_y - qreal(extents[2]);
    const qreal w = geometry->width + qreal(extents[0]) + extents[1];
    const qreal h = geometry->height + qreal(extents[2]) + extents[3];
    // X11 gives device pixels from the top-left; the editor works in points of its screen.
    const QRectF rect(x / dpr - frame.x(), y / dpr - frame.y(), w / dpr, h / dpr);
    if (rect.width() > 40 && rect.height() > 40) out << rect;
  }
  return out;
}

std::optional<quint64> frontWindow() {
  xcb_connection_t* c = qtConnection();
  if (!c) return std::nullopt;
  const QList<quint32> active = x11Words(c, rootWindow(c), x11Atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  if (active.isEmpty() || active.first() == XCB_WINDOW_NONE) return std::nullopt;
  return active.first();
}

void activateWindow(quint64 window) {
  xcb_connection_t* c = qtConnection();
  const xcb_atom_t type = c ? x11Atom(c, "_NET_ACTIVE_WINDOW") : xcb_atom_t(XCB_ATOM_NONE);
  if (type == XCB_ATOM_NONE) return;
  xcb_client_message_event_t event = {};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = xcb_window_t(window);
  event.type = type;
  event.data.data32[0] = 2;  // on the user's behalf, which focus-stealing prevention lets through
  xcb_send_event(c, 0, rootWindow(c),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush(c);
}

QString liveShotFolder() {
  const uid_t uid = ::getuid();
  const QString folder = privateBase(true) + QStringLiteral("/nork-shot-live-") + QString::number(uid);
  const QByteArray path = QFile::encodeName(folder);
  ::mkdir(path.constData(), 0700);
  struct stat info = {};
  // Someone else's folder or a planted link under a shared temporary folder is no place for screen pictures.
  if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid ||
      (info.st_mode & 077))
    return {};
  return folder;
}

}  // namespace nork
