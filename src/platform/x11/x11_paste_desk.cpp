// The paste desk on X11: EWMH for the front window and for activation, the
// XTest extension for the keys.

#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <QList>
#include <QMutex>
#include <QThread>
#include <memory>
#include <optional>

#include "platform/paste_desk.h"
#include "platform/x11/atoms.h"
#include "platform/x11/key_positions.h"

namespace nork {

namespace {

constexpr quint8 leftControl = 29 + 8;  // evdev KEY_LEFTCTRL
constexpr quint8 leftShift = 42 + 8;    // evdev KEY_LEFTSHIFT
constexpr quint8 returnKey = 28 + 8;    // evdev KEY_ENTER
// These two are in the numbering x11KeycodeFor takes, unlike the X keycodes above, and must go
// through it before use.
constexpr quint32 macC = 8;
constexpr quint32 macV = 9;

// Reads at most 1024 four-byte units, 4096 bytes. A failed request, a missing property and one of
// another type all come back empty, so callers need only check the size.
QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t prop, xcb_atom_t type) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, prop, type, 0, 1024), nullptr), &free);
  if (!r) return {};
  return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                    xcb_get_property_value_length(r.get()));
}

// Works on a connection of its own, guarded by mutex_ because callers may be on different threads.
// When connecting fails, root_ stays none and xtest_ false, and the methods below turn into no-ops
// on those two values.
class X11PasteDesk : public PasteDesk {
 public:
  X11PasteDesk() {
    c_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even on failure, and it still has to be disconnected, so the
    // destructor needs no check.
    if (xcb_connection_has_error(c_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    active_ = x11Atom(c_, "_NET_ACTIVE_WINDOW");
    pid_ = x11Atom(c_, "_NET_WM_PID");
    wmClass_ = x11Atom(c_, "WM_CLASS");
    std::unique_ptr<xcb_test_get_version_reply_t, decltype(&free)> v(
        xcb_test_get_version_reply(c_, xcb_test_get_version(c_, 2, 1), nullptr), &free);
    xtest_ = bool(v);
  }
  ~X11PasteDesk() override { xcb_disconnect(c_); }

  std::optional<PasteWindow> front() const override {
    QMutexLocker lock(&mutex_);
    if (!root_) return std::nullopt;
    const QByteArray a = property(c_, root_, active_, XCB_ATOM_WINDOW);
    // xcb hands over 32-bit items as four bytes each, not widened to a long as Xlib does, so four
    // bytes make one window id.
    if (a.size() < 4) return std::nullopt;
    const xcb_window_t w = *reinterpret_cast<const quint32*>(a.constData());
    if (w == XCB_WINDOW_NONE) return std::nullopt;
    PasteWindow out;
    out.window = w;
    const QByteArray p = property(c_, w, pid_, XCB_ATOM_CARDINAL);
    if (p.size() >= 4) out.pid = *reinterpret_cast<const quint32*>(p.constData());
    // WM_CLASS holds the instance and the class, each ended by a NUL.
    const QList<QByteArray> cls = property(c_, w, wmClass_, XCB_ATOM_STRING).split('\0');
    // "a\0B\0" splits into "a", "B" and an empty tail, so index 1 is the class. A missing property
    // splits into one empty item and leaves the field untouched.
    if (cls.size() >= 2) out.bundle = QString::fromUtf8(cls[1]);
    return out;
  }

  // Only asks: the request goes to the root window, where the window manager listens, and the call
  // returns without waiting for the window to come to the front.
  void activate(const PasteWindow& window) override {
    QMutexLocker lock(&mutex_);
    if (!root_) return;
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = window.window;
    e.type = active_;
    e.data.data32[0] = 2;  // from a pager: the window manager does not second-guess it
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
  }

  bool canPress() const override { return xtest_; }

  void pressPaste() override { chord(x11KeycodeFor(macV), {leftControl}); }
  // Terminals commonly pass plain Control+V to the program inside them, hence the added Shift.
  void pressTerminalPaste() override { chord(x11KeycodeFor(macV), {leftControl, leftShift}); }
  void pressCopy() override { chord(x11KeycodeFor(macC), {leftControl}); }
  void pressReturn() override { chord(returnKey, {}); }

 private:
  // Takes the mutex for each event. QMutex is not recursive by default, so a caller already
  // holding it would deadlock.
  void key(quint8 type, quint8 code) {
    QMutexLocker lock(&mutex_);
    xcb_test_fake_input(c_, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
  }

  // Every modifier key the server holds down now (the user's hand on Super
  // or Alt from the trigger) is let go.
  void releaseHeld() {
    QList<quint8> held;
    {
      QMutexLocker lock(&mutex_);
      std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&free)> map(
          xcb_get_modifier_mapping_reply(c_, xcb_get_modifier_mapping(c_), nullptr), &free);
      std::unique_ptr<xcb_query_keymap_reply_t, decltype(&free)> keys(
          xcb_query_keymap_reply(c_, xcb_query_keymap(c_), nullptr), &free);
      if (!map || !keys) return;
      const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
      const int n = xcb_get_modifier_mapping_keycodes_length(map.get());
      for (int i = 0; i < n; ++i) {
        const xcb_keycode_t code = codes[i];
        // The keymap is a bit per keycode: 133 is byte 16, bit 5. Zero marks an unused slot, and a
        // key listed under two modifiers is released just once.
        if (code && (keys->keys[code / 8] >> (code % 8)) & 1 && !held.contains(code)) held.append(code);
      }
    }
    // Runs after the block above has let go of the mutex, which key() takes again.
    for (quint8 code : held) key(XCB_KEY_RELEASE, code);
  }

  // The key with the modifiers around it, then a round trip so the server
  // has taken every event before this returns.
  void chord(std::optional<quint8> code, const QList<quint8>& modifiers) {
    if (!xtest_ || !code) return;
    // Must come first: a Super still held from the trigger would turn Control+V into
    // Super+Control+V. These keys are not pressed again afterwards.
    releaseHeld();
    for (quint8 m : modifiers) key(XCB_KEY_PRESS, m);
    key(XCB_KEY_PRESS, *code);
    // The mutex is free during this pause, so front() on another thread is not held up.
    QThread::msleep(12);
    key(XCB_KEY_RELEASE, *code);
    // Modifiers go up in reverse and after the main key: Control, Shift, V down, then V, Shift,
    // Control up.
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) key(XCB_KEY_RELEASE, *m);
    QMutexLocker lock(&mutex_);
    // The server answers requests in order, so this reply proves the fake events before it were
    // processed; its content is unused.
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> sync(
        xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr), &free);
  }

  // Mutable because the const front() locks it too.
  mutable QMutex mutex_;
  xcb_connection_t* c_ = nullptr;
  xcb_window_t root_ = XCB_WINDOW_NONE;
  xcb_atom_t active_ = XCB_ATOM_NONE, pid_ = XCB_ATOM_NONE, wmClass_ = XCB_ATOM_NONE;
  bool xtest_ = false;
};

// Stands in when there is no display to connect to: it reports no front window and no ability to
// press, and ignores requests.
class NoPasteDesk : public PasteDesk {
 public:
  std::optional<PasteWindow> front() const override { return std::nullopt; }
  void activate(const PasteWindow&) override {}
  bool canPress() const override { return false; }
  void pressPaste() override {}
  void pressTerminalPaste() override {}
  void pressCopy() override {}
  void pressReturn() override {}
};

}  // namespace

// Built on the first call, with the language guaranteeing a single construction across threads.
// DISPLAY is read only then, so a later change has no effect.
PasteDesk& pasteDesk() {
  static const std::unique_ptr<PasteDesk> desk = []() -> std::unique_ptr<PasteDesk> {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return std::make_unique<NoPasteDesk>();
    return std::make_unique<X11PasteDesk>();
  }();
  return *desk;
}

}  // namespace nork
