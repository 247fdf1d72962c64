#include "platform/x11/x11_clipboard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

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
// 3 s, and a slow program takes over 10 s. Once it sends, each next piece must
// come within the shorter time, and the pieces at least at the least pace
// after a short start. The whole read, every type it asks for, has its own
// bound. A newer copy or the program's end calls a read off at once, so these
// bounds only keep an owner from holding the reader for ever.
constexpr auto firstAnswerTime = std::chrono::seconds(20);
constexpr auto pieceTime = std::chrono::seconds(10);
constexpr auto readTime = std::chrono::seconds(30);
constexpr auto paceStart = std::chrono::seconds(2);
constexpr qint64 leastPace = qint64(64) << 10;  // bytes a second
// A recorded copy is kept to be offered again up to this size.
constexpr qsizetype maxKept = qsizetype(32) << 20;

bool keepsPace(Clock::duration sent, qint64 bytes) {
  const auto paced = std::chrono::duration_cast<std::chrono::milliseconds>(sent - paceStart).count();
  return paced <= 0 || bytes * 1000 >= leastPace * paced;
}

// What a read fetched of a recorded copy, and from which owner.
struct Kept {
  xcb_window_t owner = XCB_WINDOW_NONE;
  QList<std::pair<QString, QByteArray>> data;
};

// Between the main thread and the reader's: the jobs, and the way to call
// the one under way off. The reader's thread holds it too, so it never
// touches what the program has already let go of.
struct ReaderShared {
  struct Job {
    quint64 at;  // the change count when it was asked
    std::function<void(ClipboardReading&)> run;
    bool off = false;
  };
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  std::optional<quint64> runningAt;
  bool stopping = false;
  bool ended = false;
  std::condition_variable endedNote;
  std::atomic<bool> callOff{false};
  int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Told on the main thread of what a recorded read fetched; null once the
  // clipboard is gone.
  QObject* notice = nullptr;
  std::function<void(Kept)> keptArrived;

  ~ReaderShared() {
    if (wakeFd >= 0) ::close(wakeFd);
  }
  // Under the mutex.
  void callOffRunning() {
    callOff = true;
    const quint64 one = 1;
    if (wakeFd >= 0) ignoreResult(::write(wakeFd, &one, sizeof one));
  }
  static void ignoreResult(ssize_t) {}
};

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
  explicit X11Reading(ReaderShared& shared) : shared_(shared), c_(xcb_connect(nullptr, nullptr)) {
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
  // A transfer was broken off: its owner may still send into this window.
  bool spoiled() const { return spoiled_; }

  // A fresh look at the clipboard: what was read before is forgotten.
  void begin() {
    types_.reset();
    kept_ = Kept{};
    keep_ = false;
    keptSize_ = 0;
    deadline_ = Clock::now() + readTime;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr);
    kept_.owner = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
    std::free(owner);
  }

  // What the job asked to keep; none when it did not or it was cut.
  std::optional<Kept> takeKept() {
    if (!keep_ || keptSize_ > maxKept || kept_.owner == XCB_WINDOW_NONE || kept_.data.isEmpty() ||
        shared_.callOff)
      return std::nullopt;
    return std::move(kept_);
  }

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
    bool cut = false;
    QByteArray bytes = fetch(x11Atom(c_, type.toLatin1().constData()),
                             picture ? maxPictureTransfer : maxTextTransfer, !picture, &cut);
    // Only a whole copy is offered again.
    keptSize_ += cut ? maxKept + 1 : bytes.size();
    if (!bytes.isEmpty() && keptSize_ <= maxKept) kept_.data.append({type, bytes});
    return bytes;
  }

  void keepIfOwnerGoes() override { keep_ = true; }

 private:
  enum class Wait { got, calledOff, late, tooLong };

  // The next event that `wanted` accepts into `out`; otherwise why none came.
  template <typename Wanted>
  Wait waitFor(Clock::duration time, Wanted wanted, xcb_generic_event_t** out) {
    const auto deadline = std::min(Clock::now() + time, deadline_);
    for (;;) {
      if (shared_.callOff) {
        spoiled_ = true;
        return Wait::calledOff;
      }
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        if (wanted(e)) {
          *out = e;
          return Wait::got;
        }
        std::free(e);
      }
      if (xcb_connection_has_error(c_)) return Wait::late;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        spoiled_ = true;
        return deadline == deadline_ ? Wait::tooLong : Wait::late;
      }
      pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {shared_.wakeFd, POLLIN, 0}};
      ::poll(fds, shared_.wakeFd >= 0 ? 2 : 1, int(left));
    }
  }

  void saidWhy(Wait why) const {
    if (why == Wait::calledOff)
      qCDebug(lcClip) << "a read is called off: a newer copy came or the program ends";
    else if (why == Wait::tooLong)
      qCWarning(lcClip) << "a copy is left out: its owner took more than"
                        << std::chrono::duration_cast<std::chrono::seconds>(readTime).count() << "s";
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

  QByteArray fetch(xcb_atom_t target, qsizetype maxTransfer = maxTextTransfer, bool keepHead = false,
                   bool* cut = nullptr) {
    if (!ok() || target == XCB_ATOM_NONE || shared_.callOff) return {};
    xcb_delete_property(c_, window_, property_);
    xcb_convert_selection(c_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
    xcb_flush(c_);
    // The answer to this request: a late one to an earlier request is not it.
    xcb_generic_event_t* e = nullptr;
    const Wait answer = waitFor(
        firstAnswerTime,
        [target](xcb_generic_event_t* ev) {
          return (ev->response_type & 0x7f) == XCB_SELECTION_NOTIFY &&
                 reinterpret_cast<xcb_selection_notify_event_t*>(ev)->target == target;
        },
        &e);
    if (answer == Wait::late)
      qCWarning(lcClip) << "a copy is left out: its owner gave no answer in"
                        << std::chrono::duration_cast<std::chrono::seconds>(firstAnswerTime).count() << "s";
    if (answer != Wait::got) {
      saidWhy(answer);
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
      if (cut) *cut = true;
      if (keepHead) return first->left(maxTransfer);
      tooLarge(first->size(), maxTransfer);
      return {};
    }
    // Incremental: the first value is the owner's lower bound on the size;
    // every piece is a new value of the property, an empty one ends it.
    const qint64 announced =
        first->size() >= 4 ? qint64(*reinterpret_cast<const quint32*>(first->constData())) : 0;
    const auto began = Clock::now();
    QByteArray whole;
    for (;;) {
      xcb_generic_event_t* piece = nullptr;
      const Wait next = waitFor(
          pieceTime,
          [this](xcb_generic_event_t* ev) {
            if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
            return p->atom == property_ && p->state == XCB_PROPERTY_NEW_VALUE;
          },
          &piece);
      if (next == Wait::late)
        qCWarning(lcClip).nospace() << "a copy of at least " << std::max<qint64>(announced, whole.size())
                                    << " bytes is left out: its owner stopped sending after " << whole.size()
                                    << " bytes";
      if (next != Wait::got) {
        saidWhy(next);
        return {};
      }
      std::free(piece);
      const std::optional<QByteArray> bytes = take(&type);
      xcb_flush(c_);
      if (!bytes) return {};
      if (bytes->isEmpty()) return whole;
      if (whole.size() + bytes->size() > maxTransfer) {
        spoiled_ = true;
        if (cut) *cut = true;
        if (keepHead) return whole + bytes->left(maxTransfer - whole.size());
        tooLarge(std::max<qint64>(announced, whole.size() + bytes->size()), maxTransfer);
        return {};
      }
      whole += *bytes;
      if (const auto sent = Clock::now() - began; !keepsPace(sent, whole.size())) {
        spoiled_ = true;
        qCWarning(lcClip).nospace() << "a copy of at least " << std::max<qint64>(announced, whole.size())
                                    << " bytes is left out: its owner sent only " << whole.size()
                                    << " bytes in "
                                    << std::chrono::duration_cast<std::chrono::milliseconds>(sent).count()
                                    << " ms";
        return {};
      }
    }
  }

  static void tooLarge(qint64 size, qint64 maxTransfer) {
    qCWarning(lcClip).nospace() << "a copy of at least " << size << " bytes is left out: the history takes "
                                << (maxTransfer >> 20) << " MB at most";
  }

  ReaderShared& shared_;
  xcb_connection_t* c_;
  xcb_window_t window_ = 0;
  xcb_atom_t clipboard_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE,
             property_ = XCB_ATOM_NONE;
  std::optional<QStringList> types_;
  Clock::time_point deadline_;
  bool spoiled_ = false;
  Kept kept_;
  bool keep_ = false;
  qsizetype keptSize_ = 0;
};

// A reading called off before it began: it answers nothing.
class NoReading : public ClipboardReading {
 public:
  QStringList types() override { return {}; }
  QByteArray data(const QString&) override { return {}; }
};

// The reader's thread: one job at a time, on a connection of its own that
// lives as long as its transfers stay whole.
void readJobs(std::shared_ptr<ReaderShared> shared) {
  std::unique_ptr<X11Reading> reading;
  for (;;) {
    ReaderShared::Job job;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->jobs.empty(); });
      if (shared->jobs.empty()) break;
      job = std::move(shared->jobs.front());
      shared->jobs.pop_front();
      shared->runningAt = job.at;
      shared->callOff = job.off || shared->stopping;
      quint64 woken = 0;
      if (shared->wakeFd >= 0) ReaderShared::ignoreResult(::read(shared->wakeFd, &woken, sizeof woken));
    }
    std::optional<Kept> kept;
    if (shared->callOff) {
      NoReading none;
      job.run(none);
    } else {
      if (!reading || !reading->ok()) reading = std::make_unique<X11Reading>(*shared);
      reading->begin();
      job.run(*reading);
      kept = reading->takeKept();
      if (reading->spoiled()) reading.reset();
    }
    std::lock_guard lock(shared->mutex);
    shared->runningAt.reset();
    if (kept && !shared->callOff && shared->notice)
      QMetaObject::invokeMethod(
          shared->notice,
          [shared, kept = std::move(*kept)]() mutable {
            if (shared->keptArrived) shared->keptArrived(std::move(kept));
          },
          Qt::QueuedConnection);
  }
  reading.reset();
  std::lock_guard lock(shared->mutex);
  shared->ended = true;
  shared->endedNote.notify_all();
}

// The XFixes notice that the clipboard's owner changed or went away.
struct OwnerNotice {
  uint8_t response_type, subtype;
  uint16_t sequence;
  xcb_window_t window, owner;
  xcb_atom_t selection;
  xcb_timestamp_t timestamp, selection_timestamp;
};
constexpr uint8_t noticeSetOwner = 0;

class X11Clipboard : public ClipboardSource, public QAbstractNativeEventFilter {
 public:
  explicit X11Clipboard(xcb_connection_t* c) : c_(c) {
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::changed, QGuiApplication::clipboard(),
                     [this](QClipboard::Mode mode) {
                       if (mode != QClipboard::Clipboard || writing_) return;
                       // An owner that went away made no new copy.
                       if (ownerWent_) {
                         ownerWent_ = false;
                         return;
                       }
                       ++count_;
                     });
    activeWindow_ = x11Atom(c_, "_NET_ACTIVE_WINDOW");
    wmClass_ = x11Atom(c_, "WM_CLASS");
    clipboard_ = x11Atom(c_, "CLIPBOARD");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const char xfixes[] = "XFIXES";
    if (xcb_query_extension_reply_t* ext =
            xcb_query_extension_reply(c_, xcb_query_extension(c_, sizeof xfixes - 1, xfixes), nullptr)) {
      if (ext->present) noticeType_ = ext->first_event;
      std::free(ext);
    }
    if (xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr)) {
      owner_ = owner->owner;
      std::free(owner);
    }
    QCoreApplication* app = QCoreApplication::instance();
    notice_.moveToThread(app->thread());
    shared_->notice = &notice_;
    shared_->keptArrived = [this](Kept kept) { keptArrived(std::move(kept)); };
    app->installNativeEventFilter(this);
    // The program ends: no read is waited for, the one under way stops.
    QObject::connect(app, &QCoreApplication::aboutToQuit, &notice_, [shared = shared_] {
      std::lock_guard lock(shared->mutex);
      stop(*shared);
    });
    reader_ = std::thread(readJobs, shared_);
  }

  ~X11Clipboard() override {
    std::unique_lock lock(shared_->mutex);
    shared_->notice = nullptr;
    shared_->keptArrived = nullptr;
    stop(*shared_);
    // The reader wakes at once; a thread still not ended holds only what it shares.
    if (shared_->endedNote.wait_for(lock, std::chrono::milliseconds(300), [&] { return shared_->ended; })) {
      lock.unlock();
      reader_.join();
    } else {
      reader_.detach();
    }
  }

  quint64 changeCount() const override { return count_; }

  void read(std::function<void(ClipboardReading&)> job) override {
    const quint64 at = count_;
    std::lock_guard lock(shared_->mutex);
    // Only the newest copy is wanted: what was asked of an older one ends at once.
    for (ReaderShared::Job& waiting : shared_->jobs)
      if (waiting.at < at) waiting.off = true;
    if (shared_->runningAt && *shared_->runningAt < at) shared_->callOffRunning();
    shared_->jobs.push_back({at, std::move(job), shared_->stopping});
    shared_->wake.notify_one();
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

  // Follows who owns the clipboard. Qt handles the same notice right after.
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (noticeType_ == 0 || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != noticeType_) return false;
    const auto* notice = static_cast<const OwnerNotice*>(message);
    if (notice->selection != clipboard_) return false;
    if (notice->subtype == noticeSetOwner) {
      // A new copy, our own, or the clipboard cleared on purpose by a living owner.
      owner_ = notice->owner;
      gone_ = XCB_WINDOW_NONE;
      if (kept_ && kept_->owner != owner_) kept_.reset();
      return false;
    }
    // Its owner's window or connection is gone with the copy still on it.
    gone_ = owner_;
    owner_ = XCB_WINDOW_NONE;
    ownerWent_ = true;
    QMetaObject::invokeMethod(
        &notice_,
        [this] {
          ownerWent_ = false;
          if (kept_ && kept_->owner == gone_) takeOver(*std::exchange(kept_, std::nullopt));
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  static void stop(ReaderShared& shared) {
    shared.stopping = true;
    for (ReaderShared::Job& waiting : shared.jobs) waiting.off = true;
    if (shared.runningAt) shared.callOffRunning();
    shared.wake.notify_all();
  }

  // A recorded read's contents, on the main thread: held while their owner
  // lives, offered at once if it went away meanwhile.
  void keptArrived(Kept kept) {
    if (kept.owner == owner_) {
      kept_ = std::move(kept);
    } else if (owner_ == XCB_WINDOW_NONE && kept.owner == gone_) {
      takeOver(kept);
    }
  }

  // The clipboard offers what the vanished owner had; the count stays, as
  // the copy is the same.
  void takeOver(const Kept& kept) {
    gone_ = XCB_WINDOW_NONE;
    auto* data = new QMimeData;
    for (const auto& [type, bytes] : kept.data) {
      if (type == QLatin1String("UTF8_STRING") || type.startsWith(QLatin1String("text/plain")))
        data->setText(QString::fromUtf8(bytes));
      else if (type == QLatin1String("STRING"))
        data->setText(QString::fromLatin1(bytes));
      else
        data->setData(type, bytes);
    }
    qCDebug(lcClip) << "the clipboard keeps a copy whose program went away";
    writing_ = true;
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    writing_ = false;
  }

  xcb_connection_t* c_;
  xcb_atom_t activeWindow_, wmClass_, clipboard_;
  xcb_window_t root_;
  std::atomic<quint64> count_{0};
  bool writing_ = false;
  uint8_t noticeType_ = 0;
  // The clipboard's owner as the notices tell it, and the one that went
  // away without letting go; what a recorded read kept of the owner.
  xcb_window_t owner_ = XCB_WINDOW_NONE;
  xcb_window_t gone_ = XCB_WINDOW_NONE;
  bool ownerWent_ = false;
  std::optional<Kept> kept_;
  QObject notice_;
  std::shared_ptr<ReaderShared> shared_ = std::make_shared<ReaderShared>();
  std::thread reader_;
};

}  // namespace

std::unique_ptr<ClipboardSource> makeX11ClipboardSource() {
  xcb_connection_t* c = qtConnection();
  if (!c || !QGuiApplication::clipboard()) return nullptr;
  return std::make_unique<X11Clipboard>(c);
}

}  // namespace nork
