#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "file_fixture.h"
#include "library/transcripts.h"
#include "model/reload_jobs.h"
#include "temp_home.h"

namespace {

using nork::test::put;

// Works on folders too, which QFile cannot open.
void setAge(const QString& path, const QDateTime& when) {
  const qint64 ms = when.toMSecsSinceEpoch();
  const timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

QStringList names(const QStringList& paths) {
  QStringList out;
  for (const QString& p : paths) out << p.mid(p.lastIndexOf('/') + 1);
  return out;
}

class TranscriptListing : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("kalyn"); }
  QString at(const QString& name) const { return nork::globals().folder + "/" + name; }
  nork::test::TempHome home;
};

TEST_F(TranscriptListing, ListsExactlyTheTxtEntriesWhoseStemsCanNameAFile) {
  const QDateTime base = QDateTime::currentDateTime().addDays(-1);
  int n = 0;
  for (const QString name : {"x.TXT", "x.md", "x.pdf", "x", ".x.txt", "a.txt", ".txt", "...txt",
                             ".Нарада.txt.icloud", "Нарада · короткий опис.md"})
    setAge(put(at(name)), base.addSecs(++n));
  QDir().mkpath(at("тека.txt"));
  setAge(at("тека.txt"), base.addSecs(++n));

  EXPECT_EQ(names(nork::transcripts()), (QStringList{"тека.txt", "a.txt", ".x.txt"}));

  // The placeholder's file arrives and is listed under its own name.
  setAge(put(at("Нарада.txt")), base.addSecs(++n));
  EXPECT_EQ(names(nork::transcripts()).first(), "Нарада.txt");
}

TEST_F(TranscriptListing, EqualTimesKeepTheListingOrderAndAnUnreadableTimeSortsLast) {
  const QDateTime same = QDateTime::currentDateTime().addSecs(-600);
  for (const QString name : {"b.txt", "c.txt", "a.txt", "d.txt"}) setAge(put(at(name)), same);
  setAge(put(at("новий.txt")), same.addSecs(60));
  ASSERT_TRUE(QFile::link(at("нікуди"), at("зламаний.txt")));

  QStringList listed;
  QDirIterator it(nork::globals().folder,
                  QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext())
    if (const QString name = QFileInfo(it.next()).fileName(); name.size() == 5) listed << name;

  const auto entries = nork::listFolder(nork::globals().folder).transcripts;
  QStringList got;
  for (const auto& e : entries) got << e.path.mid(e.path.lastIndexOf('/') + 1);
  EXPECT_EQ(got, QStringList{"новий.txt"} + listed + QStringList{"зламаний.txt"});
  EXPECT_FALSE(entries.last().modified().isValid());
  EXPECT_EQ(entries.last().size(), -1);
}

TEST_F(TranscriptListing, AnUnlistableFolderGivesNothing) {
  EXPECT_TRUE(nork::transcripts().isEmpty());
  put(nork::globals().folder, "not a folder");
  EXPECT_TRUE(nork::transcripts().isEmpty());
}

// A lister kept from pass to pass gives, after every kind of change, what a
// fresh listing of the folder gives: names, order, stamps and shaped texts.
TEST_F(TranscriptListing, AKeptListerListsAsAFreshOneAfterEveryChange) {
  const QDateTime base = QDateTime::currentDateTime().addDays(-3);
  nork::TranscriptLister lister;
  QHash<QString, int> ids;  // by path, at the last pass
  const auto same = [&](const char* step) {
    SCOPED_TRACE(step);
    const auto kept = lister.list(nork::globals().folder).transcripts;
    const auto fresh = nork::listFolder(nork::globals().folder).transcripts;
    ASSERT_EQ(kept.size(), fresh.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].path, fresh[i].path);
      EXPECT_EQ(kept[i].name, fresh[i].name);
      EXPECT_EQ(kept[i].stem, fresh[i].stem);
      EXPECT_EQ(kept[i].stamp, fresh[i].stamp);
      EXPECT_EQ(kept[i].shaped, fresh[i].shaped) << kept[i].name.toStdString();
      EXPECT_EQ(fresh[i].id, -1);
    }
    ids.clear();
    for (const auto& e : kept) ids.insert(e.path, e.id);
  };
  QStringList names;
  for (int i = 0; i < 40; ++i) {
    names << at(QString("2025-02-%1 09-00 — Нарада %2.txt").arg(1 + i % 28, 2, 10, QChar('0')).arg(i));
    setAge(put(names.last()), base.addSecs(i * 60));
  }
  same("first pass");
  same("nothing changed");
  const QHash<QString, int> first = ids;

  setAge(names[3], base.addDays(2));  // newest now
  same("one moved to the top");
  setAge(names[5], base.addSecs(7 * 60));  // the same time as another
  setAge(names[6], base.addSecs(7 * 60));
  same("two with one time");
  put(at("2025-02-01 09-00 — Нарада 0 · оформлено.md"));
  same("a shaped text came");
  QFile::remove(at("2025-02-01 09-00 — Нарада 0 · оформлено.md"));
  same("the shaped text went");
  QFile::remove(names[10]);
  ASSERT_TRUE(QFile::rename(names[11], at("Перейменована.txt")));
  setAge(put(at("Нова.txt")), base.addSecs(30));
  same("removed, renamed and new");
  for (int i = 20; i < 40; ++i) QFile::remove(names[i]);
  same("half of them gone");

  // A name keeps its number while it is listed.
  for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
    if (first.contains(it.key())) {
      EXPECT_EQ(it.value(), first.value(it.key())) << it.key().toStdString();
    }
  }
}

// The modification time in nanoseconds, as stat gives it.
timespec mtimeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mtim;
}

void setMtime(const QString& path, timespec when) {
  const timespec times[2] = {when, when};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Rewrites a file in place with content of the same size and puts its old time
// back: the change a coarse file clock can hide.
void rewriteUnseen(const QString& path, const QByteArray& bytes) {
  const timespec before = mtimeOf(path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  ASSERT_EQ(f.size(), bytes.size());
  f.write(bytes);
  f.close();
  setMtime(path, before);
}

TEST_F(TranscriptListing, KeptAnswersFollowEveryChangeOfTheirFiles) {
  const QByteArray named = QByteArray("[00:01] Оля: так\n").repeated(10);
  const QByteArray plain = QByteArray("[00:01] Оля  так\n").repeated(10);
  const QString t = put(at("нарада.txt"), named);
  const QString marks = nork::globals().marksDir + "/нарада.json";
  const QString items = nork::globals().tasksDir + "/нарада.json";
  nork::ReloadChecks checks;
  const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
  const auto pass = [&] {
    const auto listing = checks.list(nork::globals().folder);
    checks.beginPass(now);
    return listing.transcripts.value(0);
  };

  // Just written: a rewrite within the same clock tick must still be seen.
  EXPECT_TRUE(checks.hasSpeakers(pass()));
  rewriteUnseen(t, plain);
  EXPECT_FALSE(checks.hasSpeakers(pass()));

  // Settled long ago: a rewrite shows in the stamp.
  setMtime(t, {1700000000, 0});
  EXPECT_FALSE(checks.hasSpeakers(pass()));
  put(t, named);
  setMtime(t, {1700000001, 0});
  EXPECT_TRUE(checks.hasSpeakers(pass()));

  auto e = pass();
  EXPECT_FALSE(checks.needsMarks(e));
  EXPECT_FALSE(checks.hasSectionMarks(e));
  put(marks, R"([{"id":"1","kind":"task","t":1},{"id":"2","kind":"section","t":5}])");
  e = pass();
  EXPECT_TRUE(checks.needsMarks(e));
  EXPECT_TRUE(checks.hasSectionMarks(e));
  put(items, "[]");  // handled: an empty items file
  e = pass();
  EXPECT_FALSE(checks.needsMarks(e));
  EXPECT_TRUE(checks.hasSectionMarks(e));
  QFile::remove(marks);
  e = pass();
  EXPECT_FALSE(checks.hasSectionMarks(e));

  // A settled folder is listed again as soon as an entry comes.
  setMtime(nork::globals().marksDir, {1700000000, 0});
  e = pass();
  e = pass();
  EXPECT_FALSE(checks.hasSectionMarks(e));
  put(marks, R"([{"id":"2","kind":"section","t":5}])");
  e = pass();
  EXPECT_TRUE(checks.hasSectionMarks(e));
}

// Answers about marks are kept while the folder watch reports no change, so a
// change the file's stamp cannot show must still reach them.
TEST_F(TranscriptListing, KeptMarkAnswersSeeChangesTheStampHides) {
  const QString marks = nork::globals().marksDir + "/нарада.json";
  const QString items = nork::globals().tasksDir + "/нарада.json";
  const QByteArray task = R"([{"id":"1","kind":"task","t":1}])";
  const QByteArray note = R"([{"id":"1","kind":"note","t":1}])";  // same size
  ASSERT_EQ(task.size(), note.size());
  put(at("нарада.txt"), "[00:01] так");
  put(marks, task);
  nork::ReloadChecks checks;
  const auto pass = [&] {
    const auto listing = nork::listFolder(nork::globals().folder);
    checks.beginPass(QDateTime::currentMSecsSinceEpoch() * 1000000);
    return listing.transcripts.value(0);
  };
  const auto settle = [&] {
    for (const QString& p : {marks, nork::globals().marksDir, nork::globals().tasksDir})
      if (QFileInfo::exists(p)) setMtime(p, {1700000000, 0});
  };
  settle();
  EXPECT_TRUE(checks.needsMarks(pass()));
  EXPECT_TRUE(checks.needsMarks(pass()));  // now kept

  // Same size, same time, same file: only the watch can tell.
  rewriteUnseen(marks, note);
  EXPECT_FALSE(checks.needsMarks(pass()));
  rewriteUnseen(marks, task);
  EXPECT_TRUE(checks.needsMarks(pass()));

  // Another size within the same second.
  put(marks, QByteArray(R"([{"id":"1","kind":"task","t":1},{"id":"2","kind":"task","t":2}])"));
  put(items, "[]");
  EXPECT_FALSE(checks.needsMarks(pass()));
  QFile::remove(items);
  EXPECT_TRUE(checks.needsMarks(pass()));

  // A write through a second name of the file is not reported by the watch
  // of this folder; the stamp must be looked at.
  const QString other = home.file("друга назва.json");
  settle();
  ASSERT_EQ(::link(QFile::encodeName(marks).constData(), QFile::encodeName(other).constData()), 0);
  EXPECT_TRUE(checks.needsMarks(pass()));
  EXPECT_TRUE(checks.needsMarks(pass()));
  {
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(note);
  }
  setMtime(other, {1700000005, 0});
  EXPECT_FALSE(checks.needsMarks(pass()));

  // Gone: nothing is kept for it.
  QFile::remove(marks);
  EXPECT_FALSE(checks.needsMarks(pass()));
}

}  // namespace
