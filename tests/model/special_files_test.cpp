// The transcript folder holding a FIFO, a link to /dev/zero and names that are
// not UTF-8: listing, reload and search finish and read only real transcripts,
// and no such name ever becomes a quarantine box. Every other file the program
// opens meets a FIFO and a link to /dev/zero in its place and goes on at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoro/QCoroTask>
#include <functional>

#include "bounded_wait.h"
#include "core/defaults.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/pending_audio.h"
#include "library/quarantine.h"
#include "library/transcripts.h"
#include "meeting/player.h"
#include "model/model.h"
#include "net/auth_store.h"
#include "net/hub_auth.h"
#include "portable/list_files.h"
#include "portable/portable.h"
#include "portable/portable_paths.h"
#include "portable/upload.h"
#include "recorder/audio_finish.h"
#include "recorder/instance_lock.h"
#include "temp_home.h"
#include "ui/meeting/viewer.h"

namespace {

using nork::globals;

class SpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    folder = globals().folder;
    QDir().mkpath(folder);
    real = home.write(QDir(home.path()).relativeFilePath(folder + "/2025-03-14 10-30 — Нарада.txt"),
                      "[00:00:01] Оля: бюджет на рік\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/x.txt").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", folder + "/zero.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/x · оформлено.md").constData(), 0600), 0);
    for (const QByteArray& raw : rawNames) {
      // Raw bytes: a QString name would turn them into U+FFFD.
      const int fd = ::open((QFile::encodeName(folder) + "/" + raw).constData(), O_WRONLY | O_CREAT, 0600);
      ASSERT_GE(fd, 0);
      const QByteArray text = "[00:00:02] Петро: бюджет\n";
      ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), text.size());
      ::close(fd);
    }
    // Any hang ends the process instead of the run.
    ::alarm(60);
  }
  void TearDown() override {
    ::alarm(0);
    // Qt cannot name these to remove them with the home: by their bytes.
    for (const QByteArray& raw : rawNames) ::unlink((QFile::encodeName(folder) + "/" + raw).constData());
  }

  const QList<QByteArray> rawNames{QByteArray("\xff\xfe.txt"), QByteArray("\xfe\xff.txt")};

  nork::test::TempHome home;
  QString folder;
  QString real;
};

TEST_F(SpecialFiles, ListingReloadAndSearchFinishAndSkipNamesThatAreNotUtf8) {
  const QStringList listed = nork::transcripts();
  for (const QString& t : listed) EXPECT_FALSE(t.contains(QChar::ReplacementCharacter)) << t.toStdString();
  EXPECT_TRUE(listed.contains(real));
  EXPECT_EQ(listed.size(), 3) << listed.join(" | ").toStdString();  // the real one, the FIFO, the link

  nork::Model m;
  m.reload();
  EXPECT_TRUE(m.items().contains(real));
  const QList<nork::Hit> hits = m.search("бюджет");
  QStringList meetings;
  for (const nork::Hit& h : hits) meetings << h.t;
  meetings.removeDuplicates();
  EXPECT_EQ(meetings, QStringList{real});

  // Special files read as nothing, at once.
  EXPECT_FALSE(nork::readBytes(folder + "/x.txt").has_value());
  EXPECT_FALSE(nork::readBytes(folder + "/zero.txt").has_value());
}

TEST_F(SpecialFiles, ANameThatIsNotUtf8NeverBecomesABox) {
  const QString decoded = QFile::decodeName(QByteArray("\xff\xfe.txt"));
  ASSERT_TRUE(decoded.contains(QChar::ReplacementCharacter));
  EXPECT_FALSE(nork::isSafeName(nork::stemOf(decoded)));
  EXPECT_FALSE(nork::isSafeName(QString(QChar(0xD800)) + "x"));  // a lone surrogate
  EXPECT_TRUE(nork::isSafeName("Нарада"));

  const auto failure = nork::moveToTrash(folder + "/" + decoded);
  ASSERT_FALSE(failure);
  EXPECT_FALSE(QDir(globals().trashDir).exists() &&
               !QDir(globals().trashDir).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
  // Both files are where they were.
  for (const QByteArray& raw : rawNames)
    EXPECT_EQ(::access((QFile::encodeName(folder) + "/" + raw).constData(), F_OK), 0);
}

// One reader of a file and what it must do when that file is a FIFO without a
// writer or a link to /dev/zero: go on at once, as if the file were not there,
// or fail with its reason.
struct Reader {
  const char* name;
  std::function<QString()> path;
  std::function<void()> readsAndGoesOn;
};

TEST(SpecialFilesEverywhere, EveryReaderGoesOnAtOnce) {
  nork::test::TempHome home;
  home.installGlobals("kalyn");
  QDir().mkpath(globals().dataRoot);
  QDir().mkpath(QFileInfo(nork::defaultsPath()).path());
  const QString attachment = globals().attachDir + "/2025-03-14 10-30 — Нарада/кошторис.txt";
  QDir().mkpath(QFileInfo(attachment).path());
  const QList<Reader> readers{
      {"auth.json", [] { return nork::authFile(); }, [] { EXPECT_FALSE(nork::hubAuth().has_value()); }},
      {"defaults.json.lock", [] { return nork::defaultsPath() + ".lock"; },
       [] {
         auto settings = nork::openDefaults();
         settings->setValue("вкладка", 3);
         settings->sync();
         EXPECT_EQ(settings->value("вкладка").toInt(), 3) << "kept in memory for this run";
       }},
      {"lists.lock", [] { return nork::listLockPath(); },
       [] {
         EXPECT_FALSE(nork::ListLock(100).held());
         EXPECT_EQ(nork::appendToList(globals().failedFile, "x.m4a\n").error(),
                   "Список зайнятий іншим записом");
       }},
      {"nork.lock", [] { return nork::instanceLockPath(); },
       [] {
         const nork::Done held = nork::holdInstanceLock();
         EXPECT_FALSE(held);
         EXPECT_TRUE(held.error().contains("nork.lock: не вдалося відкрити")) << held.error().toStdString();
         EXPECT_FALSE(nork::lockHeldAt(nork::instanceLockPath()));
         EXPECT_TRUE(nork::waitForLockRelease(nork::instanceLockPath(), 100));
       }},
      {"done.tsv", [] { return globals().dataRoot + "/done.tsv"; },
       [] { nork::test::waitDone(nork::Portable::upload()); }},
      {"working.txt", [] { return globals().workingFile; },
       [] {
         nork::Model m;
         m.reload();
         EXPECT_EQ(m.working(), "");
       }},
      {"failed.txt", [] { return globals().failedFile; },
       [] { EXPECT_EQ(nork::fileLines(globals().failedFile), QStringList()); }},
      {"seen.txt", [] { return globals().seenFile; },
       [] { EXPECT_EQ(nork::listLines(globals().seenFile), QStringList()); }},
      {"an attachment in the viewer", [attachment] { return attachment; },
       [attachment] {
         const nork::ViewerPick pick = nork::pickContent(nork::Viewer({attachment}, 0, false));
         EXPECT_EQ(pick.content, nork::ViewerContent::card);
         EXPECT_EQ(pick.refusal, "кошторис.txt: не вдалося прочитати — це не звичайний файл");
       }},
      {"a recording copied out", [] { return globals().audioDir + "/20250314 103000 — Нарада.m4a"; },
       [] {
         const QString from = globals().audioDir + "/20250314 103000 — Нарада.m4a";
         const QString to = globals().home + "/копія.m4a";
         EXPECT_TRUE(nork::copyOver(from, to).error().endsWith("це не звичайний файл"));
         EXPECT_FALSE(QFileInfo::exists(to));
         EXPECT_FALSE(nork::fileSha256(from));
       }},
      {"the system track's note", [] { return globals().audioDir + "/tmp/20250314 103000.sys.json"; },
       [] {
         EXPECT_FALSE(
             nork::AudioFinish::readSysTrackInfo(globals().audioDir + "/tmp/20250314 103000.sys.json")
                 .has_value());
       }},
  };
  // Any wait on a FIFO ends the process instead of the run.
  ::alarm(60);
  for (const bool fifo : {true, false}) {
    for (const Reader& r : readers) {
      SCOPED_TRACE(std::string(r.name) + (fifo ? " as a FIFO" : " as a link to /dev/zero"));
      const QString path = r.path();
      QDir().mkpath(QFileInfo(path).path());
      QFile::remove(path);
      if (fifo)
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
      else
        ASSERT_TRUE(QFile::link("/dev/zero", path));
      r.readsAndGoesOn();
      // Left as it was.
      struct stat st {};
      ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
      EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode));
      QFile::remove(path);
    }
  }
  ::alarm(0);
}

}  // namespace
