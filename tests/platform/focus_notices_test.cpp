// What the focus notices read with the server's answer say: whether the
// window had the keyboard, and whether the answer is already old because a
// notice was made after it (a window manager handing over the keyboard just
// as the panel asked where it was).
#include <gtest/gtest.h>

#include "platform/x11/focus_notices.h"

namespace nork {
namespace {

constexpr quint32 panel = 0x400011, other = 0x200006;
constexpr quint8 normal = XCB_NOTIFY_MODE_NORMAL, grab = XCB_NOTIFY_MODE_GRAB,
                 ungrab = XCB_NOTIFY_MODE_UNGRAB, whileGrabbed = XCB_NOTIFY_MODE_WHILE_GRABBED;
constexpr quint8 nonlinear = XCB_NOTIFY_DETAIL_NONLINEAR, pointer = XCB_NOTIFY_DETAIL_POINTER;

TEST(FocusNotices, TheWindowsFocusAndAnAnswerMadeOldByALaterNotice) {
  // The answer is to request 120, unless a case says otherwise.
  const struct {
    const char* what;
    QList<FocusNotice> notices;
    bool had, stale;
    quint32 asked = 120;
  } cases[] = {
      {"none", {}, false, false},
      {"the window got the keyboard before the answer", {{true, normal, nonlinear, panel, 119}}, true, false},
      {"it got it after the answer: the answer is old", {{true, normal, nonlinear, panel, 120}}, true, true},
      {"it lost it after the answer", {{false, normal, nonlinear, panel, 121}}, false, true},
      {"got while the hot key held the keyboard", {{true, whileGrabbed, nonlinear, panel, 100}}, true, false},
      {"a grab coming and going is no focus",
       {{false, grab, nonlinear, panel, 100}, {true, ungrab, nonlinear, panel, 101}},
       false,
       false},
      {"the pointer's window is no focus", {{true, normal, pointer, panel, 100}}, false, false},
      {"another window's notice", {{true, normal, nonlinear, other, 100}}, false, false},
      {"numbers that wrapped round", {{true, normal, nonlinear, panel, 3}}, true, true, 0xFFFFFFF0u},
  };
  for (const auto& c : cases) {
    const FocusNoticesRead read = readFocusNotices(c.notices, panel, c.asked);
    EXPECT_EQ(read.had, c.had) << c.what;
    EXPECT_EQ(read.stale, c.stale) << c.what;
  }
}

}  // namespace
}  // namespace nork
