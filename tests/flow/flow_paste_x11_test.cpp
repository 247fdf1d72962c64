// Paste and copy of the selection on a private X server under a window
// manager: the text reaches the focused line edit of another program through
// the clipboard and XTest, with Return when asked, even while the user still
// holds a modifier; the clipboard keeps the text afterwards; the selection
// comes back from Ctrl+C, and nothing selected gives "" after the wait; a
// terminal gets Ctrl+Shift+V.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "child_guard.h"
#include "flow/flow_paste.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

constexpr quint8 leftAlt = 56 + 8;  // evdev KEY_LEFTALT

class FlowPasteX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"openbox", "xclip"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_FAIL() << tool << " is not installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(xvfb.start("1024x768x24")) << "Xvfb did not start";
    x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");

    wm.setProcessEnvironment(env);
    wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test::dieWithTest(wm);
    wm.start("openbox", {"--sm-disable"});
    // It announces itself before it manages what is mapped: a window mapped
    // again until it is taken in shows that it does.
    ASSERT_TRUE(waitFor([&] { return !words("_NET_SUPPORTING_WM_CHECK").isEmpty(); }));
    const xcb_window_t trial = xcb_generate_id(x);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, trial, root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    int tries = 0;
    ASSERT_TRUE(waitFor([&] {
      if (words("_NET_CLIENT_LIST").contains(trial)) return true;
      if (tries++ % 25 == 0) {
        xcb_unmap_window(x, trial);
        xcb_map_window(x, trial);
        xcb_flush(x);
      }
      return false;
    })) << "openbox manages no window";
    xcb_destroy_window(x, trial);
    xcb_flush(x);
  }

  void TearDown() override {
    test::stopProbe(probe);
    test::stopProbe(wm);
    if (x) xcb_disconnect(x);
  }

  template <typename Cond>
  bool waitFor(Cond cond, int ms = 10000) {
    return test::pollUntil(cond, ms);
  }

  QList<quint32> words(const char* property) {
    return x11Words(x, root, x11Atom(x, property), XCB_ATOM_ANY, 1024);
  }

  bool held(quint8 keycode) {
    xcb_query_keymap_reply_t* r = xcb_query_keymap_reply(x, xcb_query_keymap(x), nullptr);
    const bool down = r && (r->keys[keycode / 8] >> (keycode % 8)) & 1;
    std::free(r);
    return down;
  }

  void key(quint8 type, quint8 code) {
    xcb_test_fake_input(x, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x);
  }

  void startProbe(const QStringList& args) {
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.setReadChannel(QProcess::StandardOutput);
    test::dieWithTest(probe);
    probe.start(NORK_PASTE_PROBE, args);
    ASSERT_TRUE(probe.waitForStarted(10000));
  }

  QString clipboard() {
    QProcess xclip;
    xclip.setProcessEnvironment(env);
    xclip.start("xclip", {"-o", "-selection", "clipboard"});
    EXPECT_TRUE(xclip.waitForFinished(10000));
    return QString::fromUtf8(xclip.readAllStandardOutput());
  }

  test::TempHome home;
  test::Xvfb xvfb;
  QProcess wm, probe;
  QProcessEnvironment env;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
};

TEST_F(FlowPasteX11, PastesIntoTheFocusedFieldThroughHeldModifiers) {
  const QString text = QStringLiteral("Привіт — «світ», $HOME і 'лапки' 😀");
  for (const bool enter : {true, false}) {
    SCOPED_TRACE(enter ? "with Return" : "without Return");
    // The user's hand is still on Alt from the trigger.
    key(XCB_KEY_PRESS, leftAlt);
    ASSERT_TRUE(held(leftAlt));
    startProbe({"paste", text, enter ? "1" : "0"});
    ASSERT_FALSE(test::waitForLine(probe, "ready", 30000).isEmpty()) << "the edit never had the keyboard";
    EXPECT_EQ(test::waitForLine(probe, "text ", 10000), "text " + text);
    if (enter) {
      EXPECT_EQ(test::waitForLine(probe, "return ", 10000), "return " + text);
    }
    EXPECT_FALSE(held(leftAlt)) << "the held modifier was let go first";
    EXPECT_EQ(clipboard(), text);
    if (!enter) {
      EXPECT_TRUE(test::lineWithin(probe, "return ", 500).isEmpty());
    }
    test::stopProbe(probe);
  }
}

TEST_F(FlowPasteX11, CopiesTheSelectionOrNothingAfterTheWait) {
  const QString selected = QStringLiteral("Виділений текст — «цитата» 2026");
  startProbe({"copy", selected});
  ASSERT_FALSE(test::waitForLine(probe, "ready", 30000).isEmpty());
  const QString got = test::waitForLine(probe, "copied ", 10000);
  ASSERT_FALSE(got.isEmpty());
  EXPECT_EQ(got.section(' ', 2), selected);
  EXPECT_EQ(clipboard(), selected);
  test::stopProbe(probe);

  // Nothing selected: Ctrl+C leaves the clipboard alone.
  startProbe({"copy", ""});
  ASSERT_FALSE(test::waitForLine(probe, "ready", 30000).isEmpty());
  const QString none = test::waitForLine(probe, "copied ", 10000);
  ASSERT_FALSE(none.isEmpty());
  EXPECT_EQ(none.section(' ', 2), "");
  EXPECT_GE(none.section(' ', 1, 1).toInt(), 600);
}

// Ctrl+V in a terminal quotes the next key instead of pasting.
TEST(FlowPasteKeys, TerminalsPasteWithShift) {
  const QList<QPair<QString, bool>> cases{{"Gnome-terminal", true},
                                          {"konsole", true},
                                          {"Xfce4-terminal", true},
                                          {"kitty", true},
                                          {"org.wezfurlong.wezterm", true},
                                          {"TelegramDesktop", false},
                                          {"firefox", false},
                                          {"", false},
                                          {"XTerm", false},
                                          {"Terminal", false}};
  for (const auto& [cls, terminal] : cases) EXPECT_EQ(flowIsTerminal(cls), terminal) << cls.toStdString();
}

}  // namespace
}  // namespace nork
