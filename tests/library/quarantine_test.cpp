/*
 * Checks the quarantine for removed meetings: moving files into a box, listing boxes, restoring
 * them and purging them by age. A box is a folder named after the meeting, or after the audio
 * prefix and the meeting; it holds a subfolder for each kind of file and at.txt with the time of
 * removal. That time and the box's name decide when it expires. Tests work on real files in a
 * temporary home, write at.txt by hand when they need a given age, and pass the current moment to
 * purgeTrash, so none has to wait. Moves and restores go part by part and stop at the first
 * failure without undoing earlier parts.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>

#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/constants.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "library/quarantine.h"
#include "temp_home.h"

namespace {

using nork::test::bytesOf;
using nork::test::put;
using nork::test::treeOf;

// The transcript's name carries the minute and the recording's name the second, 14-05 against
// 140512. They count as one meeting because date, minute and title agree.
const QString kStem = "2025-03-07 14-05 — Нарада";
const QString kAudio = "20250307 140512 — Нарада.m4a";

QDateTime utc(int y, int mo, int d, int h, int mi, int s) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Gives the time in whole seconds, so it can be compared with currentSecsSinceEpoch. A path that
// stat cannot read gives 0, because the struct starts zeroed.
qint64 mtimeOf(const QString& path) {
  struct stat st {};
  stat(QFile::encodeName(path).constData(), &st);
  return st.st_mtim.tv_sec;
}

// SetUp installs the globals over a fresh temporary home before each test, and the path helpers
// read them at every call. Nothing a test leaves in the quarantine reaches the next one.
class Quarantine : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("kalyn"); }
  const nork::Globals& g() const { return nork::globals(); }
  QString transcript(const QString& stem = kStem) const { return g().folder + "/" + stem + ".txt"; }
  QString box(const QString& name = kStem) const { return g().trashDir + "/" + name; }
  // Writes the time file straight into the box, bypassing moveToTrash, so that a test can choose
  // the age or an unreadable time.
  void makeBox(const QString& name, const QByteArray& at) const { put(box(name) + "/at.txt", at); }
  QStringList names() const {
    QStringList out;
    for (const auto& item : nork::trashItems()) out << item.name;
    return out;
  }

  // Every file a meeting can have, each holding its own path, plus an
  // attachment folder and the meeting's audio.
  QStringList makeWholeMeeting() const {
    // The list comes from trashParts, the table of places, so a new row there is covered without a
    // change here. A file's own path as its content lets the restore test notice two files that
    // changed places.
    QStringList files;
    for (const auto& part : nork::trashParts(kStem)) {
      // The attachment row is a folder, so it gets two files inside it instead of content of its
      // own.
      if (part.to == "attach") {
        files << put(part.from + "/index.json", "[]") << put(part.from + "/скан.png", "png");
      } else {
        files << put(part.from, part.from.toUtf8());
      }
    }
    files << put(g().audioDir + "/" + kAudio, "audio");
    return files;
  }

  nork::test::TempHome home;
};

TEST_F(Quarantine, StampsAreStrict) {
  // The fraction of a second is cut and not rounded: 12.999 s is written as 12.
  EXPECT_EQ(nork::isoStamp(utc(2025, 3, 7, 12, 5, 12).addMSecs(999)), "2025-03-07T12:05:12Z");
  // A local time is converted to UTC before it is written. The expected value needs a local zone
  // two hours ahead of UTC on that day: 14:05:12 becomes 12:05:12Z.
  EXPECT_EQ(nork::isoStamp(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 12))), "2025-03-07T12:05:12Z");

  EXPECT_EQ(nork::parseIsoStamp("2025-03-07T12:05:12Z"), utc(2025, 3, 7, 12, 5, 12));
  EXPECT_EQ(nork::parseIsoStamp("2024-02-29T23:59:59Z"), utc(2024, 2, 29, 23, 59, 59));
  // The list covers blanks around the stamp, other ways to write the same moment, and values out
  // of range. 29 February is refused for 2025, while the leap year 2024 above accepts it.
  for (const char* bad :
       {"2025-03-07T12:05:12Z\n", " 2025-03-07T12:05:12Z", "2025-03-07T12:05:12", "2025-03-07T12:05:12.000Z",
        "2025-03-07T12:05:12+02:00", "2025-03-07t12:05:12z", "2025-03-07 12:05:12Z", "2025-3-07T12:05:12Z",
        "2025-02-29T12:05:12Z", "2025-13-07T12:05:12Z", "2025-03-07T24:00:00Z", "2025-03-07T12:60:00Z",
        "2025-03-07T12:05:60Z", "+025-03-07T12:05:12Z", "20250307T120512Z", ""})
    EXPECT_FALSE(nork::parseIsoStamp(QString::fromUtf8(bad))) << bad;
  // Digits of other scripts are not digits of the stamp.
  EXPECT_FALSE(nork::parseIsoStamp(QString::fromUtf8("٢٠٢٥-03-07T12:05:12Z")));
}

TEST_F(Quarantine, MeetingWithTranscriptAndAudio) {
  put(transcript(), "текст");
  put(g().audioDir + "/" + kAudio, "audio");
  put(g().audioDir + "/20250307 140512 — Інша.m4a", "other");
  // The stamp drops the fraction of a second, so it can be slightly earlier than the moment the
  // move began. One second of slack keeps the comparison below from failing for that reason.
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

  ASSERT_TRUE(nork::moveToTrash(transcript()));
  EXPECT_EQ(treeOf(box()),
            (QStringList{"at.txt", "audio/", "audio/" + kAudio, "doc/", "doc/" + kStem + ".txt"}));
  EXPECT_FALSE(QFile::exists(transcript()));
  // This recording has the same date and second but another title, so time alone must not tie
  // audio to a meeting.
  EXPECT_TRUE(QFile::exists(g().audioDir + "/20250307 140512 — Інша.m4a"));
  const auto at = nork::parseIsoStamp(*bytesOf(box() + "/at.txt"));
  ASSERT_TRUE(at);
  EXPECT_GE(*at, before);
  EXPECT_LE(*at, QDateTime::currentDateTimeUtc());
  ASSERT_EQ(nork::trashItems().size(), 1);
  EXPECT_EQ(nork::trashItems()[0], (nork::TrashItem{kStem, *at, 7 * 86400.0}));
}

TEST_F(Quarantine, WholeMeetingGoesAndComesBack) {
  const QStringList files = makeWholeMeeting();
  const qint64 docTime = utc(2020, 1, 2, 3, 4, 5).toSecsSinceEpoch();
  {
    // ReadWrite opens the files without emptying them, which keeps the content compared later.
    // Leaving the block closes both before the move starts.
    QFile f(transcript());
    f.open(QIODevice::ReadWrite);
    f.setFileTime(utc(2020, 1, 2, 3, 4, 5), QFileDevice::FileModificationTime);
    QFile a(g().audioDir + "/" + kAudio);
    a.open(QIODevice::ReadWrite);
    a.setFileTime(utc(2020, 1, 2, 3, 4, 5), QFileDevice::FileModificationTime);
  }

  ASSERT_TRUE(nork::moveToTrash(transcript()));
  for (const QString& f : files) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
  EXPECT_FALSE(QFile::exists(g().attachDir + "/" + kStem));
  const QStringList inBox = treeOf(box());
  for (const char* kind : {"doc/", "notes/", "chats/", "manual/", "sections/", "marks/", "context/",
                           "suggest/", "dismiss/", "attach/", "tasks/", "srt/", "audio/"})
    EXPECT_TRUE(inBox.contains(kind)) << kind;
  EXPECT_TRUE(inBox.contains("attach/" + kStem + "/скан.png"));
  // The pattern asks for a character after "doc/", which leaves out the entry of the folder
  // itself. Six files share this folder: the transcript and five others kept beside it.
  EXPECT_EQ(inBox.filter(QRegularExpression("^doc/.")).size(), 6);

  const qint64 restoredAt = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(nork::restoreFromTrash(kStem));
  for (const QString& f : files) {
    // Every file is back with the content it had.
    EXPECT_EQ(bytesOf(f).value_or("<missing>"), f.endsWith("index.json") ? "[]"
                                                : f.endsWith(".png")     ? "png"
                                                : f.endsWith(kAudio)     ? "audio"
                                                                         : f.toUtf8());
  }
  EXPECT_FALSE(nork::entryExists(box()));
  EXPECT_TRUE(nork::trashItems().isEmpty());
  // Restored audio counts as new; everything else keeps its time.
  EXPECT_EQ(mtimeOf(transcript()), docTime);
  // Both sides are whole seconds, so a restore within the same second as restoredAt still passes.
  // With the old time of 2020 kept, this would fail.
  EXPECT_GE(mtimeOf(g().audioDir + "/" + kAudio), restoredAt);
}

// The earlier transcript kept aside when a recording was recognised again
// leaves with its meeting and comes back with it.
TEST_F(Quarantine, KeptAsideTranscriptsGoAndComeBackWithTheirMeeting) {
  const QString kept = put(transcript() + ".before-20250307-150000", "перша версія");
  put(transcript(), "друга версія");
  // This title begins with the whole stem of the removed meeting. Matching on that beginning alone
  // would take the other meeting's copy as well.
  const QString other = put(transcript("2025-03-07 14-05 — Нарада 2") + ".before-20250307-150000", "інша");

  ASSERT_TRUE(nork::moveToTrash(transcript()));
  EXPECT_FALSE(QFile::exists(kept));
  EXPECT_TRUE(QFile::exists(other));
  EXPECT_TRUE(treeOf(box()).contains("doc/" + kStem + ".txt.before-20250307-150000"));

  ASSERT_TRUE(nork::restoreFromTrash(kStem));
  EXPECT_EQ(bytesOf(kept).value_or("<missing>"), "перша версія");
  EXPECT_EQ(bytesOf(transcript()).value_or("<missing>"), "друга версія");
}

TEST_F(Quarantine, AFailedMoveLeavesTheRestInPlace) {
  makeWholeMeeting();
  // Something in the way of the box's "notes" folder.
  put(box() + "/notes", "a file");

  // The plain file makes it impossible to create the folder, so the move fails at the notes part.
  // What went before stays in the box, and what comes after stays at home.
  const auto failure = nork::moveToTrash(transcript());
  ASSERT_FALSE(failure);
  EXPECT_TRUE(failure.error().startsWith("notes: не вдалося створити теку")) << failure.error().toStdString();
  // The transcript, the PDF and the three descriptions went before it.
  EXPECT_EQ(treeOf(box() + "/doc").size(), 5);
  EXPECT_FALSE(QFile::exists(transcript()));
  EXPECT_TRUE(QFile::exists(g().notesDir + "/" + kStem + ".md"));
  // This file would also go to "doc", but its turn comes after the notes. The order of the table,
  // not the target folder, decides what has already left.
  EXPECT_TRUE(QFile::exists(g().folder + "/" + kStem + " · оформлено.md"));
  EXPECT_TRUE(QFile::exists(g().audioDir + "/" + kAudio));
}

TEST_F(Quarantine, RemovingAgainMergesIntoTheBox) {
  put(transcript(), "first");
  put(g().contextDir + "/" + kStem + ".txt", "context");
  ASSERT_TRUE(nork::moveToTrash(transcript()));
  // An old time is written on purpose. The last check can pass only if the second removal writes
  // at.txt anew.
  put(box() + "/at.txt", "2020-01-01T00:00:00Z");

  // The meeting comes back (a pull from the hub) and is removed again.
  put(transcript(), "second");
  ASSERT_TRUE(nork::moveToTrash(transcript()));
  // The newer transcript replaces the one in the box, while the context file, which the second
  // removal did not bring, stays from the first.
  EXPECT_EQ(bytesOf(box() + "/doc/" + kStem + ".txt"), QByteArray("second"));
  EXPECT_EQ(bytesOf(box() + "/context/" + kStem + ".txt"), QByteArray("context"));
  // The box lives again from the latest removal, for everything in it.
  EXPECT_GT(nork::trashItems().value(0).at, utc(2024, 1, 1, 0, 0, 0));
}

TEST_F(Quarantine, AudioBox) {
  const QString a1 = put(g().audioDir + "/a1.m4a", "1");
  const QString a2 = put(g().audioDir + "/a2.m4a", "2");
  const QString audioBox = box(nork::audioPrefix + kStem);
  // Unlike a transcript removed twice, audio never replaces a file of the same name in its box.
  // The earlier copy has its own content here so that a replacement would show.
  put(audioBox + "/audio/a2.m4a", "earlier");

  // A name already in the box stops the move; the files before it stay moved.
  const auto failure = nork::moveAudioToTrash(transcript(), {a1, a2});
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error(), "a2.m4a: не вдалося перемістити — файл із такою назвою вже існує");
  EXPECT_EQ(bytesOf(audioBox + "/audio/a1.m4a"), QByteArray("1"));
  EXPECT_EQ(bytesOf(audioBox + "/audio/a2.m4a"), QByteArray("earlier"));
  EXPECT_EQ(bytesOf(a2), QByteArray("2"));

  // A recording that does not exist is a failure and is not skipped.
  EXPECT_FALSE(nork::moveAudioToTrash(transcript(), {g().audioDir + "/gone.m4a"}));

  // No files at all still makes a listed box.
  const QString other = transcript("2025-03-08 10-00 — Інша");
  ASSERT_TRUE(nork::moveAudioToTrash(other, {}));
  EXPECT_EQ(treeOf(box(nork::audioPrefix + "2025-03-08 10-00 — Інша")), (QStringList{"at.txt", "audio/"}));
  for (const auto& item : nork::trashItems()) EXPECT_EQ(item.ttl, 3600.0) << item.name.toStdString();
  // Both calls for the first meeting failed, yet its box is listed. It therefore has a readable
  // time in spite of the failure, and the files already moved can be found and will expire.
  EXPECT_EQ(nork::trashItems().size(), 2);
}

TEST_F(Quarantine, RestoreNeverReplacesAndStopsAtTheFirstTakenPlace) {
  makeWholeMeeting();
  ASSERT_TRUE(nork::moveToTrash(transcript()));
  // The meeting's task list was made again meanwhile.
  const QString tasks = g().tasksDir + "/" + kStem + ".json";
  // This file takes the place where the restored one belongs. Its different content shows whether
  // the restore wrote over it.
  put(tasks, "new tasks");

  const auto failure = nork::restoreFromTrash(kStem);
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error(), kStem + ".json: не вдалося перемістити — файл із такою назвою вже існує");
  EXPECT_EQ(bytesOf(tasks), QByteArray("new tasks"));
  // Rows before "tasks" came home; "tasks" and the rows after it wait in the box.
  EXPECT_TRUE(QFile::exists(transcript()));
  EXPECT_TRUE(QFile::exists(g().attachDir + "/" + kStem + "/скан.png"));
  EXPECT_TRUE(QFile::exists(box() + "/tasks/" + kStem + ".json"));
  EXPECT_TRUE(QFile::exists(box() + "/srt/" + kStem + ".srt"));
  EXPECT_TRUE(QFile::exists(box() + "/sections/" + kStem + ".json"));
  EXPECT_TRUE(QFile::exists(box() + "/audio/" + kAudio));
  // The box stays listed after a partial restore, so the same call can be repeated for what is
  // left.
  EXPECT_EQ(names(), QStringList{kStem});

  // Once the place is free again the restore finishes.
  QFile::remove(tasks);
  // The second call finds the parts that are already home missing from the box and goes on without
  // an error.
  ASSERT_TRUE(nork::restoreFromTrash(kStem));
  EXPECT_EQ(bytesOf(tasks), tasks.toUtf8());
  EXPECT_TRUE(names().isEmpty());
}

TEST_F(Quarantine, RestoreOfARecreatedTranscriptFailsOnTheDocRow) {
  put(transcript(), "old");
  put(g().notesDir + "/" + kStem + ".md", "notes");
  ASSERT_TRUE(nork::moveToTrash(transcript()));
  put(transcript(), "new");
  EXPECT_FALSE(nork::restoreFromTrash(kStem));
  EXPECT_EQ(bytesOf(transcript()), QByteArray("new"));
  // The transcript comes before the notes, so when its place is taken nothing else is brought
  // back.
  EXPECT_FALSE(QFile::exists(g().notesDir + "/" + kStem + ".md"));
  EXPECT_EQ(names(), QStringList{kStem});

  EXPECT_FALSE(nork::restoreFromTrash("no such box"));
}

TEST_F(Quarantine, ListingSkipsBoxesWithoutAReadableTime) {
  makeBox("old", "2025-03-01T00:00:00Z");
  makeBox("new", "2025-03-05T00:00:00Z");
  makeBox(nork::audioPrefix + "new", "2025-03-05T00:00:00Z");
  makeBox(nork::audioPrefix + "x", "2025-03-02T00:00:00Z");
  makeBox("fraction", "2025-03-01T00:00:00.5Z");
  makeBox("line end", "2025-03-01T00:00:00Z\n");
  makeBox("bad bytes",
          "2025-02-28\xff"
          "T00:00:00Z");  // dropped like readText drops them
  // A folder without at.txt is no box for the listing, and neither is the plain file below,
  // although its content is a valid time.
  QDir().mkpath(box("no time"));
  put(box("a file"), "2025-03-01T00:00:00Z");

  // Boxes of the same moment keep the order of the listing.
  QStringList listed;
  // The order in which a folder lists its entries is not fixed, so it is read here with the
  // iterator and not written into the test. Sorting by time must then leave equal times as they
  // were.
  QDirIterator it(g().trashDir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    const QString n = it.nextFileInfo().fileName();
    if (n == "new" || n == nork::audioPrefix + "new") listed << n;
  }
  // The newest come first: the two of 5 March, then 2 March, 1 March and 28 February. The times
  // with a fraction or a line end are unreadable and their boxes are absent.
  EXPECT_EQ(names(), (listed + QStringList{nork::audioPrefix + "x", "old", "bad bytes"}));

  const auto items = nork::trashItems();
  EXPECT_EQ(items[2], (nork::TrashItem{nork::audioPrefix + "x", utc(2025, 3, 2, 0, 0, 0), 3600}));
  EXPECT_EQ(items[3].ttl, 604800.0);
}

TEST_F(Quarantine, AMeetingNamedLikeAnAudioBoxLivesAnHour) {
  const QString stem = nork::audioPrefix + "нотатка";
  put(transcript(stem), "t");
  ASSERT_TRUE(nork::moveToTrash(transcript(stem)));
  ASSERT_EQ(nork::trashItems().size(), 1);
  // The time to live follows from the beginning of the box's name. A whole meeting whose title
  // starts with the audio prefix gets 3600 s, though moveToTrash made the box.
  EXPECT_EQ(nork::trashItems()[0].ttl, 3600.0);
}

TEST_F(Quarantine, PurgeAtTheEdgeOfTheTimeToLive) {
  const QDateTime at = utc(2025, 3, 7, 12, 5, 12);
  makeBox("meeting", nork::isoStamp(at).toUtf8());
  makeBox(nork::audioPrefix + "meeting", nork::isoStamp(at).toUtf8());
  put(box("meeting") + "/doc/m.txt");
  makeBox("no time", "never");

  // A box goes only when its age is greater than its time to live. At exactly 3600 s the audio box
  // stays, and one second later it is gone.
  nork::purgeTrash(at.addSecs(3600));
  EXPECT_EQ(names().size(), 2);
  nork::purgeTrash(at.addSecs(3601));
  EXPECT_EQ(names(), QStringList{"meeting"});
  nork::purgeTrash(at.addSecs(7 * 86400));
  EXPECT_EQ(names(), QStringList{"meeting"});
  // Age is compared with milliseconds, so one millisecond past seven days is enough.
  nork::purgeTrash(at.addSecs(7 * 86400).addMSecs(1));
  EXPECT_TRUE(names().isEmpty());
  EXPECT_FALSE(nork::entryExists(box("meeting")));

  // A box whose time cannot be read has no age, so it is kept even after a hundred years.
  nork::purgeTrash(at.addYears(100));
  EXPECT_TRUE(QFile::exists(box("no time") + "/at.txt"));
}

// Boxes an older version made for names that are not UTF-8: no listing shows
// them, yet they go by age like the rest, whatever they hold, and no sooner.
TEST_F(Quarantine, OldBoxesNamedInBytesThatAreNotUtf8GoByAge) {
  const QDateTime at = utc(2025, 3, 7, 12, 5, 12);
  const QByteArray trash = QFile::encodeName(g().trashDir);
  QDir().mkpath(g().trashDir);
  // Plain system calls take the path as bytes, so names that are not UTF-8 reach the disk
  // unchanged. The lambda returns nothing, as the ASSERT macros require, and a failed one leaves
  // the lambda but not the test.
  const auto rawFile = [](const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
  };
  const QByteArray meeting = trash + "/\xff\xfe Нарада";
  const QByteArray audio = trash + "/" + nork::audioPrefix.toUtf8() + "\xfe\xff";
  const QByteArray untimed = trash + "/\xfe без часу";
  const QByteArray piped = trash + "/\xfe з трубою";
  for (const QByteArray& box : {meeting, audio, untimed, piped}) ASSERT_EQ(::mkdir(box.constData(), 0700), 0);
  rawFile(meeting + "/at.txt", nork::isoStamp(at).toUtf8());
  rawFile(audio + "/at.txt", nork::isoStamp(at).toUtf8());
  ASSERT_EQ(::mkdir((meeting + "/doc").constData(), 0700), 0);
  rawFile(meeting + "/doc/\xff.txt", "текст");
  // Opening a FIFO to read normally waits until someone opens it to write. Purging must get past
  // this time file without waiting and treat the box as one without a time.
  ASSERT_EQ(::mkfifo((piped + "/at.txt").constData(), 0600), 0);
  const auto exists = [](const QByteArray& path) { return ::access(path.constData(), F_OK) == 0; };

  ::alarm(30);  // a wait on the FIFO ends the process instead of the run
  nork::purgeTrash(at.addSecs(3600));
  EXPECT_TRUE(exists(audio));
  nork::purgeTrash(at.addSecs(3601));
  EXPECT_FALSE(exists(audio));
  EXPECT_TRUE(exists(meeting));
  nork::purgeTrash(at.addSecs(7 * 86400));
  // The file inside has an unreadable name too, so the removal one step later must go by bytes at
  // every depth.
  EXPECT_TRUE(exists(meeting + "/doc/\xff.txt"));
  nork::purgeTrash(at.addSecs(7 * 86400).addMSecs(1));
  EXPECT_FALSE(exists(meeting));
  nork::purgeTrash(at.addYears(100));
  EXPECT_TRUE(exists(untimed));
  EXPECT_TRUE(exists(piped + "/at.txt"));
  ::alarm(0);
  EXPECT_TRUE(names().isEmpty());
  // The temporary home goes by names it can spell: these go by their bytes.
  const int dir = ::open(trash.constData(), O_RDONLY | O_DIRECTORY);
  // Cutting off the folder's path and the slash leaves the bare name, which removeItemAt resolves
  // against the open folder.
  for (const QByteArray& box : {untimed, piped})
    EXPECT_TRUE(nork::removeItemAt(dir, box.mid(trash.size() + 1)));
  ::close(dir);
}

TEST_F(Quarantine, UnsafeNamesNeverBecomePaths) {
  // Hidden transcripts whose stems are "." and "..": their boxes would be the
  // trash folder itself or the data root, their attachment folder the whole
  // attachment folder or its parent.
  put(g().folder + "/...txt", "dots");
  put(g().folder + "/..txt", "dot");
  put(g().attachDir + "/other/file", "keep");
  // The tree is taken after the files are made and compared at the end. A refused call may
  // therefore not even leave an empty box behind.
  const QStringList before = treeOf(g().dataRoot);

  for (const QString& t : {g().folder + "/...txt", g().folder + "/..txt", g().folder + "/"}) {
    const auto failure = nork::moveToTrash(t);
    ASSERT_FALSE(failure) << t.toStdString();
    EXPECT_TRUE(failure.error().endsWith("недопустима назва файлу")) << failure.error().toStdString();
    EXPECT_FALSE(nork::moveAudioToTrash(t, {}));
  }
  // These are an empty name, the folder itself, its parent, a path that climbs out, and a name
  // with a zero character, at which a C string would end.
  for (const QString& name :
       {QString(), QString("."), QString(".."), QString("../Транскрибації"), QString("a") + QChar(0)})
    EXPECT_FALSE(nork::restoreFromTrash(name)) << name.toStdString();
  EXPECT_FALSE(nork::moveAudioToTrash(transcript(), {g().audioDir + "/.."}));
  EXPECT_EQ(treeOf(g().dataRoot), before);
}

TEST_F(Quarantine, ABoxThatLeadsElsewhereIsNotUsed) {
  // A box folder that is a link to a folder outside the quarantine.
  const QString outside = home.file("outside");
  put(outside + "/at.txt", "2020-01-01T00:00:00Z");
  // The file has the name the transcript would get in the box, so a move that followed the link
  // would replace it.
  put(outside + "/doc/" + kStem + ".txt", "precious");
  QDir().mkpath(g().trashDir);
  ASSERT_TRUE(QFile::link(outside, box()));
  put(transcript(), "t");

  const auto failure = nork::moveToTrash(transcript());
  ASSERT_FALSE(failure);
  EXPECT_TRUE(failure.error().endsWith("шлях виходить за межі своєї теки")) << failure.error().toStdString();
  EXPECT_EQ(bytesOf(outside + "/doc/" + kStem + ".txt"), QByteArray("precious"));
  EXPECT_EQ(bytesOf(transcript()), QByteArray("t"));
  EXPECT_FALSE(nork::restoreFromTrash(kStem));
  EXPECT_EQ(bytesOf(transcript()), QByteArray("t"));

  // Purging the expired box removes the link, never what it leads to.
  nork::purgeTrash(utc(2030, 1, 1, 0, 0, 0));
  EXPECT_FALSE(nork::entryExists(box()));
  EXPECT_EQ(bytesOf(outside + "/doc/" + kStem + ".txt"), QByteArray("precious"));
}

TEST_F(Quarantine, QuarantineDays) {
  // The text is trimmed and read as a whole number with at most one sign. What does not fit 64
  // bits falls back to 7, while zero and negative numbers are returned as they are.
  const struct {
    const char* text;
    qint64 days;
  } cases[] = {
      {" 12 \n", 12},
      {"", 7},
      {"12 днів", 7},
      {"1.5", 7},
      {"-3", -3},
      {"+5", 5},
      {"0", 0},
      {"-", 7},
      {"+-1", 7},
      {"0x10", 7},
      {"١٢", 7},
      {"9223372036854775807", std::numeric_limits<qint64>::max()},
      {"9223372036854775808", 7},
      {"-9223372036854775808", std::numeric_limits<qint64>::min()},
      {"-9223372036854775809", 7},
  };
  EXPECT_EQ(nork::quarantineDays(), 7);
  for (const auto& c : cases) {
    put(g().quarantineFile, c.text);
    EXPECT_EQ(nork::quarantineDays(), c.days) << c.text;
  }
}

}  // namespace
