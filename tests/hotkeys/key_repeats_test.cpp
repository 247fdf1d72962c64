// Which presses of a hot key run its action, over the X events a real
// keyboard sends: a held key repeats as a release and a press with one time,
// or, with detectable repeat, as presses alone; a release may never arrive.
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "platform/x11/key_repeats.h"

namespace nork {
namespace {

struct KeyEvent {
  bool press;
  quint32 time;
};

// One letter per press: 1 when it runs the action, 0 when it is a repeat.
QString actions(const std::vector<KeyEvent>& events, bool detectable) {
  KeyHeld held;
  QString out;
  for (const KeyEvent& e : events) {
    if (e.press)
      out += keyPressed(held, e.time, detectable) ? u'1' : u'0';
    else
      keyReleased(held, e.time);
  }
  return out;
}

constexpr bool P = true, R = false;
constexpr bool pairs = false, detectable = true;  // how the server sends repeats

TEST(KeyRepeats, EachRealPressRunsTheActionOnce) {
  const struct {
    const char* what;
    bool repeats;
    std::vector<KeyEvent> events;
    QString expected;
  } cases[] = {
      {"a tap", pairs, {{P, 100}, {R, 180}}, "1"},
      {"two taps", pairs, {{P, 100}, {R, 180}, {P, 400}, {R, 480}}, "11"},
      {"a quick second tap", pairs, {{P, 100}, {R, 150}, {P, 151}, {R, 200}}, "11"},
      {"held: repeats as a release and a press at one time",
       pairs,
       {{P, 100}, {R, 600}, {P, 600}, {R, 633}, {P, 633}, {R, 666}, {P, 666}, {R, 900}},
       "1000"},
      {"held: repeats as presses alone",
       detectable,
       {{P, 100}, {P, 600}, {P, 633}, {P, 666}, {R, 900}},
       "1000"},
      {"held for seconds, presses alone",
       detectable,
       {{P, 100}, {P, 600}, {P, 1100}, {P, 1600}, {P, 2100}, {R, 2200}},
       "10000"},
      {"held, then tapped again",
       detectable,
       {{P, 100}, {P, 600}, {P, 633}, {R, 700}, {P, 900}, {R, 950}},
       "1001"},
      {"a release never seen, pressed again much later", detectable, {{P, 100}, {P, 5000}, {R, 5100}}, "11"},
      {"the server's clock wraps while held",
       detectable,
       {{P, 0xffffff00u}, {P, 0x00000010u}, {R, 0x00000100u}},
       "10"},
      // The release went to another client's grab: the next press is new however soon it comes.
      {"a release never seen, pressed again soon", pairs, {{P, 100}, {P, 400}, {R, 480}}, "11"},
      {"a release never seen, tapped three times", pairs, {{P, 100}, {P, 300}, {P, 500}, {R, 580}}, "111"},
      {"a release never seen, then held", pairs, {{P, 100}, {P, 400}, {R, 900}, {P, 900}, {R, 940}}, "110"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(actions(c.events, c.repeats), c.expected);
  }
}

}  // namespace
}  // namespace nork
