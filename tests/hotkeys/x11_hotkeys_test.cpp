// The real service on a private X server: keys pressed through XTest reach the
// dispatcher in the probe program, whatever the lock keys and the layout, and a
// combination another client grabbed first is reported while the rest work.
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "child_guard.h"
#include "core/globals.h"
#include "program_run.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

// X keycodes of a PC keyboard.
constexpr quint8 altKey = 64, superKey = 133, capsKey = 66, numLockKey = 77;
constexpr quint8 key1 = 10, key2 = 11, key3 = 12, key4 = 13, key5 = 14, key6 = 15, key7 = 16;
constexpr quint8 periodKey = 60, slashKey = 61;
constexpr quint8 shiftKey = 50, controlKey = 37, keyV = 55, graveKey = 49;

// A program whose standard output is read line by line.
class Child {
 public:
  void start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test::dieWithTest(process_);
    process_.start(program, args);
  }
  ~Child() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }
  // Reads until a line equal to `line` arrives; false on timeout or exit.
  bool waitForLine(const QString& line, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    for (;;) {
      if (lines_.mid(seen_).contains(line)) {
        seen_ = lines_.lastIndexOf(line) + 1;
        return true;
      }
      if (deadline.hasExpired() || process_.state() == QProcess::NotRunning) return false;
      process_.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(100, deadline.remainingTime()))));
      read();
    }
  }
  QStringList lines() {
    read();
    return lines_;
  }
  void write(const QString& line) {
    process_.write((line + '\n').toUtf8());
    process_.waitForBytesWritten(3000);
  }

 private:
  void read() {
    partial_ += QString::fromUtf8(process_.readAllStandardOutput());
    qsizetype nl;
    while ((nl = partial_.indexOf('\n')) >= 0) {
      lines_ << partial_.left(nl);
      partial_.remove(0, nl + 1);
    }
  }
  QProcess process_;
  QString partial_;
  QStringList lines_;
  qsizetype seen_ = 0;
};

class X11HotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb.start("640x480x24")) << "Xvfb did not start";
    display = xvfb.display();
    x = xcb_connect(display.toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  }

  void TearDown() override {
    probe.reset();
    if (x) xcb_disconnect(x);
  }

  QProcessEnvironment env() const {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DISPLAY", display);
    e.insert("QT_QPA_PLATFORM", "xcb");
    return e;
  }

  void startProbe(const QStringList& args = {}) {
    probe = std::make_unique<Child>();
    probe->start(NORK_HOTKEYS_PROBE, args, env());
    ASSERT_TRUE(probe->waitForLine("ready")) << probe->lines().join('\n').toStdString();
  }

  // Holds the keys down in order and lets them go in reverse, as a user would.
  void press(const QList<quint8>& keys, int holdMs = 0) {
    for (quint8 k : keys) xcb_test_fake_input(x, XCB_KEY_PRESS, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    if (holdMs > 0) {
      xcb_flush(x);
      QThread::msleep(holdMs);
    }
    for (qsizetype i = keys.size() - 1; i >= 0; --i)
      xcb_test_fake_input(x, XCB_KEY_RELEASE, keys[i], XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));  // round trip
  }
  void pressAltSuper(quint8 key) { press({altKey, superKey, key}); }

  QStringList logIds() const {
    QFile f(home.file(".local/state/nork/nork-shot.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList ids;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
      ids << line.section(' ', 1);
    return ids;
  }

  test::TempHome home;
  nork::test::Xvfb xvfb;
  QString display;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = XCB_NONE;
  std::unique_ptr<Child> probe;
};

TEST_F(X11HotKeys, PressesReachTheDispatcherWhateverLocksAndLayout) {
  home.installGlobals();
  startProbe();
  pressAltSuper(periodKey);
  ASSERT_TRUE(probe->waitForLine("toggle"));
  pressAltSuper(slashKey);
  ASSERT_TRUE(probe->waitForLine("toggle"));
  // Held down past the keyboard's repeat delay, a key still acts once.
  press({altKey, superKey, key2}, 1500);
  ASSERT_TRUE(probe->waitForLine("mark important"));
  pressAltSuper(key4);
  ASSERT_TRUE(probe->waitForLine("section"));
  pressAltSuper(key6);
  ASSERT_TRUE(probe->waitForLine("speaker Олена"));
  pressAltSuper(key7);    // a third participant is missing: nothing
  press({altKey, key1});  // without Super: not ours
  press({superKey, key1});

  // Caps Lock, then Num Lock as well, do not change what the keys do.
  press({capsKey});
  pressAltSuper(key1);
  ASSERT_TRUE(probe->waitForLine("mark task"));
  press({numLockKey});
  pressAltSuper(key3);
  ASSERT_TRUE(probe->waitForLine("mark question"));
  press({capsKey});
  press({numLockKey});

  // Under the Ukrainian layout the same positions hold.
  QProcess setxkbmap;
  setxkbmap.start("setxkbmap", {"-display", display, "-layout", "ua"});
  ASSERT_TRUE(setxkbmap.waitForFinished(10000));
  ASSERT_EQ(setxkbmap.exitCode(), 0);
  pressAltSuper(periodKey);  // "ю" on this layout
  pressAltSuper(key5);
  ASSERT_TRUE(probe->waitForLine("speaker Мирдан"));

  const QStringList lines = probe->lines();
  const QStringList after = lines.mid(lines.indexOf("ready") + 1);
  QStringList actions;
  for (const QString& l : after)
    if (!l.startsWith("participants ")) actions << l;
  EXPECT_EQ(actions.join(" | ").toStdString(),
            "toggle | toggle | mark important | section | speaker Олена | mark task | mark question | "
            "toggle | speaker Мирдан");
  const QString asked = "participants " + globals().folder + "/probe.txt";
  EXPECT_EQ(after.filter(QRegularExpression("^participants ")).join(" | ").toStdString(),
            QStringList({asked, asked, asked}).join(" | ").toStdString());
  EXPECT_EQ(logIds(),
            (QStringList{"hotkey id 1", "hotkey id 2", "hotkey id 4", "hotkey id 6", "hotkey id 8",
                         "hotkey id 9", "hotkey id 3", "hotkey id 5", "hotkey id 1", "hotkey id 7"}));
}

TEST_F(X11HotKeys, ATakenCombinationIsReportedAndTheOthersStillWork) {
  // Another client holds Alt+Super+4 first.
  const quint16 altSuper = XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
  xcb_generic_error_t* error = xcb_request_check(
      x, xcb_grab_key_checked(x, 0, root, altSuper, key4, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  ASSERT_EQ(error, nullptr);

  startProbe();
  const QStringList lines = probe->lines();
  EXPECT_EQ(lines.mid(0, lines.indexOf("ready")).join(" | ").toStdString(), "комбінація зайнята: 21 10");

  pressAltSuper(key4);
  // The press goes to the client that holds it.
  bool holderGotIt = false;
  QDeadlineTimer deadline(5000);
  while (!holderGotIt && !deadline.hasExpired()) {
    while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
      holderGotIt |= (e->response_type & 0x7f) == XCB_KEY_PRESS &&
                     reinterpret_cast<xcb_key_press_event_t*>(e)->detail == key4;
      std::free(e);
    }
    if (!holderGotIt) QThread::msleep(10);
  }
  EXPECT_TRUE(holderGotIt);

  pressAltSuper(key2);
  ASSERT_TRUE(probe->waitForLine("mark important"));
  const QStringList all = probe->lines();
  EXPECT_EQ(all.mid(all.indexOf("ready") + 1).join(" | ").toStdString(), "mark important");
}

// A grab another client holds, by X modifier bits and keycode: true when the
// server let it have the combination, which this program then no longer holds.
bool grabbedByOther(xcb_connection_t* x, xcb_window_t root, quint16 mods, quint8 key) {
  xcb_generic_error_t* error = xcb_request_check(
      x, xcb_grab_key_checked(x, 0, root, mods, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  const bool got = error == nullptr;
  std::free(error);
  if (got) std::free(xcb_request_check(x, xcb_ungrab_key_checked(x, key, root, mods)));
  return got;
}

// The three changeable keys on the real server: presses reach their actions,
// a key another client holds is told about, and a slot registered twice holds
// one grab that one withdrawal lets go.
TEST_F(X11HotKeys, TheChangeableKeysAreGrabbedOnceAndATakenOneIsTold) {
  const quint16 shiftSuper = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
  xcb_generic_error_t* error = xcb_request_check(
      x, xcb_grab_key_checked(x, 0, root, shiftSuper, key2, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  ASSERT_EQ(error, nullptr);

  startProbe({"--slots"});
  const QStringList start = probe->lines();
  EXPECT_EQ(
      start.mid(0, start.indexOf("ready")).join(" | ").toStdString(),
      "status shotclip 0 | toast Shift+Super+2 зайнята іншою програмою — «Скрін» не запустити клавішею. "
      "Змініть у Налаштуваннях 6 | status shot 10 | status clip 0");

  press({shiftKey, superKey, keyV});
  ASSERT_TRUE(probe->waitForLine("clip"));
  press({controlKey, graveKey});
  ASSERT_TRUE(probe->waitForLine("shot quick"));

  probe->write("register clip");
  ASSERT_TRUE(probe->waitForLine("status clip 0"));
  EXPECT_FALSE(grabbedByOther(x, root, shiftSuper, keyV));
  probe->write("unregister clip");
  ASSERT_TRUE(probe->waitForLine("unregistered clip"));
  EXPECT_TRUE(grabbedByOther(x, root, shiftSuper, keyV)) << "no second grab left behind";
  EXPECT_EQ(logIds(), (QStringList{"hotkey id 100", "hotkey id 201"}));
}

// The program itself, once ready, acts on a key pressed on its display.
TEST_F(X11HotKeys, TheProgramsInstalledKeysActOnAPress) {
  QProcessEnvironment xcb;
  xcb.insert("DISPLAY", display);
  xcb.insert("QT_QPA_PLATFORM", "xcb");
  test::ProgramRun program(xcb);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.waitForStage("ready")) << program.stages().join(' ').toStdString();
  pressAltSuper(key4);  // the next section: nothing to do without a recording
  EXPECT_TRUE(QTest::qWaitFor([this] { return logIds().contains("hotkey id 6"); }, 30000))
      << logIds().join(", ").toStdString();
  program.process.terminate();
  ASSERT_TRUE(program.waitForEnd());
  EXPECT_EQ(program.process.exitCode(), 0);
}

}  // namespace
}  // namespace nork
