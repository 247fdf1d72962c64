#pragma once

// What the focus notices a window gets say beside the server's answer to
// "where is the keyboard": the notices read with the answer may have been
// made after it, and then the answer is already old.

#include <xcb/xproto.h>

#include <QList>

namespace nork {

struct FocusNotice {
  bool in = true;  // FocusIn, else FocusOut
  quint8 mode = XCB_NOTIFY_MODE_NORMAL;
  quint8 detail = XCB_NOTIFY_DETAIL_NONLINEAR;
  quint32 window = 0;
  // The number of the last request the server had carried out when it made
  // the notice.
  quint32 sequence = 0;
};

struct FocusNoticesRead {
  bool had = false;    // the window got the keyboard
  bool stale = false;  // a notice came after the answer to request `asked`
};

inline FocusNoticesRead readFocusNotices(const QList<FocusNotice>& notices, quint32 window, quint32 asked) {
  FocusNoticesRead out;
  for (const FocusNotice& n : notices) {
    if (qint32(n.sequence - asked) >= 0) out.stale = true;
    // A grab of the keyboard coming or going is no focus of the window's.
    const bool real = n.mode == XCB_NOTIFY_MODE_NORMAL || n.mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
    if (n.in && n.window == window && real && n.detail != XCB_NOTIFY_DETAIL_POINTER) out.had = true;
  }
  return out;
}

}  // namespace nork
