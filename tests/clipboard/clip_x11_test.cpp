// The clipboard history on a private X server: other programs copy, the
// history's program records one entry per copy, skips a concealed one, and
// keeps its main thread free while a very large copy comes in.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child_guard.h"
#include "clipboard/clip_records.h"
#include "core/stored_files.h"
#include "machine_pace.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

// `ms` as this machine's pace stretches it just now, at most three times.
qint64 paced(qint64 ms) {
  return std::min(3 * ms, test::stretchedMs(ms));
}

// How long the history waits for the next piece of a copy before it leaves the copy out.
constexpr qint64 pieceWaitMs = 10000;

class ClipX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb.start("1024x768x24")) << "Xvfb did not start";
    home.installGlobals();
    // Its quiet trail says when a copy was left out on purpose.
    watcher.setProcessChannelMode(QProcess::MergedChannels);
    start(watcher, {"watch"}, {{"QT_LOGGING_RULES", "nork.clipboard.debug=true"}});
    ASSERT_FALSE(test::waitForLine(watcher, "ready", 20000).isEmpty())
        << watcher.readAllStandardError().constData();
  }

  void TearDown() override {
    for (auto& c : copiers) test::stopProbe(*c);
    test::stopProbe(watcher);
  }

  void start(QProcess& p, const QStringList& args, const QList<QPair<QString, QString>>& more = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [key, value] : more) env.insert(key, value);
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    test::dieWithTest(p);
    p.start(NORK_CLIP_PROBE, args);
  }

  // Another program takes the clipboard and keeps it; the one before lets go.
  void copy(const QStringList& args, qint64 ms = test::kOtherProgramMs) {
    auto p = std::make_unique<QProcess>();
    start(*p, QStringList{"copy"} + args);
    ASSERT_FALSE(test::lineWithin(*p, "copied", int(ms)).isEmpty()) << p->readAllStandardError().constData();
    copiers.push_back(std::move(p));
  }

  QString nextEntry(int ms = 20000) { return test::waitForLine(watcher, "entry ", ms); }

  test::TempHome home;
  test::Xvfb xvfb;
  QProcess watcher;
  std::vector<std::unique_ptr<QProcess>> copiers;
};

TEST_F(ClipX11, RecordsTextPicturesAndFilesAndSkipsConcealedCopies) {
  copy({"text", "Купити хліб — і молоко"});
  EXPECT_EQ(nextEntry(), "entry text Купити хліб — і молоко");
  copy({"picture", "40", "30"});
  EXPECT_EQ(nextEntry(), "entry shot Скрін 40×30");
  const QString report = home.write("Документи/Звіт — квартал.docx", "звіт");
  copy({"files", report});
  EXPECT_EQ(nextEntry(), "entry doc Звіт — квартал.docx");
  copy({"secret", "пароль-123"});
  EXPECT_FALSE(
      test::waitForLine(watcher, "nork.clipboard: a concealed copy is not recorded", 20000).isEmpty());
  copy({"text", "Після пароля"});
  EXPECT_EQ(nextEntry(), "entry text Після пароля") << "the concealed copy left no entry";

  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto db = decodeClipDB(readBytes(home.file("whisper/clipboard/clip.json")).value_or(""));
        return db && db->items.size() == 4;
      },
      20000));
  const ClipDB db = *decodeClipDB(*readBytes(home.file("whisper/clipboard/clip.json")));
  EXPECT_EQ(db.items[1].files, QStringList{report});
  ASSERT_TRUE(db.items[2].image);
  EXPECT_TRUE(QFile::exists(home.file("whisper/clipboard/img/" + *db.items[2].image)));
  for (const ClipItem& item : db.items) EXPECT_FALSE(item.text.contains("пароль-123"));
}

TEST_F(ClipX11, AVeryLargeCopyDoesNotHoldTheMainThread) {
  QElapsedTimer whole;
  whole.start();
  // Two loaded cores may take minutes to make 50 MB of text and to move it
  // through the selection; the test's own limit (300 s) stays above this one.
  // A copy the history gives up on is said in its trail: no entry comes after that.
  QDeadlineTimer deadline(240000);
  copy({"big", "50"}, int(deadline.remainingTime()));
  // The pulse reports each wait over 200 ms. A read on the main thread would
  // hold it for about the whole read, however long a busy machine makes that.
  int worst = 0;
  QString entry, leftOut;
  while (entry.isEmpty() && leftOut.isEmpty() && !deadline.hasExpired() &&
         watcher.state() == QProcess::Running) {
    while (watcher.canReadLine()) {
      const QString line = QString::fromUtf8(watcher.readLine()).trimmed();
      if (line.startsWith("tick ")) worst = std::max(worst, line.mid(5).toInt());
      if (line.startsWith("entry ")) entry = line;
      if (line.contains("is left out")) leftOut = line;
    }
    watcher.waitForReadyRead(100);
  }
  EXPECT_TRUE(entry.startsWith("entry text xxxx"))
      << "after " << whole.elapsed() << " ms: "
      << (!leftOut.isEmpty()                     ? leftOut.toStdString()
          : watcher.state() != QProcess::Running ? std::string("the history's program ended")
                                                 : std::string("no entry yet"));
  EXPECT_LT(worst, std::max<qint64>(1500, whole.elapsed() / 2))
      << "the main thread waited " << worst << " ms of " << whole.elapsed();
}

// A program that takes long to make its copy (past the few seconds each next
// piece may take) still has it recorded; one that stops halfway is left out,
// and the history's trail says so with the size.
TEST_F(ClipX11, ASlowOwnersCopyIsRecordedAndAStalledOneIsSaidInTheTrail) {
  copy({"slow", "11000", "Звіт із повільної програми — чернетка"});
  EXPECT_EQ(nextEntry(60000), "entry text Звіт із повільної програми — чернетка");

  // Making 32 MB of text takes a free machine a second: the owner's bound
  // and the history's follow the machine, the latter beyond its own wait for
  // the next piece.
  copy({"stall", "0", "32"}, paced(20000));
  EXPECT_EQ(test::lineWithin(watcher, "nork.clipboard: a copy", int(pieceWaitMs + paced(20000))),
            "nork.clipboard: a copy of at least 33554432 bytes is left out: its owner stopped sending after "
            "0 bytes");
  copy({"text", "Після завислої програми"});
  EXPECT_EQ(nextEntry(60000), "entry text Після завислої програми") << "the stalled copy left no entry";
}

// Any program on the desktop names its window's class as it likes. Copied
// from a window whose class climbs out to a desktop entry whose icon is a
// FIFO with a silent writer, the entry keeps no class, its card is painted at
// once without an icon, and nothing in that folder is opened.
TEST_F(ClipX11, AWindowsClassLeadsToNoFileOutsideTheApplicationsFolders) {
  if (QStandardPaths::findExecutable("openbox").isEmpty())
    GTEST_FAIL() << "openbox is not installed (scripts/deps.sh installs it)";
  const QString apps = home.file(".local/share/applications");
  ASSERT_TRUE(QDir().mkpath(apps));
  const QString outside = home.file("Чужа тека");
  ASSERT_TRUE(QDir().mkpath(outside));
  const QByteArray fifo = QFile::encodeName(outside + "/значок.png");
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  const int writer = ::open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  home.write("Чужа тека/evil.desktop", "[Desktop Entry]\nName=Зло\nIcon=" + fifo + "\n");
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  const auto release = qScopeGuard([&] {
    ::close(watch);
    ::close(writer);
  });
  ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(outside).constData(), IN_OPEN | IN_ACCESS), 0);
  const QString climb = QDir(apps).relativeFilePath(outside) + "/evil";

  // A window manager says which window is in front.
  auto wm = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  wm->setProcessEnvironment(env);
  test::dieWithTest(*wm);
  wm->start("openbox", {"--sm-disable"});
  ASSERT_TRUE(wm->waitForStarted());
  copiers.push_back(std::move(wm));
  // A window shown while the window manager still starts may never be given
  // the keyboard: the copy waits for it to be there, however long that takes.
  xcb_connection_t* x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
  const auto disconnect = qScopeGuard([x] { xcb_disconnect(x); });
  ASSERT_FALSE(xcb_connection_has_error(x));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  ASSERT_TRUE(test::pollUntil(
      [&] { return !x11Words(x, root, x11Atom(x, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).isEmpty(); },
      120000))
      << "openbox did not take the screen";

  auto window = std::make_unique<QProcess>();
  start(*window, {"shown-copy", "Текст із чужого вікна"}, {{"RESOURCE_NAME", climb}});
  ASSERT_FALSE(test::waitForLine(*window, "copied", 30000).isEmpty())
      << window->readAllStandardError().constData();
  copiers.push_back(std::move(window));
  EXPECT_EQ(nextEntry(), "entry text Текст із чужого вікна");
  // The probe's lines end with the class kept: none.
  EXPECT_EQ(test::waitForLine(watcher, "painted", 20000), "painted") << "the card was not painted";
  EXPECT_EQ(test::waitForLine(watcher, "icon ", 20000), "icon none");
  char events[4096];
  EXPECT_LT(::read(watch, events, sizeof events), 0) << "a file outside the applications folders was opened";
}

}  // namespace
}  // namespace nork
