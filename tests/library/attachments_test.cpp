/*
 * Exercises attachments on real files in a temporary home: where the folder of a transcript lies,
 * how copies are named, what is refused, and how the index survives damage. The fixture gives each
 * test a transcript path and its empty attachment folder. File names read from an index are
 * treated as untrusted and must resolve inside that folder, and a symbolic link in place of the
 * folder is refused for copying and for path lookup. The last tests cover plain functions for
 * media names, typed links and live seconds.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "file_fixture.h"
#include "library/attachments.h"
#include "library/meeting_files.h"
#include "temp_home.h"

namespace {

using nork::Attachment;
using nork::test::bytesOf;
using nork::test::put;
using nork::test::treeOf;

// The path t names a transcript that is never created here, and box is its attachment folder. The
// globals must be installed first, because t is built from their folder. Creating box also creates
// its parent, which the tests that plant a symbolic link beside it rely on.
class Attachments : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    t = nork::globals().folder + "/2025-03-07 14-05 — Нарада.txt";
    box = nork::attachBox(t);
    QDir().mkpath(box);
  }
  // Writes a file outside the attachment folder, to serve as the origin of a copy.
  QString source(const QString& name, const QByteArray& bytes = "data") const {
    return put(home.file("Завантаження/" + name), bytes);
  }

  nork::test::TempHome home;
  QString t;
  QString box;
};

TEST_F(Attachments, FolderLiesBesideTheTranscriptsAndHoldsTheIndex) {
  EXPECT_EQ(box, QFileInfo(nork::globals().folder).path() + "/Вкладення/2025-03-07 14-05 — Нарада");
  EXPECT_EQ(nork::attachIndex(t), box + "/index.json");
  EXPECT_EQ(nork::attachIndex(nork::globals().folder + "/...txt"), "");  // the stem ".." names no folder
}

TEST_F(Attachments, CopiesTakeFreeNamesAndNeverTheIndex) {
  const QString report = source("Звіт.pdf");
  // One source copied three times: the first copy keeps its name, then numbers start at 2 and go
  // before the extension.
  EXPECT_EQ(nork::copyIntoFolder(box, report), "Звіт.pdf");
  EXPECT_EQ(nork::copyIntoFolder(box, report), "Звіт 2.pdf");
  EXPECT_EQ(nork::copyIntoFolder(box, report), "Звіт 3.pdf");

  put(box + "/index.json", "[]");
  // The index name is taken, so an attachment of that name gets a number and the index keeps its
  // bytes.
  EXPECT_EQ(nork::copyIntoFolder(box, source("index.json", "mine")), "index 2.json");
  EXPECT_EQ(bytesOf(box + "/index.json"), "[]");
  EXPECT_EQ(bytesOf(box + "/index 2.json"), "mine");

  // Numbered names always carry the dot, even without an extension.
  const QString notes = source("Notes");
  EXPECT_EQ(nork::copyIntoFolder(box, notes), "Notes");
  EXPECT_EQ(nork::copyIntoFolder(box, notes), "Notes 2.");
  EXPECT_EQ(bytesOf(box + "/Звіт 3.pdf"), "data");
}

TEST_F(Attachments, FirstNameIsComposedAndNumberedNamesKeepTheNameAsItCame) {
  const QString decomposed = QString("Прийом.txt").normalized(QString::NormalizationForm_D);
  // The decomposed form spells "й" as two code points. Were both forms equal, the checks below
  // would prove nothing.
  ASSERT_NE(decomposed, "Прийом.txt");
  const QString file = source(decomposed);
  EXPECT_EQ(nork::copyIntoFolder(box, file), "Прийом.txt");
  // The numbered copy keeps the decomposed spelling, so the two names differ in more than the
  // number.
  EXPECT_EQ(nork::copyIntoFolder(box, file),
            QString("Прийом").normalized(QString::NormalizationForm_D) + " 2.txt");
}

TEST_F(Attachments, CopyThatCannotBeMadeGivesNoName) {
  ::alarm(60);  // a wait on the FIFO ends the process instead of the run
  EXPECT_EQ(nork::copyIntoFolder(box, home.file("missing.pdf")), std::nullopt);
  EXPECT_EQ(nork::copyIntoFolder(box, home.path()), std::nullopt);  // a folder is not copied
  // A FIFO held open by a writer that never writes, and a device: refused at once.
  const QString fifo = home.file("Звіт — із каналу.pdf");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // On Linux, opening a FIFO for reading and writing does not wait for another end. While this
  // descriptor is open, a reader gets no end of file and would wait for data forever.
  const int writer = ::open(QFile::encodeName(fifo).constData(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(nork::copyIntoFolder(box, fifo), std::nullopt);
  ::close(writer);
  // This device never runs out of bytes, so a copy that began to read it would not end.
  EXPECT_EQ(nork::copyIntoFolder(box, "/dev/zero"), std::nullopt);
  // No failed copy may leave a partial or empty file behind.
  EXPECT_EQ(treeOf(box), QStringList());
  ::alarm(0);
}

TEST_F(Attachments, NoCopyThroughALinkedFolder) {
  const QString elsewhere = home.file("elsewhere");
  QDir().mkpath(elsewhere);
  const QString linked = nork::attachBox(nork::globals().folder + "/linked.txt");
  // The link stands exactly where the folder of linked.txt would be. The copy must fail and the
  // target must stay empty.
  ASSERT_TRUE(QFile::link(elsewhere, linked));
  EXPECT_EQ(nork::copyIntoFolder(linked, source("a.pdf")), std::nullopt);
  EXPECT_EQ(treeOf(elsewhere), QStringList());
}

TEST_F(Attachments, NamesFromTheIndexBecomePathsOnlyInsideTheFolder) {
  put(home.file("secret.txt"));
  // Covers steps upward, an empty name, a subfolder, the index itself and an embedded NUL, at
  // which C file calls would cut the path short.
  const QStringList unsafe = {"../../secret.txt",           "..", ".", "", "a/b", "index.json",
                              QString("a") + QChar(0) + "b"};
  for (const QString& name : unsafe) {
    EXPECT_EQ(nork::attachmentPath(t, Attachment(name)), "") << name.toStdString();
  }
  EXPECT_EQ(nork::attachmentPath(t, Attachment("Звіт.pdf")), box + "/Звіт.pdf");
  EXPECT_EQ(nork::attachmentPath(t, Attachment("example.com", "https://example.com")), "");  // a link

  // The name is plain and the file exists behind the link, so the linked folder is the only reason
  // for an empty path.
  const QString other = nork::globals().folder + "/other.txt";
  ASSERT_TRUE(QFile::link(home.path(), nork::attachBox(other)));
  EXPECT_EQ(nork::attachmentPath(other, Attachment("secret.txt")), "");
}

TEST_F(Attachments, IndexReadsAsEmptyWhenBrokenAndIsKeptAsideBeforeTheNextSave) {
  EXPECT_TRUE(nork::attachments(t).isEmpty());
  // A number as the name spoils the entry, and the index then reads as empty rather than raising
  // an error.
  put(nork::attachIndex(t), "[{\"id\":\"A\",\"name\":7}]");
  EXPECT_TRUE(nork::attachments(t).isEmpty());

  const Attachment a("Звіт.pdf", std::nullopt, QString("T1"), 12.5);
  ASSERT_TRUE(nork::saveAttachments(t, {a}));
  ASSERT_EQ(nork::attachments(t).size(), 1);
  EXPECT_EQ(nork::attachments(t).first().toJson(), a.toJson());

  // The save replaced the unreadable index, but its old bytes must live on under a name starting
  // with index.json.broken-.
  QStringList broken = treeOf(box).filter("index.json.broken-");
  ASSERT_EQ(broken.size(), 1);
  EXPECT_EQ(bytesOf(box + "/" + broken.first()), "[{\"id\":\"A\",\"name\":7}]");

  // A good index is not copied aside.
  ASSERT_TRUE(nork::saveAttachments(t, {}));
  // Still the one copy from the earlier save; an empty list is stored as "[]", and the index file
  // is not removed.
  EXPECT_EQ(treeOf(box).filter("broken").size(), 1);
  EXPECT_EQ(bytesOf(nork::attachIndex(t)), "[]");
}

TEST_F(Attachments, AudioAndVideoAreRefused) {
  // Only the extension decides, in either letter case. A name that is just a dot and letters, such
  // as ".mp3", counts as having no extension.
  const QList<std::pair<QString, bool>> cases = {
      {"запис.mp3", true},  {"Call.M4A", true},    {"clip.mov", true},   {"clip.MKV", true},
      {"voice.opus", true}, {"film.qta", true},    {"stream.mts", true}, {"song.flac", true},
      {"Звіт.pdf", false},  {"table.xlsx", false}, {"photo.png", false}, {"Notes", false},
      {".mp3", false},
  };
  for (const auto& [name, refused] : cases)
    EXPECT_EQ(nork::isAudioVisual(name), refused) << name.toStdString();
}

TEST_F(Attachments, TypedLinksAreNormalised) {
  // Outer white space is dropped and https is added when no scheme was typed; a typed http stays.
  EXPECT_EQ(nork::linkFromText("  example.com/path?q=1 \n"), QUrl("https://example.com/path?q=1"));
  EXPECT_EQ(nork::linkFromText("http://intra.local/x"), QUrl("http://intra.local/x"));
  EXPECT_EQ(nork::linkFromText(" \n "), std::nullopt);
  EXPECT_EQ(nork::linkFromText("http://a b"), std::nullopt);  // makes no URL

  // The attachment is named after the host, while the url keeps the whole address.
  const auto bare = nork::linkAttachment(*nork::linkFromText("example.com"), QString("T"), 3.0);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->name, "example.com");
  EXPECT_EQ(bare->url, "https://example.com");
  EXPECT_EQ(bare->task, "T");
  EXPECT_EQ(bare->at, 3.0);
  EXPECT_EQ(nork::linkAttachment(QUrl("HTTPS://Example.com/Звіт"), std::nullopt, std::nullopt)->name,
            "example.com");
  // Schemes such as ftp and mailto give no attachment at all.
  EXPECT_EQ(nork::linkAttachment(QUrl("ftp://example.com/f"), std::nullopt, std::nullopt), std::nullopt);
  EXPECT_EQ(nork::linkAttachment(QUrl("mailto:a@b.c"), std::nullopt, std::nullopt), std::nullopt);
}

TEST_F(Attachments, LiveSecondFollowsTheShownSection) {
  EXPECT_EQ(nork::liveSecond(120, std::nullopt, 130.5), 130.5);  // the running section
  // A past section yields its end minus 0.1: 120.0 gives 119.9, and the current second 999 is
  // ignored. In the next case 60.05 would give 59.95, before the start, so the result is raised to
  // 60.
  EXPECT_DOUBLE_EQ(nork::liveSecond(60, 120.0, 999), 119.9);     // a past one: just before its end
  EXPECT_EQ(nork::liveSecond(60, 60.05, 999), 60);               // never before its start
}

}  // namespace
