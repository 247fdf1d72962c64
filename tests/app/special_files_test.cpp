// The transcript folder holding a FIFO, a link to /dev/zero and names that are
// not UTF-8: listing, reload and search finish and read only real transcripts,
// and no such name ever becomes a quarantine box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "model/model.h"
#include "core/meeting_id.h"
#include "library/quarantine.h"
#include "core/stored_files.h"
#include "library/transcripts.h"
#include "temp_home.h"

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

}  // namespace
