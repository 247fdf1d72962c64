/*
 * Subscribes to the XFixes events about the owner of the compositing selection on Qt's X
 * connection and turns them into calls of a callback. x11FollowCompositor selects the events at
 * the server, then installs a native event filter that picks them out of the stream Qt reads. The
 * filter sits in a function-local static, so a second call replaces the first callback instead of
 * adding another.
 */
#include "platform/x11/compositor_notices.h"

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/x11/atoms.h"

namespace nork {

namespace {

class SelectionNotices final : public QAbstractNativeEventFilter {
 public:
  // The server assigns each extension its first event number at run time, so the type to match is
  // that base plus the notice's offset.
  SelectionNotices(quint8 firstEvent, xcb_atom_t selection, std::function<void()> changed)
      : notify_(firstEvent + XCB_XFIXES_SELECTION_NOTIFY),
        selection_(selection),
        changed_(std::move(changed)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events made by SendEvent and is masked off before the comparison.
    if ((event->response_type & 0x7f) != notify_) return false;
    if (reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event)->selection == selection_)
      changed_();
    return false;  // Qt may follow selections of its own
  }

 private:
  quint8 notify_;
  xcb_atom_t selection_;
  std::function<void()> changed_;
};

}  // namespace

bool x11FollowCompositor(std::function<void()> changed) {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return false;
  // xcb caches this reply and goes on owning it, so it is not freed here.
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_xfixes_id);
  if (!ext || !ext->present) return false;
  // A client names the version it speaks before its first request.
  std::free(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
  const xcb_atom_t selection = x11Atom(c, "_NET_WM_CM_S0");
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  if (!selection || !screen) return false;
  xcb_xfixes_select_selection_input(c, screen->root, selection,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  // No reply is waited for after the selection, so without a flush it could sit in the output
  // buffer.
  xcb_flush(c);
  // Kept for the process: the notices are the display's.
  static std::unique_ptr<SelectionNotices> notices;
  if (notices) QCoreApplication::instance()->removeNativeEventFilter(notices.get());
  notices = std::make_unique<SelectionNotices>(ext->first_event, selection, std::move(changed));
  QCoreApplication::instance()->installNativeEventFilter(notices.get());
  return true;
}

}  // namespace nork
