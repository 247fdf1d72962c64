// The one reader of files from outside and the lock files: every kind of entry
// that is not a regular file fails at once with its reason (a FIFO without a
// writer or with a silent one, a link to /dev/zero, a folder), a file past its
// cap fails whole, also one that grows past it while it is read, and
// the leftovers of interrupted saves are told from every other name.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_moves.h"
#include "core/globals.h"
#include "core/stored_files.h"
#include "file_fixture.h"
#include "temp_home.h"

namespace nork::test {
namespace {

// Any wait on a FIFO ends the process instead of the run.
class NoHang : public ::testing::Test {
 protected:
  void SetUp() override { ::alarm(60); }
  void TearDown() override { ::alarm(0); }
  TempHome home;
};

// The kinds of entry a hostile folder may hold where a file is expected.
struct Entry {
  const char* name;
  std::function<void(const QString& path)> make;
  QString reason;  // empty: a regular file that reads
};

QList<Entry> entries() {
  return {
      {"a FIFO without a writer",
       [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
       "це не звичайний файл"},
      {"a link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
       "це не звичайний файл"},
      {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "це не звичайний файл"},
      {"nothing", [](const QString&) {}, "файлу немає"},
      {"a file past the cap", [](const QString& p) { put(p, QByteArray(4097, 'x')); }, "файл завеликий"},
      // Its size said nothing of what it holds when it was opened, as with a
      // file still being written: the cap holds for what is read.
      {"a file that grows past the cap while it is read",
       [](const QString& p) { ASSERT_TRUE(QFile::link("/proc/self/maps", p)); }, "файл завеликий"},
      {"a file at the cap", [](const QString& p) { put(p, QByteArray(4096, 'x')); }, {}},
  };
}

TEST_F(NoHang, ReadFileRefusesEveryEntryButARegularFileAtOnce) {
  int n = 0;
  for (const Entry& e : entries()) {
    SCOPED_TRACE(e.name);
    const QString path = home.file(QStringLiteral("нарада — %1.json").arg(++n));
    e.make(path);
    const Result<QByteArray> read = readFile(path, 4096);
    const auto stream = openRegular(path);
    if (e.reason.isEmpty()) {
      ASSERT_TRUE(read) << read.error().toStdString();
      EXPECT_EQ(read->size(), 4096);
      ASSERT_TRUE(stream);
      EXPECT_EQ((*stream)->readAll().size(), 4096);
      continue;
    }
    EXPECT_EQ(read.error(), QFileInfo(path).fileName() + ": не вдалося прочитати — " + e.reason);
    EXPECT_FALSE(readBytes(path, 4096).has_value());
    // A stream opens anything but a regular file just as little; size is no matter there.
    EXPECT_EQ(stream.ok(), e.reason == "файл завеликий");
  }
}

// A FIFO that another program holds open and never writes to: a read would
// wait for it for ever, so every reader refuses it before reading.
TEST_F(NoHang, AFifoHeldOpenByASilentWriterIsRefusedAtOnce) {
  ::alarm(120);
  const QString path = home.file("Нарада — чернетка.json");
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const int dir = ::open(QFile::encodeName(home.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  const struct {
    const char* what;
    std::function<QString()> read;
  } readers[] = {
      {"readFile", [&] { return readFile(path, 4096).error(); }},
      {"readFileAt",
       [&] { return readFileAt(dir, QFile::encodeName("Нарада — чернетка.json"), 4096).error(); }},
      {"openRegular", [&] { return openRegular(path).error(); }},
  };
  for (const auto& r : readers) {
    SCOPED_TRACE(r.what);
    const int writer = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    auto read = std::async(std::launch::async, r.read);
    const bool answered = read.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A reader still waiting ends once the writer writes and leaves.
    if (!answered) EXPECT_EQ(::write(writer, "{}", 2), 2);
    ::close(writer);
    EXPECT_TRUE(answered) << "the read waited for the writer";
    EXPECT_EQ(read.get(), "Нарада — чернетка.json: не вдалося прочитати — це не звичайний файл");
  }
  ::close(dir);
}

TEST_F(NoHang, ReadFileAtFindsANameThatIsNotUtf8AndNeverFollowsALink) {
  const QByteArray folder = QFile::encodeName(home.path());
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  const QByteArray raw = "\xff\xfe-нарада.txt";
  const int fd = ::openat(dir, raw.constData(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "2025-03-14T10:30:00Z", 20), 20);
  ::close(fd);
  ASSERT_EQ(::mkfifo((folder + "/fifo").constData(), 0600), 0);
  ASSERT_EQ(::symlinkat(raw.constData(), dir, "link"), 0);

  const Result<QByteArray> read = readFileAt(dir, raw, 64);
  ASSERT_TRUE(read) << read.error().toStdString();
  EXPECT_EQ(*read, "2025-03-14T10:30:00Z");
  EXPECT_TRUE(readFileAt(dir, "fifo", 64).error().endsWith("це не звичайний файл"));
  EXPECT_FALSE(readFileAt(dir, "link", 64));
  EXPECT_TRUE(readFileAt(dir, raw, 10).error().endsWith("файл завеликий"));
  // The same bytes go as they came.
  EXPECT_TRUE(removeItemAt(dir, raw));
  EXPECT_NE(::faccessat(dir, raw.constData(), F_OK, AT_SYMLINK_NOFOLLOW), 0);
  ::close(dir);
}

TEST_F(NoHang, ALockFileOpensOnlyAsARegularFile) {
  const struct {
    const char* name;
    std::function<void(const QString& path)> make;
    QString reason;
  } cases[] = {
      {"missing: made with 0600", [](const QString&) {}, {}},
      {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
       "це не звичайний файл"},
      {"a link to a file",
       [this](const QString& p) { ASSERT_TRUE(QFile::link(home.write("elsewhere", ""), p)); },
       "це посилання, а не файл"},
      {"a link to /dev/zero", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
       "це посилання, а не файл"},
      {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "це не звичайний файл"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = home.file(QStringLiteral("lists %1.lock").arg(++n));
    c.make(path);
    const Result<int> opened = openLockFile(path);
    if (c.reason.isEmpty()) {
      ASSERT_TRUE(opened) << opened.error().toStdString();
      struct stat st {};
      ASSERT_EQ(::fstat(*opened, &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0600u);
      // Blocking again once open, as a lock wants it.
      EXPECT_EQ(::fcntl(*opened, F_GETFL) & O_NONBLOCK, 0);
      ::close(*opened);
      continue;
    }
    EXPECT_EQ(opened.error(), QFileInfo(path).fileName() + ": не вдалося відкрити — " + c.reason);
    EXPECT_FALSE(openLockFile(path, false));
  }
}

TEST(SaveLeftovers, OnlyTheNamesSavesLeaveAreTakenForThem) {
  const QStringList qtTargets{"defaults.json"};
  const struct {
    QString name;
    bool leftover;
  } cases[] = {
      {".library.json.1x9zq0k7b3.tmp", true},
      {".2025-03-14 10-30 — Нарада.json.3ub0c9kq2m1x.tmp", true},
      {".auth.json.tmp-3fa9c0de", true},
      {"defaults.json.Ab3xQ9", true},
      {"defaults.json.backup", false},  // a word, maybe someone's own copy
      {"library.json", false},
      {".library.json.tmp", false},             // no random part
      {".library.json.ABCDEFGHIJ.tmp", false},  // capitals are not ours
      {"library.json.1x9zq0k7b3.tmp", false},   // not hidden
      {".x.0123456789abcd.tmp", false},         // longer than a 64-bit number in base 36
      {".x.k2j4.tmp", false},                   // shorter than any but one in millions
      {".auth.json.tmp-xyz", false},
      {"defaults.json.Ab3xQ", false},
      {"defaults.json.Ab3xQ99", false},
      {"other.json.Ab3xQ9", false},
      {"звіт.tmp", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(isSaveLeftover(c.name, qtTargets), c.leftover) << c.name.toStdString();
}

TEST(SaveLeftovers, OnlyOldOnesGoAndNoLinkIsFollowed) {
  TempHome home;
  const QDateTime start = QDateTime::currentDateTime();
  const auto stamp = [](const QString& path, const QDateTime& when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  };
  const auto age = [&](const QString& path, int seconds) { stamp(path, start.addSecs(-seconds)); };

  const QString root = home.file("whisper/kalyn");
  const QString old = home.write("whisper/kalyn/.library.json.k2j4m9q1x7.tmp", "{");
  const QString deep = home.write("whisper/kalyn/trash/Нарада/.at.txt.z9y8x7w6v5.tmp", "2025");
  const QString fresh = home.write("whisper/kalyn/.titles.json.q1w2e3r4t5.tmp", "{");
  const QString mine = home.write("whisper/kalyn/library.json", "{}");
  const QString outside = home.write("elsewhere/.library.json.k2j4m9q1x7.tmp", "{");
  age(old, 120);
  age(deep, 120);
  age(outside, 120);
  age(mine, 120);
  // Written after the start: a save of this run, in flight.
  stamp(fresh, start.addMSecs(50));
  ASSERT_TRUE(QFile::link(home.file("elsewhere"), root + "/linked"));
  ASSERT_TRUE(QFile::link(outside, root + "/.linked.json.k2j4m9q1x7.tmp"));

  EXPECT_EQ(removeSaveLeftovers(root, start), 2);
  EXPECT_FALSE(QFile::exists(old));
  EXPECT_FALSE(QFile::exists(deep));
  EXPECT_TRUE(QFile::exists(fresh));
  EXPECT_TRUE(QFile::exists(mine));
  EXPECT_TRUE(QFile::exists(outside)) << "a link leads nowhere it is followed";
  EXPECT_TRUE(QFileInfo(root + "/.linked.json.k2j4m9q1x7.tmp").isSymLink());
}

// The clipboard history lies outside the data root: a save of it killed
// halfway leaves its temporary there, which the next start's sweep takes.
TEST(SaveLeftovers, TheClipboardFolderIsSweptButNotThroughALinkInItsPlace) {
  TempHome home;
  home.installGlobals("kalyn");
  const QDateTime start = QDateTime::currentDateTime();
  const auto age = [&](const QString& path, int seconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(start.addSecs(-seconds), QFileDevice::FileModificationTime));
  };
  ASSERT_EQ(globals().clipDir, home.file("whisper/clipboard"));
  const QString store = home.write("whisper/clipboard/.clip.json.k2j4m9q1x7.tmp", "{");
  const QString picture = home.write("whisper/clipboard/img/.0a1b2c3d4e5f60718293.png.z9y8x7w6v5.tmp", "png");
  // Another copy of the program, on the other workspace, may be saving now.
  const QString recent = home.write("whisper/clipboard/.clip.json.q1w2e3r4t5.tmp", "{");
  const QString mine = home.write("whisper/clipboard/clip.json", "{}");
  const QString someones = home.write("whisper/clipboard/нотатки.tmp", "моє");
  for (const QString& path : {store, picture, mine, someones}) age(path, 180);
  age(recent, 30);

  EXPECT_GE(removeAllSaveLeftovers(start), 2);
  EXPECT_FALSE(QFile::exists(store));
  EXPECT_FALSE(QFile::exists(picture));
  EXPECT_TRUE(QFile::exists(recent));
  EXPECT_TRUE(QFile::exists(mine));
  EXPECT_TRUE(QFile::exists(someones));

  // A link where the folder belongs leads to someone else's files.
  const QString elsewhere = home.write("elsewhere/.clip.json.k2j4m9q1x7.tmp", "{");
  age(elsewhere, 180);
  ASSERT_TRUE(QDir(home.file("whisper/clipboard")).removeRecursively());
  ASSERT_TRUE(QFile::link(home.file("elsewhere"), home.file("whisper/clipboard")));
  removeAllSaveLeftovers(start);
  EXPECT_TRUE(QFile::exists(elsewhere));
}

}  // namespace
}  // namespace nork::test
