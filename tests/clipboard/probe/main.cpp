// The clipboard suite's programs on a real X display.
// "watch": the clipboard history as the application starts it; prints "ready",
// then "entry <kind> <first line of text>" for each new entry at the front,
// and "tick <ms>" whenever its main thread was held up for more than 200 ms.
// An entry with a program's class gets its card painted ("painted <class>")
// and, once the icon's lookup is over, "icon found|none <class>".
// "copy <what> [args]": a program that puts something on the clipboard and
// keeps it there, printing "copied": "text <text>", "secret <text>",
// "files <path>...", "picture <w> <h>", "big <megabytes>"; "slow <ms> <text>"
// takes that long to make its copy each time it is asked, as a busy program
// does; "stall 0 <megabytes>" answers and then hangs before the first piece.
// "own <how> <text>": a program that owns the clipboard through the bare
// protocol, as Qt never behaves; it offers the text as UTF8_STRING, prints
// "copied", then "asked" when a reader first asks for the text, and takes
// "clear" (let go of the clipboard, staying alive) on its standard input.
// <how> is "once" (answers the text once, then quits, as `xclip -loops 1`
// does), "keep" (answers always), "targets" (answers the list of types and
// never the text), "drip <ms>" (sends the text incrementally, one byte each
// <ms>), "incr-stop" (announces an incremental transfer and sends nothing) or
// "secret" (answers always, and marks the copy as a password manager does).
// "shown-copy <text>": the same from a window of its own that has the
// keyboard (its class taken from RESOURCE_NAME, as any X program's).
// "target [class]": another program's window with a line edit; prints "ready"
// once it has the keyboard, then "text <contents>" whenever its text changes.
// With a class (a terminal's, "konsole"), its window has that class and it
// pastes as a terminal does: on Ctrl+Shift+V, while Ctrl+V alone types "^V".
// "paste <text>": the clipboard history pasting back an entry; takes the
// window in front as its target (as opening the panel does) and prints
// "target <window>", then on each line "use" on its standard input shows a
// panel of its own and, once that has the keyboard, pastes the entry through
// the real chain; prints "toast <text>" for the messages to the user.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <optional>

#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "clipboard/clip.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "platform/clipboard_source.h"
#include "platform/paste_desk.h"
#include "platform/x11/atoms.h"
#include "ui/clipboard/clip_card_paint.h"

namespace {

void say(const QString& line) {
  std::fputs((line + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

int watch() {
  nork::Clip clip(nork::clipboardSource(), nork::globals().home + QStringLiteral("/whisper/clipboard"));
  clip.start();
  QString front;
  QStringList lookups;
  QObject::connect(&clip, &nork::Clip::changed, [&](nork::ClipField field) {
    if (field != nork::ClipField::db || clip.db().items.isEmpty()) return;
    const nork::ClipItem& first = clip.db().items.first();
    if (first.id + first.text.left(64) == front) return;
    front = first.id + first.text.left(64);
    say("entry " + first.kind + " " + first.text.section('\n', 0, 0).left(200));
    if (!first.bundle) return;
    QImage card(int(nork::cardWidth) + 20, int(nork::cardHeight) + 20, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&card);
    nork::paintClipCard(painter, {10, 10}, first, {}, clip);
    say("painted " + *first.bundle);
    lookups.append(*first.bundle);
  });
  // A lookup ends off the main thread and a miss is announced to no one: asked.
  QTimer lookupsOver;
  QObject::connect(&lookupsOver, &QTimer::timeout, [&] {
    for (const QString& bundle : std::as_const(lookups))
      if (!clip.iconWaiting(bundle)) say((clip.icon(bundle) ? "icon found " : "icon none ") + bundle);
    lookups.removeIf([&](const QString& bundle) { return !clip.iconWaiting(bundle); });
  });
  lookupsOver.start(20);
  // The main thread's pulse: a timer that fires late tells how long it waited.
  QElapsedTimer since;
  since.start();
  QTimer pulse;
  QObject::connect(&pulse, &QTimer::timeout, [&] {
    if (since.elapsed() > 200) say("tick " + QString::number(since.elapsed()));
    since.restart();
  });
  pulse.start(20);
  say("ready");
  return QApplication::exec();
}

bool asked = false;  // a reader asked for the copy's contents

// A copy its program is slow to make.
class SlowCopy : public QMimeData {
 public:
  explicit SlowCopy(int delayMs) : delayMs_(delayMs) {}

 protected:
  QVariant retrieveData(const QString& type, QMetaType preferred) const override {
    QThread::msleep(delayMs_);
    asked = true;
    return QMimeData::retrieveData(type, preferred);
  }

 private:
  int delayMs_;
};

// A program that hangs once a reader asks for the first piece of an
// incremental transfer: the reader has its answer and then nothing more.
class HangAtFirstPiece : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !asked) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    if (static_cast<const xcb_property_notify_event_t*>(message)->state != XCB_PROPERTY_DELETE) return false;
    for (;;) ::pause();
  }
};
int copy(const QStringList& args);

int shownCopy(const QString& text) {
  QLineEdit edit;
  edit.setWindowTitle(QStringLiteral("Чуже вікно"));
  edit.resize(420, 40);
  edit.show();
  // The history asks the window manager which window is in front; a busy one
  // says so a while after the window has the keyboard.
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  const auto disconnect = qScopeGuard([x] { xcb_disconnect(x); });
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const xcb_atom_t active = nork::x11Atom(x, "_NET_ACTIVE_WINDOW");
  const auto inFront = [&] {
    const QList<quint32> named = nork::x11Words(x, root, active, XCB_ATOM_WINDOW);
    return !named.isEmpty() && named.first() == edit.winId();
  };
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (!edit.isActiveWindow() || !inFront()) return;
    check.stop();
    QApplication::clipboard()->setText(text);
    say("copied");
  });
  check.start(20);
  return QApplication::exec();
}

int copy(const QStringList& args) {
  const QString what = args.value(0);
  QMimeData* data = what == "slow" || what == "stall" ? new SlowCopy(args.value(1).toInt()) : new QMimeData;
  HangAtFirstPiece hang;
  if (what == "stall") QApplication::instance()->installNativeEventFilter(&hang);
  if (what == "text") {
    data->setText(args.value(1));
  } else if (what == "secret") {
    data->setText(args.value(1));
    data->setData("x-kde-passwordManagerHint", "secret");
  } else if (what == "files") {
    QList<QUrl> urls;
    for (const QString& path : args.mid(1)) urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
  } else if (what == "picture") {
    QImage image(args.value(1).toInt(), args.value(2).toInt(), QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    data->setImageData(image);
  } else if (what == "big") {
    data->setText(QString(args.value(1).toInt() << 20, u'x'));
  } else if (what == "slow") {
    data->setText(args.value(2));
  } else if (what == "stall") {
    data->setText(QString(args.value(2).toInt() << 20, u'x'));
  } else {
    return 2;
  }
  QApplication::clipboard()->setMimeData(data);
  say("copied");
  return QApplication::exec();
}

class RawOwner {
 public:
  RawOwner(QString how, int dripMs, QByteArray text)
      : how_(std::move(how)), dripMs_(dripMs), text_(std::move(text)), c_(xcb_connect(nullptr, nullptr)) {}
  // A round trip first, as Xlib's close does: a server that sees the end of
  // the connection may drop requests it has not read yet, the last answer too.
  ~RawOwner() {
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    xcb_disconnect(c_);
  }

  int run() {
    if (xcb_connection_has_error(c_)) return 3;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    window_ = xcb_generate_id(c_);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    clipboard_ = nork::x11Atom(c_, "CLIPBOARD");
    targets_ = nork::x11Atom(c_, "TARGETS");
    utf8_ = nork::x11Atom(c_, "UTF8_STRING");
    incr_ = nork::x11Atom(c_, "INCR");
    hint_ = nork::x11Atom(c_, "x-kde-passwordManagerHint");
    // The selection is taken at a real server time, as the protocol asks.
    xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(c_);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t* e = xcb_wait_for_event(c_)) {
      const bool stamp = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
      if (stamp) time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
      std::free(e);
      if (stamp) break;
    }
    xcb_set_selection_owner(c_, window_, clipboard_, time);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, clipboard_), nullptr);
    const bool owned = owner && owner->owner == window_;
    std::free(owner);
    if (!owned) return 4;
    say("copied");
    for (;;) {
      int wait = -1;
      if (due_) wait = int(std::max<qint64>(0, due_->remainingTime()));
      pollfd fds[2] = {{xcb_get_file_descriptor(c_), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
      ::poll(fds, 2, wait);
      if (fds[1].revents & POLLIN) {
        char line[64] = {};
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        if (got > 0 && QByteArray(line).startsWith("clear")) {
          xcb_set_selection_owner(c_, XCB_WINDOW_NONE, clipboard_, XCB_CURRENT_TIME);
          xcb_flush(c_);
          say("cleared");
        }
      }
      if (due_ && due_->hasExpired()) sendPiece();
      while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
        const bool done = handle(e);
        std::free(e);
        if (done) return 0;
      }
      if (xcb_connection_has_error(c_)) return 5;
    }
  }

 private:
  // True once the program is to end.
  bool handle(xcb_generic_event_t* e) {
    const uint8_t type = e->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY) {
      const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
      // The reader took the last piece: the next one follows after a while.
      if (p->window == requestor_ && p->atom == property_ && p->state == XCB_PROPERTY_DELETE &&
          how_ == QLatin1String("drip") && sent_ <= text_.size())
        due_ = QDeadlineTimer(dripMs_);
      return false;
    }
    if (type != XCB_SELECTION_REQUEST) return false;
    const auto* r = reinterpret_cast<xcb_selection_request_event_t*>(e);
    xcb_atom_t property = r->property == XCB_ATOM_NONE ? r->target : r->property;
    if (r->target == targets_) {
      const xcb_atom_t offered[] = {targets_, utf8_, hint_};
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_ATOM, 32,
                          how_ == QLatin1String("secret") ? 3 : 2, offered);
    } else if (r->target == hint_ && how_ == QLatin1String("secret")) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, property, XCB_ATOM_STRING, 8, 6, "secret");
    } else if (r->target == utf8_) {
      if (!asked_) say("asked");
      asked_ = true;
      if (how_ == QLatin1String("targets")) return false;
      if (how_ == QLatin1String("drip") || how_ == QLatin1String("incr-stop")) {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, r->requestor, XCB_CW_EVENT_MASK, &events);
        const uint32_t size = uint32_t(text_.size());
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, property, incr_, 32, 1, &size);
        requestor_ = r->requestor;
        property_ = property;
        sent_ = 0;
        due_.reset();
      } else {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, r->requestor, property, utf8_, 8,
                            uint32_t(text_.size()), text_.constData());
      }
    } else {
      property = XCB_ATOM_NONE;
    }
    xcb_selection_notify_event_t answer{};
    answer.response_type = XCB_SELECTION_NOTIFY;
    answer.time = r->time;
    answer.requestor = r->requestor;
    answer.selection = r->selection;
    answer.target = r->target;
    answer.property = property;
    xcb_send_event(c_, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&answer));
    xcb_flush(c_);
    return r->target == utf8_ && how_ == QLatin1String("once");
  }

  // One byte of the text, or the empty piece that ends it.
  void sendPiece() {
    due_.reset();
    const QByteArray piece = text_.mid(sent_, 1);
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor_, property_, utf8_, 8, uint32_t(piece.size()),
                        piece.constData());
    xcb_flush(c_);
    sent_ += piece.isEmpty() ? 1 : piece.size();
  }

  QString how_;
  int dripMs_;
  QByteArray text_;
  xcb_connection_t* c_;
  xcb_window_t window_ = 0, requestor_ = 0;
  xcb_atom_t clipboard_ = 0, targets_ = 0, utf8_ = 0, incr_ = 0, hint_ = 0, property_ = 0;
  bool asked_ = false;
  qsizetype sent_ = 0;
  std::optional<QDeadlineTimer> due_;
};

int own(const QStringList& args) {
  const QString how = args.value(0);
  if (how == "drip") return RawOwner(how, args.value(1).toInt(), args.value(2).toUtf8()).run();
  if (how == "once" || how == "keep" || how == "targets" || how == "incr-stop" || how == "secret")
    return RawOwner(how, 0, args.value(1).toUtf8()).run();
  return 2;
}

// A terminal's keys on a line edit, by key position (V is X keycode 55).
class TerminalKeys : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->nativeScanCode() != 55 || !(key->modifiers() & Qt::ControlModifier)) return false;
    auto* edit = static_cast<QLineEdit*>(watched);
    if (key->modifiers() & Qt::ShiftModifier)
      edit->insert(QApplication::clipboard()->text());
    else
      edit->insert(QStringLiteral("^V"));
    return true;
  }
};

int target(const QString& windowClass) {
  if (!windowClass.isEmpty()) QApplication::setApplicationName(windowClass);
  TerminalKeys terminal;
  QLineEdit edit;
  if (!windowClass.isEmpty()) edit.installEventFilter(&terminal);
  edit.setWindowTitle(QStringLiteral("Нотатки — чернетка"));
  edit.resize(420, 40);
  QObject::connect(&edit, &QLineEdit::textChanged, [](const QString& text) { say("text " + text); });
  edit.show();
  // Ready only once the window manager gave it the keyboard.
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (!edit.isActiveWindow()) return;
    check.stop();
    say("ready");
  });
  check.start(20);
  return QApplication::exec();
}

int paste(const QString& text) {
  nork::Clip clip(nork::clipboardSource(), nork::globals().home + QStringLiteral("/whisper/clipboard"));
  nork::ClipItem item;
  item.id = QStringLiteral("entry-1");
  item.text = text;
  item.kind = QStringLiteral("text");
  item.at = QDateTime::currentDateTimeUtc();
  clip.db.update([&](nork::ClipDB& d) { d.items.prepend(item); });
  nork::installToast([](const QString& message, double) { say("toast " + message); });
  // Its folder, as the history's start makes it, for paste.log.
  QDir().mkpath(clip.dir());

  clip.target = nork::pasteDesk().front();
  say("target " + (clip.target ? QString::number(clip.target->window) : QStringLiteral("none")));

  QWidget panel;
  panel.setWindowTitle(QStringLiteral("Буфер"));
  panel.resize(600, 190);
  clip.hide = [&] { panel.hide(); };
  QTimer waitKey;
  waitKey.setInterval(20);
  QObject::connect(&waitKey, &QTimer::timeout, [&] {
    if (!panel.isActiveWindow()) return;
    waitKey.stop();
    say("shown");
    clip.use(item, true);
  });
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[256];
    if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
      input.setEnabled(false);
      return;
    }
    panel.show();
    panel.activateWindow();
    waitKey.start();
  });
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments().mid(1);
  if (args.value(0) == "watch") return watch();
  if (args.value(0) == "copy") return copy(args.mid(1));
  if (args.value(0) == "own") return own(args.mid(1));
  if (args.value(0) == "shown-copy") return shownCopy(args.value(1));
  if (args.value(0) == "target") return target(args.value(1));
  if (args.value(0) == "paste") return paste(args.value(1));
  return 2;
}
