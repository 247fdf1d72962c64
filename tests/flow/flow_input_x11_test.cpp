// The triggers' reader on a private X server: keys and side buttons held with
// xdotool show up by side and kind, and are gone once released, whether the
// reader asks the server or follows its raw events. Xvfb's XTest pointer
// leaves the queried XInput2 button state empty, so the side buttons are
// driven only through the events.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <functional>

#include "flow/flow_input.h"
#include "platform/x11/input_state.h"
#include "xvfb.h"

namespace nork {
namespace {

bool xdotool(const QString& display, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  p.setProcessEnvironment(env);
  p.start("xdotool", args);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Held {
  const char* name;
  QStringList press;  // xdotool arguments that press, and with "up" release
  QStringList release;
  quint64 flags = 0;
  quint64 side = 0;
  bool escape = false;
  bool other = false;
  QList<quint32> buttons{};
};

const QList<Held>& heldTable() {
  using namespace flowMod;
  static const QList<Held> table{
      {"left control and alt",
       {"keydown", "Control_L", "Alt_L"},
       {"keyup", "Control_L", "Alt_L"},
       control | option},
      {"right alt", {"keydown", "Alt_R"}, {"keyup", "Alt_R"}, option, flowSide::rightOption},
      {"right super and shift",
       {"keydown", "Super_R", "Shift_R"},
       {"keyup", "Super_R", "Shift_R"},
       command | shift,
       flowSide::rightCommand},
      {"left super", {"keydown", "Super_L"}, {"keyup", "Super_L"}, command},
      {"right control", {"keydown", "Control_R"}, {"keyup", "Control_R"}, control},
      {"escape is no ordinary key", {"keydown", "Escape"}, {"keyup", "Escape"}, 0, 0, true},
      {"a letter", {"keydown", "a"}, {"keyup", "a"}, 0, 0, false, true},
      {"space", {"keydown", "space"}, {"keyup", "space"}, 0, 0, false, true},
  };
  return table;
}

// Drives every row of the table; `sample` gives the reader's view now.
void walkTable(const QString& display, const std::function<std::optional<X11InputSample>()>& sample) {
  for (const Held& h : heldTable()) {
    SCOPED_TRACE(h.name);
    ASSERT_TRUE(xdotool(display, h.press));
    FlowInputState in;
    const auto matches = [&] {
      if (const auto s = sample()) in = flowInputFrom(*s);
      return in.flags == h.flags && in.side == h.side && in.escape == h.escape && in.other == h.other &&
             in.buttons == h.buttons;
    };
    EXPECT_TRUE(QTest::qWaitFor(matches, 10000)) << std::hex << in.flags << " " << in.side << " " << in.escape
                                                 << " " << in.other << " " << in.buttons.size();

    ASSERT_TRUE(xdotool(display, h.release));
    const auto idle = [&] {
      if (const auto s = sample()) in = flowInputFrom(*s);
      return in.flags == 0 && in.side == 0 && !in.escape && !in.other && in.buttons.isEmpty();
    };
    EXPECT_TRUE(QTest::qWaitFor(idle, 10000));
  }
}

TEST(FlowInputX11, ReadsKeysBySide) {
  test::Xvfb x;
  ASSERT_TRUE(x.start("640x480x24"));
  const QByteArray display = x.display().toLatin1();
  X11InputReader reader(display.constData());
  ASSERT_TRUE(reader.ok());
  walkTable(x.display(), [&] { return reader.read(true); });
}

// The triggers follow the raw events instead of asking the server: every
// change arrives by itself, the side buttons too, which XTest leaves out of
// the queried state.
TEST(FlowInputX11, FollowsKeysAndButtonsThroughEvents) {
  test::Xvfb x;
  ASSERT_TRUE(x.start("640x480x24"));
  const QByteArray display = x.display().toLatin1();
  X11InputReader reader(display.constData());
  ASSERT_TRUE(reader.follow());
  ASSERT_GE(reader.fd(), 0);

  std::optional<X11InputSample> seen;
  int changes = 0;
  const auto drained = [&] {
    reader.drain([&](const X11InputSample& s) {
      seen = s;
      ++changes;
    });
    return seen;
  };
  // Nothing happened yet: nothing to tell.
  drained();
  EXPECT_EQ(changes, 0);

  walkTable(x.display(), drained);

  for (const quint32 button : {8u, 9u}) {
    SCOPED_TRACE(button);
    ASSERT_TRUE(xdotool(x.display(), {"mousedown", QString::number(button)}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return drained() && flowInputFrom(*seen).buttons == QList<quint32>{button}; }, 10000));
    ASSERT_TRUE(xdotool(x.display(), {"mouseup", QString::number(button)}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return drained() && flowInputFrom(*seen).buttons.isEmpty(); }, 10000));
  }
}

TEST(FlowInputX11, NoServerNoReader) {
  X11InputReader reader(":65000");
  EXPECT_FALSE(reader.ok());
  EXPECT_EQ(reader.read(true), std::nullopt);
}

}  // namespace
}  // namespace nork
