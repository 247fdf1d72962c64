// One running copy per data root, with real programs: a second start shows the
// running copy and ends, reaching it over the session bus or, without one, over
// its socket; a start that reaches nobody while the lock is held leaves every
// file alone; a workspace switch waits for the copy that is quitting.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/single_instance.h"
#include "child_guard.h"
#include "core/globals.h"
#include "hub_stub.h"
#include "lock_holder.h"
#include "model/model.h"
#include "platform/x11/atoms.h"
#include "private_bus.h"
#include "recorder/instance_lock.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

// How long a program's start may take: minutes on a loaded machine, a second
// or two on a free one.
constexpr int startMs = 120000;

using test::LockHolder;

const QString busyKey = QStringLiteral("комбінація зайнята:");

// The program itself, in the test's home.
class Nork {
 public:
  explicit Nork(const QProcessEnvironment& env) {
    p.setProcessEnvironment(env);
    test::dieWithTest(p);
    p.start(NORK_APP_PATH, {});
  }
  ~Nork() {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) p.kill();
    p.waitForFinished(3000);
  }
  QProcess p;
};

QProcessEnvironment environment(const QString& busAddress) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  if (busAddress.isEmpty())
    env.remove("DBUS_SESSION_BUS_ADDRESS");
  else
    env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
  return env;
}

// A runtime folder as Qt wants it (the owner's alone): any other makes Qt
// fall back to one of its own in the shared temporary folder.
QString runtimeFolder(const QString& path) {
  QDir().mkpath(path);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

// Every entry under `root` with its size and modification time.
QStringList tree(const QString& root) {
  QStringList out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    out << QStringLiteral("%1 %2 %3")
               .arg(info.filePath())
               .arg(info.isDir() ? -1 : info.size())
               .arg(info.lastModified().toMSecsSinceEpoch());
  }
  out.sort();
  return out;
}

// The main window of a program on a private X server, looked at from outside.
class Screen {
 public:
  bool start() {
    if (!xvfb.start("1600x1000x24")) return false;
    x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(x)) return false;
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    return true;
  }
  ~Screen() {
    if (x) xcb_disconnect(x);
  }
  QString display() const { return xvfb.display(); }

  // The shown top-level window titled `title`, if there is one.
  xcb_window_t shown(const QByteArray& title) {
    xcb_window_t found = XCB_NONE;
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(x, xcb_query_tree(x, root), nullptr);
    if (!t) return found;
    const xcb_window_t* kids = xcb_query_tree_children(t);
    for (int i = 0; i < xcb_query_tree_children_length(t) && !found; ++i) {
      xcb_get_window_attributes_reply_t* a =
          xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, kids[i]), nullptr);
      const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
      if (viewable && name(kids[i]) == title) found = kids[i];
    }
    std::free(t);
    return found;
  }

  // What a window manager sends when the user closes the window.
  void close(xcb_window_t w) {
    xcb_client_message_event_t e = {};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = atom("WM_PROTOCOLS");
    e.data.data32[0] = atom("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(x);
  }

 private:
  xcb_atom_t atom(const char* n) { return x11Atom(x, n); }
  QByteArray name(xcb_window_t w) {
    QByteArray out;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x, xcb_get_property(x, 0, w, atom("_NET_WM_NAME"), XCB_ATOM_ANY, 0, 256), nullptr);
    if (r)
      out = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
    return out;
  }

  test::Xvfb xvfb;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = XCB_NONE;
};

// Two real programs on one data root, with and without a session bus: the
// second shows the first's closed window and ends with status 0, having grabbed
// no key and asked the hub nothing.
TEST(SingleInstance, ASecondStartShowsTheRunningCopyAndEnds) {
  for (const bool withBus : {true, false}) {
    SCOPED_TRACE(withBus ? "session bus" : "socket");
    test::TempHome home;
    home.installGlobals();  // the data root the programs compute for themselves
    Screen screen;
    ASSERT_TRUE(screen.start());
    test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    test::HubStub firstHub, secondHub;
    home.write("whisper/kalyn/nork.secret", "s3cret");  // without it nothing goes to a hub

    auto env = environment(withBus ? bus.address() : QString());
    env.insert("DISPLAY", screen.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("NORK_HUB", firstHub.apiBase());
    Nork first(env);

    // Up: its window shown, its hub ping sent, its door open. A start on two
    // loaded cores takes longer than 20 s.
    xcb_window_t window = XCB_NONE;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = screen.shown("Nork")) != XCB_NONE; }, startMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !firstHub.requests().isEmpty(); }, startMs));
    QDBusConnection watcher = bus.connect("watcher");
    if (withBus)
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return watcher.interface()->isServiceRegistered(instanceBusName()).value(); }, 10000));
    else
      ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(instanceSocketPath()); }, 10000));

    screen.close(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.shown("Nork") == XCB_NONE; }, 10000));

    env.insert("NORK_HUB", secondHub.apiBase());
    if (withBus) {
      // Only the bus leads to the first copy: its socket is in another runtime folder.
      env.insert("XDG_RUNTIME_DIR", runtimeFolder(home.file("other-run")));
    }
    Nork second(env);
    ASSERT_TRUE(second.p.waitForFinished(startMs));
    const QString out = QString::fromUtf8(second.p.readAllStandardOutput());
    const QString err = QString::fromUtf8(second.p.readAllStandardError());
    EXPECT_EQ(second.p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.p.exitCode(), 0) << err.toStdString();
    EXPECT_FALSE(out.contains(busyKey)) << out.toStdString();

    EXPECT_TRUE(QTest::qWaitFor([&] { return screen.shown("Nork") != XCB_NONE; }, 30000));
    EXPECT_TRUE(secondHub.requests().isEmpty());
    EXPECT_EQ(first.p.state(), QProcess::Running);
    EXPECT_FALSE(QString::fromUtf8(first.p.readAllStandardOutput()).contains(busyKey));
  }
}

// A start from another runtime folder and without a bus (su, ssh, cron) finds
// the data root's lock held while a recording's chunks lie in the audio folder:
// it says so, fails, and leaves every file as it was.
TEST(SingleInstance, AStartThatReachesNobodyLeavesTheRecordingAlone) {
  test::TempHome home;
  home.installGlobals();
  test::HubStub hub;
  home.write("whisper/kalyn/nork.secret", "s3cret");
  auto firstEnv = environment({});
  firstEnv.insert("NORK_HUB", hub.apiBase());
  Nork first(firstEnv);
  // Up, its own launch over: the hub ping comes after the recovery.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !hub.requests().isEmpty(); }, startMs));
  ASSERT_TRUE(QFileInfo::exists(instanceSocketPath()));
  ASSERT_TRUE(lockHeldAt(instanceLockPath()));

  // What the running recording has written so far.
  const QString tmp = globals().audioDir + "/tmp/";
  QDir().mkpath(tmp);
  for (int n : {1, 2, 3}) {
    QFile chunk(tmp + QString::asprintf("20260306 090000-Nork.p%03d.aac", n));
    ASSERT_TRUE(chunk.open(QIODevice::WriteOnly));
    chunk.write("chunk");
  }
  const QStringList before = tree(globals().dataRoot);

  auto env = environment({});
  env.insert("XDG_RUNTIME_DIR", runtimeFolder(home.file("other-run")));
  Nork second(env);
  ASSERT_TRUE(second.p.waitForFinished(20000));
  EXPECT_EQ(second.p.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(second.p.exitCode(), 0);
  const QString err = QString::fromUtf8(second.p.readAllStandardError());
  EXPECT_TRUE(err.contains("Nork уже працює з даними в «" + globals().dataRoot + "»")) << err.toStdString();
  EXPECT_FALSE(QString::fromUtf8(second.p.readAllStandardOutput()).contains(busyKey));

  EXPECT_EQ(tree(globals().dataRoot).join('\n').toStdString(), before.join('\n').toStdString());
  EXPECT_EQ(first.p.state(), QProcess::Running);
}

// A data folder the user may not write to: the start says so, on standard
// error and in a window, instead of claiming that another copy runs, and ends
// when the window is closed, or at once on SIGTERM while the window is up.
// Run as root the program loses the right to write past permissions, so the
// folder is read-only for it as for a user.
TEST(SingleInstance, AReadOnlyDataFolderIsSaidAsSuch) {
  test::TempHome home;
  home.installGlobals();
  // Taken once: what the process's events do meanwhile cannot move it.
  const QString dataRoot = globals().dataRoot;
  const QString lock = instanceLockPath();
  QDir().mkpath(dataRoot);
  const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                        QFile::ReadOther | QFile::ExeOther;
  ASSERT_TRUE(QFile::setPermissions(dataRoot, readOnly));
  Screen screen;
  ASSERT_TRUE(screen.start());
  for (const bool byTerm : {false, true}) {
    SCOPED_TRACE(byTerm ? "SIGTERM" : "closed");
    auto env = environment({});
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", screen.display());
    // With no address at all a program on X has D-Bus launch a bus of its own,
    // which outlives the test and writes into its home; one that leads nowhere
    // starts nothing.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nork-tests-have-no-session-bus");
    QProcess p;
    p.setProcessEnvironment(env);
    test::dieWithTest(p, [] {
      for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
    });
    p.start(NORK_APP_PATH, {});
    const QString said = readOnlyDataText(dataRoot);
    QString err;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          err += QString::fromUtf8(p.readAllStandardError());
          return err.contains(said);
        },
        30000))
        << err.toStdString();
    EXPECT_FALSE(err.contains("уже працює")) << err.toStdString();
    xcb_window_t box = XCB_NONE;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (box = screen.shown("Nork")) != XCB_NONE; }, 20000));
    if (byTerm)
      p.terminate();
    else
      screen.close(box);
    EXPECT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), byTerm ? 0 : 1);
    EXPECT_FALSE(QFileInfo::exists(lock));
  }
  QFile::setPermissions(dataRoot, readOnly | QFile::WriteOwner);
}

// The switch's new copy waits for the quitting one, however slow, then starts
// in full in the new workspace: one copy runs in the end.
TEST(SingleInstance, AWorkspaceSwitchWaitsForTheQuittingCopy) {
  test::TempHome home;
  test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", QByteArray());
  home.installGlobals("kalyn");
  const QString oldLock = instanceLockPath();
  LockHolder quitting(oldLock);  // this copy, slow to go
  ASSERT_TRUE(quitting.held());
  const QString newLock = home.file("whisper/vokalyte/nork.lock");

  const QString pidFile = home.file("relaunched.pid");
  const QString wrapper =
      home.write("bin/nork", "#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec '" NORK_APP_PATH "'\n");
  QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  Model m;
  int quits = 0;
  m.quitApp = [&] { ++quits; };
  m.relaunchTarget = wrapper;
  m.switchTo("stev");
  ASSERT_EQ(quits, 1);

  qint64 pid = 0;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QFile f(pidFile);
        return f.open(QIODevice::ReadOnly) && (pid = f.readAll().trimmed().toLongLong()) > 0;
      },
      10000));
  // Waiting: it has the quitting copy's lock open and has not taken its own.
  const auto waitsOn = [&](const QString& lock) {
    QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid), QDir::Files | QDir::System);
    while (fds.hasNext())
      if (QFileInfo(fds.next()).symLinkTarget() == lock) return true;
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return waitsOn(oldLock); }, 10000));
  EXPECT_FALSE(lockHeldAt(newLock));

  quitting.quit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return lockHeldAt(newLock); }, 15000));
  EXPECT_FALSE(lockHeldAt(oldLock));
  EXPECT_EQ(::kill(pid_t(pid), 0), 0);

  ::kill(pid_t(pid), SIGTERM);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !lockHeldAt(newLock); }, 10000));
}

}  // namespace
}  // namespace nork
