#include "platform/x11/x11_clipboard.h"

#include <poll.h>
#include <xcb/xcb.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/log.h"
#include "platform/x11/atoms.h"

namespace nork {

namespace {

using Clock = std::chrono::steady_clock;

// No copy of the history's is larger. Of text the history keeps 200,000
// characters, which a few megabytes hold in any encoding: a longer text is
// taken that far and the rest never read. A larger picture is given up.
constexpr qsizetype maxTextTransfer = qsizetype(8) << 20;
constexpr qsizetype maxPictureTransfer = qsizetype(128) << 20;
// The owner's first answer may need long: a program makes the whole copy
// before it answers, which for a very large one on a busy machine took over
// 3 s. Once it sends, each next piece must come within the shorter time,
// which still leaves room for an owner the system does not run for seconds
// on end; a stalled owner holds only the reading thread that long.
constexpr auto firstAnswerTime = std::chrono::seconds(20);
constexpr auto pieceTime = std::chrono::seconds(10);

xcb_connection_t* qtConnection() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// One property of a window, whole; none when it is missing.
std::optional<QByteArray> windowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                         xcb_atom_t type) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1 << 16), nullptr);
  if (!reply) return std::nullopt;
  std::optional<QByteArray> out;
  if (reply->type != XCB_ATOM_NONE)
    out = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                     xcb_get_property_value_length(reply));
  std::free(reply);
  return out;
}

// A private connection that asks the clipboard's owner for its contents, as
// any client would: convert the selection into a property of a hidden window
// and read it, in pieces when the owner sends it incrementally.
class X11Reading : public ClipboardReading {
 public:
  X11Reading() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    clipboard_ = x11Atom(c_, "CLIPBOARD");
    targets_ = x11Atom(c_, "TARGETS");
    incr_ = x11Atom(c_, "INCR");
    property_ = x11Atom(c_, "NORK_CLIPBOARD");
    xcb_flush(c_);
  }
  ~X11Reading() override { xcb_disconnect(c_); }

  bool ok() const { return window_ != 0 && !xcb_connection_has_error(c_); }

  // A fresh look at the clipboard: what was read before is forgotten.
  void begin() { types_.reset(); }

  QStringList types() override {
    if (types_) return *types_;
    types_ = QStringList();
    const QByteArray list = fetch(targets_);
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(list.constData());
    const qsizetype n = list.size() / qsizetype(sizeof(xcb_atom_t));
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (qsizetype i = 0; i < n; ++i) cookies.append(xcb_get_atom_name(c_, atoms[i]));
    for (const auto& cookie : cookies) {
      xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(c_, cookie, nullptr);
      if (!reply) continue;
      types_->append(
          QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply)));
      std::free(reply);
    }
    return *types_;
  }

  QByteArray data(const QString& type) override {
    if (!types().contains(type)) return {};
    const bool picture = type.startsWith(QLatin1String("image/"));
    return fetch(x11Atom(c_, type.toLatin1().constData()), picture ? maxPictureTransfer : maxTextTransfer,
                 !picture);
  }

 private:
  // The next event that `wanted` accepts, or null when none comes in time.
  template <typename Wanted>
  xcb_generic_event_t* waitFor(Clock::duration time, Wanted wanted) {
    const auto deadline = Clock::now() + time;
    for (;;) {
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if (wanted(e)) return e;
        std::free(e);
      }
      if (xcb_connection_has_error(c_)) return nullptr;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return nullptr;
      pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
      ::poll(&fd, 1, int(left));
    }
  }

  // The property's value, deleted once read; none when it is missing.
  std::optional<QByteArray> take(xcb_atom_t* type) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c_, xcb_get_property(c_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
        nullptr);
    if (!reply) return std::nullopt;
    *type = reply->type;
    QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                     xcb_get_property_value_length(reply));
    std::free(reply);
    return bytes;
  }

  QByteArray fetch(xcb_atom_t target, qsizetype maxTransfer = maxTextTransfer, bool keepHead = false) {
    if (!ok() || target == XCB_ATOM_NONE) return {};
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    // The answer to this request: a late one to an earlier request is not it.
    xcb_generic_event_t* e = waitFor(firstAnswerTime, [target](xcb_generic_event_t* ev) {
      return (ev->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
             reinterpret_cast<xcb_selection_notify_event_t*>(ev)->target == target;
    });
    if (!e) {
      qCWarning(lcClip) << "a copy is left out: its owner gave no answer in"
                        << std::chrono::duration_cast<std::chrono::seconds>(firstAnswerTime).count() << "s";
      return {};
    }
    const bool refused = reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == XCB_ATOM_NONE;
    std::free(e);
    if (refused) return {};
    xcb_atom_t type = XCB_ATOM_NONE;
    const std::optional<QByteArray> first = take(&type);
    xcb_flush(c_);
    if (!first) return {};
    if (type != incr_) {
      if (first->size() <= maxTransfer) return *first;
      if (keepHead) return first->left(maxTransfer);
      tooLarge(first->size(), maxTransfer);
      return {};
    }
    // Incremental: the first value is the owner's lower bound on the size;
    // every piece is a new value of the property, an empty one ends it.
    const qint64 announced =
        first->size() >= 4 ? qint64(*reinterpret_cast<const quint32*>(first->constData())) : 0;
    QByteArray whole;
    for (;;) {
      xcb_generic_event_t* piece = waitFor(pieceTime, [this](xcb_generic_event_t* ev) {
        if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
        const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        return p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE;
      });
      if (!piece) {
        qCWarning(lcClip).nospace() << "a copy of at least " << std::max<qint64>(announced, whole.size())
                                    << " bytes is left out: its owner stopped sending after " << whole.size()
                                    << " bytes";
        return {};
      }
      std::free(piece);
      const std::optional<QByteArray> bytes = take(&type);
      xcb_flush(c_);
      if (!bytes) return {};
      if (bytes->isEmpty()) return whole;
      if (whole.size() + bytes->size() > maxTransfer) {
        if (keepHead) return whole + bytes->left(maxTransfer - whole.size());
        tooLarge(std::max<qint64>(announced, whole.size() + bytes->size()), maxTransfer);
        return {};
      }
      whole += *bytes;
    }
  }

  static void tooLarge(qint64 size, qint64 maxTransfer) {
    qCWarning(lcClip).nospace() << "a copy of at least " << size << " bytes is left out: the history takes "
                                << (maxTransfer >> 20) << " MB at most";
  }

  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE,
             property_ = XCB_ATOM_NONE;
  std::optional<QStringList> types_;
};

class X11Clipboard : public ClipboardSource {
 public:
  explicit X11Clipboard(xcb_connection_t* c) : c_(c) {
    pool_.setMaxThreadCount(1);
    pool_.setExpiryTimeout(-1);  // the reader's connection lives in that one thread
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, QGuiApplication::clipboard(),
                     [this](QClipboard::Mode mode) {
                       if (mode == QClipboard::Clipboard && !writing_) ++count_;
                     });
    activeWindow_ = x11Atom(c_, "_NET_ACTIVE_WINDOW");
    wmClass_ = x11Atom(c_, "WM_CLASS");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
  }
  ~X11Clipboard() override { pool_.waitForDone(); }

  quint64 changeCount() const override { return count_; }

  void read(std::function<void(ClipboardReading&)> job) override {
    pool_.start([this, job = std::move(job)] {
      if (!reading_) reading_ = std::make_unique<X11Reading>();
      reading_->begin();
      job(*reading_);
    });
  }

  void write(QMimeData* data) override {
    // One step of the count for our own write, however Qt reports it.
    writing_ = true;
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    writing_ = false;
    ++count_;
  }

  FrontApp frontApp() const override {
    const auto active = windowProperty(c_, root_, activeWindow_, XCB_ATOM_WINDOW);
    if (!active || active->size() < qsizetype(sizeof(xcb_window_t))) return {};
    const xcb_window_t window = *reinterpret_cast<const xcb_window_t*>(active->constData());
    if (window == XCB_WINDOW_NONE) return {};
    const auto wmClass = windowProperty(c_, window, wmClass_, XCB_ATOM_STRING);
    if (!wmClass) return {};
    // WM_CLASS holds the instance and the class, each ended by a NUL.
    const QList<QByteArray> parts = wmClass->split('\0');
    FrontApp app;
    if (parts.size() > 1) app.name = QString::fromLocal8Bit(parts[1]);
    if (!parts.isEmpty() && !parts[0].isEmpty()) app.bundle = QString::fromLocal8Bit(parts[0]);
    return app;
  }

 private:
  xcb_connection_t* c_;
  xcb_atom_t activeWindow_, wmClass_;
  xcb_window_t root_;
  std::atomic<quint64> count_{0};
  bool writing_ = false;
  QThreadPool pool_;
  std::unique_ptr<X11Reading> reading_;  // used only in the pool's thread
};

}  // namespace

std::unique_ptr<ClipboardSource> makeX11ClipboardSource() {
  xcb_connection_t* c = qtConnection();
  if (!c || !QGuiApplication::clipboard()) return nullptr;
  return std::make_unique<X11Clipboard>(c);
}

}  // namespace nork
