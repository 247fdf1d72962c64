// Pasting an entry back on a private X server under a real window manager:
// another program's line edit receives the text through the whole chain
// (clipboard, activation, synthetic Ctrl+V), also under a Cyrillic layout,
// and a target that never comes back to the front is given up and logged.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>

#include "child_guard.h"
#include "core/stored_files.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

const QString entryText = QStringLiteral("Купити хліб — і молоко, 2 шт.");

class ClipPasteX11 : public ::testing::Test {
 protected:
  virtual QString layout() const { return QStringLiteral("us"); }

  void SetUp() override {
    for (const char* tool : {"openbox", "xmessage", "setxkbmap", "xclip"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_FAIL() << tool << " is not installed (scripts/deps.sh installs it)";
    home.installGlobals();
    ASSERT_TRUE(xvfb.start("1024x768x24")) << "Xvfb did not start";
    x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");

    ASSERT_EQ(QProcess::execute("setxkbmap", {"-display", xvfb.display(), "-layout", layout()}), 0);
    start(wm, "openbox", {"--sm-disable"});
    ASSERT_TRUE(waitFor([&] { return !words(root, "_NET_SUPPORTING_WM_CHECK").isEmpty(); }))
        << "openbox did not take the screen";
  }

  void TearDown() override {
    for (QProcess* p : {&paster, &other, &target, &wm}) test::stopProbe(*p);
    if (x) xcb_disconnect(x);
  }

  void start(QProcess& p, const QString& program, const QStringList& args) {
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test::dieWithTest(p);
    p.start(program, args);
  }

  template <typename Cond>
  bool waitFor(Cond cond, int ms = 20000) {
    return test::pollUntil(cond, ms);
  }

  QList<quint32> words(xcb_window_t w, const char* property) {
    return x11Words(x, w, x11Atom(x, property), XCB_ATOM_ANY, 1024);
  }

  quint32 active() {
    const QList<quint32> w = words(root, "_NET_ACTIVE_WINDOW");
    return w.isEmpty() ? 0 : w.first();
  }

  // The line edit of another program has the keyboard; the history's program
  // then remembers it as the window to paste into, and another window takes
  // the front before the entry is used.
  quint32 targetThenOther(const QString& windowClass = {}) {
    start(target, NORK_CLIP_PROBE, {"target", windowClass});
    if (test::waitForLine(target, "ready", 20000).isEmpty()) return 0;
    start(paster, NORK_CLIP_PROBE, {"paste", entryText});
    const QString line = test::waitForLine(paster, "target ", 20000);
    const quint32 window = line.section(' ', 1).toUInt();
    if (window != active()) return 0;
    start(other, "xmessage", {"-geometry", "500x300+200+200", "Інше вікно — попереду"});
    // Asked for as a pager does, should the window manager not give it the
    // focus by itself.
    quint32 xmessage = 0;
    if (!waitFor([&] {
          for (quint32 w : words(root, "_NET_CLIENT_LIST"))
            if (w != window) xmessage = w;
          return xmessage != 0;
        }))
      return 0;
    if (!waitFor([&] {
          if (active() == xmessage) return true;
          activate(xmessage);
          QThread::msleep(100);
          return active() == xmessage;
        }))
      return 0;
    return window;
  }

  void activate(xcb_window_t w) {
    xcb_client_message_event_t e = {};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = x11Atom(x, "_NET_ACTIVE_WINDOW");
    e.data.data32[0] = 2;
    xcb_send_event(x, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(x);
  }

  QString pasteLog() {
    return QString::fromUtf8(readBytes(home.file("whisper/clipboard/paste.log")).value_or(""));
  }

  test::TempHome home;
  test::Xvfb xvfb;
  QProcess wm, target, paster, other;
  QProcessEnvironment env;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
};

struct KeyboardLayout {
  const char* name;
  QString vTypes;  // what the key at V's place types without Ctrl
};

class ClipPasteLayouts : public ClipPasteX11, public ::testing::WithParamInterface<KeyboardLayout> {
 protected:
  QString layout() const override { return QString::fromLatin1(GetParam().name); }
};

TEST_P(ClipPasteLayouts, TheEntryLandsInTheWindowTheUserCameFrom) {
  const quint32 window = targetThenOther();
  ASSERT_NE(window, 0u) << "the target did not take the keyboard, or nothing else came in front";

  paster.write("use\n");
  ASSERT_TRUE(paster.waitForBytesWritten(5000));
  ASSERT_FALSE(test::waitForLine(paster, "shown", 20000).isEmpty()) << "the panel never had the keyboard";
  EXPECT_EQ(test::waitForLine(target, "text ", 20000), "text " + entryText);
  EXPECT_EQ(active(), window);
  // The layout is in force: the same key alone types its own letter.
  for (quint8 type : {XCB_KEY_PRESS, XCB_KEY_RELEASE})
    xcb_test_fake_input(x, type, 47 + 8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(x);
  EXPECT_EQ(test::waitForLine(target, "text ", 20000), "text " + entryText + GetParam().vTypes);
  ASSERT_TRUE(waitFor([&] { return pasteLog().contains("вставка: доступність=true"); }))
      << pasteLog().toStdString();
  // The target and the window in front at the paste are the same program.
  const QString line = pasteLog().trimmed();
  const QString to = line.section(" ціль=", 1).section(' ', 0, 0);
  const QString front = line.section(" попереду=", 1).section(' ', 0, 0);
  EXPECT_NE(to, "-") << line.toStdString();
  EXPECT_EQ(to, front) << line.toStdString();
}

// The toast names the key that pastes in the program that was left: a
// terminal's is not Ctrl+V.
TEST_F(ClipPasteX11, ATargetClosedMeanwhileIsGivenUpAndTheEntryStaysOnTheClipboard) {
  const struct {
    QString windowClass;
    QString toast;
  } cases[] = {{{}, "toast Скопійовано — вставте вручну Ctrl+V"},
               {"konsole", "toast Скопійовано — вставте вручну Ctrl+Shift+V"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windowClass.toStdString());
    ASSERT_NE(targetThenOther(c.windowClass), 0u);
    test::stopProbe(target);

    paster.write("use\n");
    ASSERT_TRUE(paster.waitForBytesWritten(5000));
    EXPECT_EQ(test::waitForLine(paster, "toast ", 20000), c.toast);
    ASSERT_TRUE(waitFor([&] { return !pasteLog().isEmpty(); }));
    EXPECT_TRUE(pasteLog().endsWith(" вставка скасована: ціль не попереду, спроб=16\n"))
        << pasteLog().toStdString();

    QProcess read;
    start(read, "xclip", {"-o", "-selection", "clipboard"});
    ASSERT_TRUE(read.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()), entryText);
    for (QProcess* p : {&paster, &other}) test::stopProbe(*p);
    QFile::remove(home.file("whisper/clipboard/paste.log"));
  }
}

// A terminal gets its own paste key, and one that pastes on no key keeps the
// entry on the clipboard for the user; the log says which key went out.
TEST_F(ClipPasteX11, ATerminalGetsItsPasteKeyAndOneWithoutAnyIsLeftToTheUser) {
  const quint32 window = targetThenOther(QStringLiteral("konsole"));
  ASSERT_NE(window, 0u);
  paster.write("use\n");
  ASSERT_TRUE(paster.waitForBytesWritten(5000));
  EXPECT_EQ(test::waitForLine(target, "text ", 20000), "text " + entryText) << "not \"^V\"";
  ASSERT_TRUE(waitFor([&] { return pasteLog().contains("вставка: доступність=true"); }));
  EXPECT_TRUE(pasteLog().trimmed().endsWith(" клавіша=Ctrl+Shift+V")) << pasteLog().toStdString();
  for (QProcess* p : {&paster, &other, &target}) test::stopProbe(*p);
  QFile::remove(home.file("whisper/clipboard/paste.log"));

  ASSERT_NE(targetThenOther(QStringLiteral("XTerm")), 0u);
  paster.write("use\n");
  ASSERT_TRUE(paster.waitForBytesWritten(5000));
  // Not a key it does not paste with.
  EXPECT_EQ(test::waitForLine(paster, "toast ", 20000), "toast Скопійовано — вставте вручну");
  ASSERT_TRUE(waitFor([&] { return !pasteLog().isEmpty(); }));
  EXPECT_TRUE(pasteLog().endsWith(" вставка скасована: у цій програмі немає клавіші вставки, ціль=XTerm\n"))
      << pasteLog().toStdString();
  EXPECT_TRUE(test::lineWithin(target, "text ", 1000).isEmpty()) << "nothing typed into it";
  QProcess read;
  start(read, "xclip", {"-o", "-selection", "clipboard"});
  ASSERT_TRUE(read.waitForFinished(20000));
  EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()), entryText);
}

// The paste presses the key at V's place, which types "м" under a Ukrainian layout.
INSTANTIATE_TEST_SUITE_P(Layouts, ClipPasteLayouts,
                         ::testing::Values(KeyboardLayout{"us", "v"}, KeyboardLayout{"ua,us", "м"}),
                         [](const auto& info) {
                           return std::string(info.param.vTypes == "v" ? "English" : "Ukrainian");
                         });

}  // namespace
}  // namespace nork
