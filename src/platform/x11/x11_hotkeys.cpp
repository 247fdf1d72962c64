/*
 * Turns key combinations into X11 passive grabs on the root window and reports their presses. The
 * factory at the end takes Qt's X connection; the constructor reads which modifier bits the server
 * uses and installs a native event filter. Registering records a grab once the server has accepted
 * its lock variants, and the filter looks up each key press in that record, so the record and the
 * server's grabs must change together. Press and release times go into a per-keycode state that
 * tells a fresh press from a repeat.
 */
#include "platform/x11/x11_hotkeys.h"

#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>
#include <xcb/xcb.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <array>
#include <cstdlib>

#include "platform/x11/key_positions.h"
#include "platform/x11/key_repeats.h"

namespace nork {

namespace {

constexpr quint32 xkAltL = 0xffe9, xkAltR = 0xffea, xkSuperL = 0xffeb, xkSuperR = 0xffec, xkNumLock = 0xff7f;
constexpr quint16 modifierBits = 0xff;  // Shift, Lock, Control, Mod1–Mod5; not the pointer buttons

// Which X modifier bits carry Alt, Super and Num Lock on this server.
struct XModifiers {
  // These customary bits stay in force when a reply fails or no key of that kind is mapped.
  quint16 alt = XCB_MOD_MASK_1;
  quint16 super = XCB_MOD_MASK_4;
  quint16 numLock = XCB_MOD_MASK_2;
};

// Joins two server tables: the keycodes bound to each modifier and the keysyms on each keycode.
// The first modifier found for a kind wins, so a key bound to both Mod1 and Mod4 counts as Mod1.
XModifiers readModifiers(xcb_connection_t* c) {
  XModifiers m;
  const xcb_setup_t* setup = xcb_get_setup(c);
  const quint8 first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  xcb_get_keyboard_mapping_reply_t* keys =
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr);
  xcb_get_modifier_mapping_reply_t* mods =
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
  if (keys && mods) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keys);
    const int perKey = keys->keysyms_per_keycode;
    const xcb_keycode_t* held = xcb_get_modifier_mapping_keycodes(mods);
    const int perMod = mods->keycodes_per_modifier;
    bool alt = false, super = false, numLock = false;
    // Mod1 to Mod5; Shift, Lock and Control are fixed.
    for (int mod = 3; mod < 8; ++mod) {
      const quint16 bit = quint16(1u << mod);
      for (int k = 0; k < perMod; ++k) {
        // The table has eight rows of perMod keycodes; with perMod 4, Mod4 (row 6) fills entries
        // 24 to 27 and its bit is 1 << 6 = 0x40.
        const int keycode = held[mod * perMod + k];
        // Unused slots hold keycode 0, which lies below the server's minimum; indexing syms with
        // it would read before the array.
        if (keycode < first || keycode >= first + count) continue;
        for (int s = 0; s < perKey; ++s) {
          const xcb_keysym_t sym = syms[(keycode - first) * perKey + s];
          if (!alt && (sym == xkAltL || sym == xkAltR)) alt = true, m.alt = bit;
          if (!super && (sym == xkSuperL || sym == xkSuperR)) super = true, m.super = bit;
          if (!numLock && sym == xkNumLock) numLock = true, m.numLock = bit;
        }
      }
    }
  }
  std::free(keys);
  std::free(mods);
  return m;
}

xcb_window_t defaultRoot(xcb_connection_t* c) {
  int screen = 0;
  char* host = nullptr;
  int display = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screen)) std::free(host);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // A display string ending in ".1" selects the second screen; a number past the end stops at the
  // last one.
  for (int i = 0; i < screen && it.rem > 1; ++i) xcb_screen_next(&it);
  return it.data ? it.data->root : XCB_NONE;
}

// Borrows the connection and never closes it. The filter base class removes itself from the
// application when the object is destroyed.
class X11HotKeys final : public GlobalHotKeys, public QAbstractNativeEventFilter {
 public:
  X11HotKeys(xcb_connection_t* c, bool detectableRepeat)
      : c_(c), root_(defaultRoot(c)), mods_(readModifiers(c)), detectableRepeat_(detectableRepeat) {
    QCoreApplication::instance()->installNativeEventFilter(this);
  }

  bool available() const override { return true; }

  // Returns 0 on success, one of the two hotKey constants, or the first X error code; `ref` is
  // written only on success.
  int registerKey(quint32 id, quint32 code, quint32 mods, HotKeyRef& ref) override {
    const std::optional<quint8> keycode = x11KeycodeFor(code);
    if (!keycode) return hotKeyNoPosition;
    const quint16 xmods = toX(mods);
    // The server lets one client grab the same combination twice without an error, so the
    // duplicate must be caught here; otherwise dropping one entry would release the other's grab
    // too.
    for (const Grab& g : grabs_)
      if (g.keycode == *keycode && g.mods == xmods) return hotKeyTaken;

    // One grab per state of Caps Lock and Num Lock, or the key dies while either is on.
    QList<xcb_void_cookie_t> cookies;
    for (quint16 locks : lockVariants())
      cookies << xcb_grab_key_checked(c_, 0, root_, xmods | locks, *keycode, XCB_GRAB_MODE_ASYNC,
                                      XCB_GRAB_MODE_ASYNC);
    int status = 0;
    // All four requests are queued before the first check waits. Every cookie is checked even
    // after a failure, so that no error is left to surface later as an event.
    for (xcb_void_cookie_t cookie : cookies) {
      if (xcb_generic_error_t* error = xcb_request_check(c_, cookie)) {
        if (status == 0) status = error->error_code;
        std::free(error);
      }
    }
    if (status != 0) {
      ungrab(*keycode, xmods);  // drops only the variants this client got
      return status;
    }
    grabs_.append({id, *keycode, xmods});
    ref = HotKeyRef{*keycode, xmods};
    return 0;
  }

  void unregisterKey(const HotKeyRef& ref) override {
    for (qsizetype i = 0; i < grabs_.size(); ++i) {
      if (grabs_[i].keycode == ref.keycode && grabs_[i].mods == ref.modifiers) {
        grabs_.removeAt(i);
        // Uses `ref`, since the entry at `i` is already gone.
        ungrab(quint8(ref.keycode), quint16(ref.modifiers));
        return;
      }
    }
  }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client; without the mask such an event would
    // match neither type.
    const quint8 type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    const auto* key = static_cast<const xcb_key_press_event_t*>(message);
    KeyHeld& held = held_[key->detail];
    if (type == XCB_KEY_RELEASE) {
      keyReleased(held, key->time);
      // Releases are noted but passed on, so Qt still sees them.
      return false;
    }
    // Lock states are dropped to match the stored form: Super with Num Lock on arrives as 0x40 |
    // 0x10 = 0x50 and becomes 0x40 with the default bits.
    const quint16 state = key->state & modifierBits & ~(XCB_MOD_MASK_LOCK | mods_.numLock);
    for (const Grab& g : grabs_) {
      if (g.keycode == key->detail && g.mods == state) {
        if (keyPressed(held, key->time, detectableRepeat_)) deliverHotKey(g.id);
        // A repeat is swallowed as well, so Qt never handles a grabbed press as ordinary input.
        return true;
      }
    }
    return false;
  }

 private:
  struct Grab {
    quint32 id;
    quint8 keycode;
    quint16 mods;
  };

  quint16 toX(quint32 mods) const {
    quint16 x = 0;
    // With the default bits, command plus shift gives 0x40 | 0x01 = 0x41.
    if (mods & hotKeyCommand) x |= mods_.super;
    if (mods & hotKeyOption) x |= mods_.alt;
    if (mods & hotKeyShift) x |= XCB_MOD_MASK_SHIFT;
    if (mods & hotKeyControl) x |= XCB_MOD_MASK_CONTROL;
    return x;
  }

  QList<quint16> lockVariants() const {
    // Grabbing and ungrabbing both walk this list; if they differed, some grabs would outlive
    // their key.
    return {0, XCB_MOD_MASK_LOCK, mods_.numLock, quint16(XCB_MOD_MASK_LOCK | mods_.numLock)};
  }

  void ungrab(quint8 keycode, quint16 xmods) {
    for (quint16 locks : lockVariants()) xcb_ungrab_key(c_, keycode, root_, xmods | locks);
    xcb_flush(c_);
  }

  xcb_connection_t* c_;
  xcb_window_t root_;
  XModifiers mods_;
  bool detectableRepeat_;
  QList<Grab> grabs_;
  // Indexed by the event's 8-bit keycode, so 256 entries cover every value.
  std::array<KeyHeld, 256> held_{};
};

}  // namespace

std::unique_ptr<GlobalHotKeys> makeX11HotKeys() {
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!gui) return nullptr;
  auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return nullptr;
  // How this connection gets a held key's repeats, as the toolkit left it.
  Bool detectable = False;
  if (Display* display = x11->display()) {
    Bool supported = False;
    // Without detectable repeat the server sends a release before each repeated press, so the
    // filter has to know which form to expect.
    detectable = XkbGetDetectableAutoRepeat(display, &supported) && supported;
  }
  return std::make_unique<X11HotKeys>(x11->connection(), detectable);
}

}  // namespace nork
