/*
 * Looks up a title and an icon for a process by asking the X server about its windows. Both public
 * functions borrow Qt's X connection, collect the managed windows whose _NET_WM_PID equals the
 * given pid, and then read properties from each. The title search compares all of those windows,
 * while the icon search stops at the first with a usable image. Without an X connection, or for a
 * pid of zero or less, the result is empty.
 */
#include "platform/window_of_pid.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <memory>

#include "platform/x11/atoms.h"

namespace nork {

namespace {

// xcb allocates replies with malloc and leaves them to the caller, so they must go to free, not
// delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeDeleter>;

xcb_connection_t* qtConnection() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// `longs` counts 32-bit units, so the default reads at most 256 KiB of the value.
PropertyReply property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type,
                       quint32 longs = 1 << 16) {
  if (name == XCB_ATOM_NONE) return {};
  return PropertyReply(
      xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr));
}

// Managed windows of `pid`, in the window manager's order.
QList<xcb_window_t> windowsOf(xcb_connection_t* c, qint64 pid) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const QList<quint32> clients = x11Words(c, root, x11Atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
  const xcb_atom_t pidAtom = x11Atom(c, "_NET_WM_PID");
  QList<xcb_window_t> mine;
  for (const quint32 window : clients) {
    const QList<quint32> owner = x11Words(c, window, pidAtom, XCB_ATOM_CARDINAL, 1);
    if (!owner.isEmpty() && qint64(owner.first()) == pid) mine << window;
  }
  return mine;
}

QString titleOf(xcb_connection_t* c, xcb_window_t window) {
  const xcb_atom_t utf8 = x11Atom(c, "UTF8_STRING");
  PropertyReply reply = property(c, window, x11Atom(c, "_NET_WM_NAME"), utf8);
  // On a type mismatch the server still replies, with the actual type and no value, so a non-null
  // reply alone proves nothing.
  if (reply && reply->type == utf8 && xcb_get_property_value_length(reply.get()) > 0)
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
  reply = property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
  if (reply && reply->type == XCB_ATOM_STRING)
    return QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(reply.get())),
                               xcb_get_property_value_length(reply.get()));
  return {};
}

}  // namespace

QString windowTitleOfPid(qint64 pid) {
  xcb_connection_t* c = qtConnection();
  if (!c || pid <= 0) return {};
  QString best;
  for (const xcb_window_t window : windowsOf(c, pid)) {
    const QString title = titleOf(c, window);
    // The longest title wins; on a tie the earlier window keeps it.
    if (title.size() > best.size()) best = title;
  }
  return best;
}

QIcon windowIconOfPid(qint64 pid) {
  xcb_connection_t* c = qtConnection();
  if (!c || pid <= 0) return {};
  const xcb_atom_t iconAtom = x11Atom(c, "_NET_WM_ICON");
  for (const xcb_window_t window : windowsOf(c, pid)) {
    const QList<quint32> data = x11Words(c, window, iconAtom, XCB_ATOM_CARDINAL);
    // Width, height and ARGB pixels, one image after another.
    QIcon icon;
    for (qsizetype at = 0; at + 2 <= data.size();) {
      const quint32 w = data[at], h = data[at + 1];
      // The side limits come first, so w * h is at most 1048576 and cannot overflow 32 bits. A bad
      // header ends the walk but keeps the images already added.
      if (w == 0 || h == 0 || w > 1024 || h > 1024 || qsizetype(w * h) > data.size() - at - 2) break;
      QImage image(int(w), int(h), QImage::Format_ARGB32);
      for (quint32 y = 0; y < h; ++y)
        for (quint32 x = 0; x < w; ++x) image.setPixel(int(x), int(y), data[at + 2 + y * w + x]);
      icon.addPixmap(QPixmap::fromImage(image));
      // A 16x16 image takes 2 + 256 words, so the next header is 258 further on.
      at += 2 + qsizetype(w * h);
    }
    if (!icon.isNull()) return icon;
  }
  return {};
}

}  // namespace nork
