/*
 * Sets or clears the move function in a window's _MOTIF_WM_HINTS property on Qt's connection. The
 * property's five words are read, the functions word is rewritten as an explicit list, and all
 * five are written back, so the other words keep their values.
 */
#include "platform/x11/motif_hints.h"

#include "platform/x11/atoms.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <cstring>

namespace nork {

namespace {

// The Motif window-manager hints: flags, functions, decorations, input mode, status.
constexpr quint32 hintsFunctions = 1;
constexpr quint32 funcAll = 1;
constexpr quint32 funcResize = 2;
constexpr quint32 funcMove = 4;
constexpr quint32 funcMinimize = 8;
constexpr quint32 funcMaximize = 16;
constexpr quint32 funcClose = 32;
constexpr quint32 everyFunction = funcResize | funcMove | funcMinimize | funcMaximize | funcClose;

}  // namespace

void x11SetMovable(QWindow* window, bool movable) {
  if (!window) return;
  auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* c = x11->connection();
  const xcb_atom_t motif = x11Atom(c, "_MOTIF_WM_HINTS");
  if (!motif) return;
  const auto id = xcb_window_t(window->winId());

  // Zeros stand for a property that is absent or of another size: no flag is set, so every
  // function counts as allowed.
  quint32 hints[5] = {};
  if (xcb_get_property_reply_t* reply =
          xcb_get_property_reply(c, xcb_get_property(c, 0, id, motif, motif, 0, 5), nullptr)) {
    if (reply->format == 32 && xcb_get_property_value_length(reply) == int(sizeof hints))
      std::memcpy(hints, xcb_get_property_value(reply), sizeof hints);
    std::free(reply);
  }
  // Spelled out: without the flag every function is allowed, and "all" lists
  // the ones taken away.
  quint32 functions = everyFunction;
  // With hints[1] at 5, "all" plus move, the result is 62 & ~5 = 58: everything but move.
  if (hints[0] & hintsFunctions)
    functions = (hints[1] & funcAll) ? everyFunction & ~hints[1] : hints[1] & everyFunction;
  functions = movable ? functions | funcMove : functions & ~funcMove;
  // The functions word counts only while its flag is set, so both are written together.
  hints[0] |= hintsFunctions;
  hints[1] = functions;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, 5, hints);
  xcb_flush(c);
}

}  // namespace nork
