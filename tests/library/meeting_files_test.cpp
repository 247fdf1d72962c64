/*
 * Checks which files belong to a meeting, worked out from the stem of its transcript. The path
 * helpers and fullText cover single files and the kinds of description; trashParts lists
 * everything the meeting owns, pairing each path with the name of the part it goes to. Its list is
 * a fixed run of paths, followed by audio and earlier copies found on disk. Audio is matched by
 * two separate rules, one for recordings and one for titles, and the tests keep their results
 * apart.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "core/globals.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "temp_home.h"

namespace {

using nork::Kind;
using nork::TrashPart;
using nork::test::put;

class MeetingFiles : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("kalyn"); }
  const nork::Globals& g() const { return nork::globals(); }
  QString transcript(const QString& stem) const { return g().folder + "/" + stem + ".txt"; }
  // Takes the audio entries out of trashParts and cuts off the folder and its slash. The order is
  // kept, because the audio test tells the two matching rules apart by position.
  QStringList audioOf(const QString& stem) const {
    QStringList out;
    for (const TrashPart& p : nork::trashParts(stem))
      if (p.to == "audio") out << p.from.mid(g().audioDir.size() + 1);
    return out;
  }
  nork::test::TempHome home;
};

TEST_F(MeetingFiles, KindsAreBuiltFromTheirExactIds) {
  ASSERT_EQ(Kind::allCases(), (QList<Kind>{Kind::Short, Kind::Long, Kind::Problems}));
  EXPECT_EQ(Kind::fromId("короткий опис"), Kind(Kind::Short));
  EXPECT_EQ(Kind::fromId("довгий опис"), Kind(Kind::Long));
  EXPECT_EQ(Kind::fromId("проблеми зустрічі"), Kind(Kind::Problems));
  // An id must match to the letter: another case, the title in place of the id, or one blank at
  // the end gives no kind.
  for (const char* other : {"Короткий опис", "Проблеми", "короткий опис ", "", "short"})
    EXPECT_FALSE(Kind::fromId(QString::fromUtf8(other))) << other;

  EXPECT_EQ(Kind(Kind::Problems).title(), "Проблеми");
  // Needs hashing and equality to agree, so that Short given twice is stored once.
  QSet<Kind> set{Kind::Short, Kind::Short, Kind::Long};
  EXPECT_EQ(set.size(), 2);
}

TEST_F(MeetingFiles, PromptIsTheRulesThenTheInstruction) {
  for (const Kind kind : Kind::allCases()) {
    const QString prompt = kind.prompt();
    // One blank parts the rules from the instruction. Just the first letters of the instruction
    // are checked, as its verb differs between kinds.
    ASSERT_TRUE(prompt.startsWith(g().rules + " Напи") || prompt.startsWith(g().rules + " Випиши"))
        << prompt.toStdString();
  }
  EXPECT_TRUE(Kind(Kind::Short)
                  .prompt()
                  .endsWith("**Імʼя:** що робить. Якщо не прозвучало, хто саме, пиши "
                            "**Не визначено:** і дію, імені не вгадуй. Без довгих "
                            "абзаців."));
  // The firm rule of the other workspace travels inside the rules.
  home.installGlobals("stev");
  // The rules are taken from the globals at the time of the call, so switching the workspace is
  // enough to change the prompt of the same kind.
  EXPECT_TRUE(Kind(Kind::Long).prompt().contains("СТЕПОВИР"));
}

TEST_F(MeetingFiles, DescriptionFilesLieInTheTranscriptFolder) {
  // Just the stem of the given path counts. Its folder, /elsewhere, is dropped in favour of the
  // one in the globals.
  EXPECT_EQ(nork::descFile("/elsewhere/2025-03-07 14-05 — Нарада.txt", Kind::Problems),
            g().folder + "/2025-03-07 14-05 — Нарада · проблеми зустрічі.md");
  // The last extension alone is cut off, so the dot inside "a.b" stays in the stem.
  EXPECT_EQ(nork::descFile(transcript("a.b"), Kind::Short), g().folder + "/a.b · короткий опис.md");
  // A name that cannot be a stem gives no path at all.
  EXPECT_EQ(nork::descFile("/f/...txt", Kind::Short), QString());
  // Without ".txt" this name leaves ".", and the one above leaves "..". Joined to a folder they
  // would mean that folder itself or its parent, not something of the meeting.
  EXPECT_EQ(nork::attachBox("/f/..txt"), QString());
  EXPECT_EQ(nork::attachBox(transcript("x")), g().attachDir + "/x");
  EXPECT_EQ(nork::chatFile(transcript("x")), g().chatsDir + "/x.json");
  EXPECT_EQ(nork::suggestFile(transcript("x")), g().suggestDir + "/x.json");
}

TEST_F(MeetingFiles, FullTextOfTranscriptAndDescriptions) {
  const QString t = transcript("m");
  EXPECT_FALSE(nork::fullText(t));
  for (const Kind kind : Kind::allCases()) EXPECT_FALSE(nork::fullText(t, kind));

  // A byte that is not UTF-8 is dropped from the text and does not make the reading fail.
  put(t, "текст\xff");
  EXPECT_EQ(nork::fullText(t), "текст");

  put(nork::descFile(t, Kind::Short), " \n\t\n");
  put(nork::descFile(t, Kind::Long), "");
  put(nork::descFile(t, Kind::Problems), " \n\n");
  put(g().notesDir + "/m.md", "B");
  // For Short and Long a file that exists is a text, even when blank or empty.
  EXPECT_EQ(nork::fullText(t, Kind::Short), " \n\t\n");
  EXPECT_EQ(nork::fullText(t, Kind::Long), "");
  // Problems is stricter: a description of blanks counts as missing, and the note "B" alone does
  // not make up for it.
  EXPECT_FALSE(nork::fullText(t, Kind::Problems));

  put(nork::descFile(t, Kind::Problems), "A\n");
  // The notes follow the description with a single line break between them. Once they are gone the
  // description is returned as stored, its final newline included.
  EXPECT_EQ(nork::fullText(t, Kind::Problems), "A\nB");
  QFile::remove(g().notesDir + "/m.md");
  EXPECT_EQ(nork::fullText(t, Kind::Problems), "A\n");
}

TEST_F(MeetingFiles, EveryFileOfAMeetingInItsFixedOrder) {
  const QString s = "Нарада";
  const nork::Globals& gl = g();
  // None of these files is made in the test: the fixed paths are listed whether they exist or not,
  // so whoever uses the list must expect missing ones. There are 18, a number the audio test
  // relies on.
  const QList<TrashPart> expected{
      {gl.folder + "/Нарада.txt", "doc"},
      {gl.folder + "/Нарада.pdf", "doc"},
      {gl.folder + "/Нарада · короткий опис.md", "doc"},
      {gl.folder + "/Нарада · довгий опис.md", "doc"},
      {gl.folder + "/Нарада · проблеми зустрічі.md", "doc"},
      {gl.notesDir + "/Нарада.md", "notes"},
      {gl.chatsDir + "/Нарада.json", "chats"},
      {gl.manualDir + "/Нарада.txt", "manual"},
      {gl.manualDir + "/Нарада.json", "manual"},
      {gl.sectionsDir + "/Нарада.json", "sections"},
      {gl.folder + "/Нарада · оформлено.md", "doc"},
      {gl.marksDir + "/Нарада.json", "marks"},
      {gl.contextDir + "/Нарада.txt", "context"},
      {gl.suggestDir + "/Нарада.json", "suggest"},
      {gl.dismissDir + "/Нарада.json", "dismiss"},
      {gl.attachDir + "/Нарада", "attach"},
      {gl.tasksDir + "/Нарада.json", "tasks"},
      {gl.srtDir + "/Нарада.srt", "srt"},
  };
  // No audio folder yet, then one with a file that only a dated stem could match.
  EXPECT_EQ(nork::trashParts(s), expected);
  put(gl.audioDir + "/ Нарада.m4a");
  put(gl.audioDir + "/20250307 140512 — Нарада.m4a");
  EXPECT_EQ(nork::trashParts(s), expected);

  // Earlier transcripts kept aside belong to it too; another meeting's do not.
  put(gl.folder + "/Нарада.txt.before-20250308-090000");
  // Written after the later copy, yet expected before it, so the order comes from the names and
  // not from when the files were made.
  put(gl.folder + "/Нарада.txt.before-20250307-140000");
  put(gl.folder + "/Нарада 2.txt.before-20250307-140000");
  put(gl.folder + "/Нарада.txt.after");
  // So are the shaped texts kept before speakers were named.
  put(gl.folder + "/Нарада · оформлено.md.before-20250308-100000");
  put(gl.folder + "/Нарада 2 · оформлено.md.before-20250308-100000");
  QList<TrashPart> withCopies = expected;
  // Copies stand behind the fixed paths in the order of their names. The shaped text comes first
  // because a blank sorts before a dot. "Нарада 2" stays out, since the stem must be followed
  // directly by the ending of the file, and ".after" is not the mark of a copy.
  withCopies << TrashPart{gl.folder + "/Нарада · оформлено.md.before-20250308-100000", "doc"}
             << TrashPart{gl.folder + "/Нарада.txt.before-20250307-140000", "doc"}
             << TrashPart{gl.folder + "/Нарада.txt.before-20250308-090000", "doc"};
  EXPECT_EQ(nork::trashParts(s), withCopies);
}

TEST_F(MeetingFiles, UnsafeStemsNameNoFiles) {
  put(g().audioDir + "/ x.m4a");
  // Such a stem gives an empty list, without even the fixed paths. Joined to a folder, ".." or
  // "a/b" would point outside the meeting's own files, and these paths are meant to be moved away.
  for (const QString& stem : {QString(), QString("."), QString(".."), QString("../x — y"), QString("a/b"),
                              QString("x") + QChar(0) + " — y"})
    EXPECT_TRUE(nork::trashParts(stem).isEmpty()) << stem.toStdString();
}

TEST_F(MeetingFiles, AudioFilesOfAMeeting) {
  // The list mixes near misses: another second, minute or day, endings in capitals, a hidden file,
  // a name without an extension and one that is not audio. Each stem below must pick its own files
  // out of the same folder.
  const QStringList files{
      "20250307 140512-Nork.aac",
      "20250307 140512-Nork.m4a",
      "20250307 140512-Nork.sys.caf",
      "20250307 140512-Nork.sys.CAF",
      "20250307 140512-x.M4A",
      "20250307 140513-Nork.aac",
      "20250306 140512-Nork.aac",
      "20250307 140559-Nork.aac",
      "20250307 140612-Nork.aac",
      "20250307 140512-Nork.mp3",
      "20250307 140512 — Запис Nork 140512.M4A",
      "20250307 140512 — Запис Nork 140512.aac",
      "20250307 140512 — Нарада.m4a",
      "20250307 140512 — Нарада.FLAC",
      "20250307 140512 — Нарада 2.m4a",
      "20250307 140612 — Нарада.m4a",
      "20250307 140512 — Нарада.txt",
      "20250307 140512 — Нарада",
      ".20250307 140512 — Нарада.m4a",
      " x — Тест.m4a",
      "x — Тест.m4a",
  };
  for (const QString& f : files) put(g().audioDir + "/" + f);

  const struct {
    QString stem;
    // The files expected from each rule, kept apart because a file found by both appears in both
    // lists. For the first stem "20250307 140512 — Запис Nork 140512.aac" is such a file, so six
    // and two make eight entries.
    QStringList byRecording, byTitle;
  } cases[] = {
      // The recording rule looks only at the start of the name and compares the
      // extension exactly; the title rule lower-cases it. A file both take is listed
      // twice. A system track kept beside its recording ("caf") belongs to it.
      {"2025-03-07 14-05 — Запис Nork 140512",
       {"20250307 140512-Nork.aac", "20250307 140512-Nork.m4a", "20250307 140512-Nork.sys.caf",
        "20250307 140512 — Запис Nork 140512.aac", "20250307 140512 — Нарада.m4a",
        "20250307 140512 — Нарада 2.m4a"},
       {"20250307 140512 — Запис Nork 140512.M4A", "20250307 140512 — Запис Nork 140512.aac"}},
      // Nothing after the recording words: every m4a, aac or caf file of that minute,
      // whichever meeting it belongs to.
      {"2025-03-07 14-05 — Запис Nork",
       {"20250307 140512-Nork.aac", "20250307 140512-Nork.m4a", "20250307 140512-Nork.sys.caf",
        "20250307 140513-Nork.aac", "20250307 140559-Nork.aac", "20250307 140512 — Запис Nork 140512.aac",
        "20250307 140512 — Нарада.m4a", "20250307 140512 — Нарада 2.m4a"},
       {}},
      {"2025-03-07 14-05 — Нарада", {}, {"20250307 140512 — Нарада.m4a", "20250307 140512 — Нарада.FLAC"}},
      // No date: both keys are empty and only names beginning with a blank can match.
      {"Нарада — Тест", {}, {" x — Тест.m4a"}},
      {"Нарада", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stem.toStdString());
    const QStringList found = audioOf(c.stem);
    // The size is asserted before the list is cut by position: with a wrong count the cut would
    // put matches under the wrong rule.
    ASSERT_EQ(found.size(), c.byRecording.size() + c.byTitle.size()) << found.join(" | ").toStdString();
    // Listing order is the file system's; the recording rule's matches come first.
    QStringList first = found.mid(0, c.byRecording.size()), second = found.mid(c.byRecording.size());
    QStringList rec = c.byRecording, title = c.byTitle;
    // Sorting happens after the cut, so it evens out the order of the listing within a rule
    // without mixing the two rules.
    first.sort(), second.sort(), rec.sort(), title.sort();
    EXPECT_EQ(first, rec);
    EXPECT_EQ(second, title);
    // Audio adds to the 18 fixed paths and replaces none of them.
    EXPECT_EQ(nork::trashParts(c.stem).size(), 18 + found.size());
  }
}

TEST_F(MeetingFiles, DateKeysKeepNumbersOfAnyScript) {
  // Arabic-Indic digits are numbers too; the hyphens and blanks are dropped.
  const QString stem = QString::fromUtf8("٢٠٢٥-٠٣-٠٧ ١٤-٠٥ — Нарада");
  // The digits are kept as written and not turned into 0 to 9. The stem's key therefore matches
  // the name in the same script, and the file 20250307 140500, which states the same date and
  // minute, is left out.
  put(g().audioDir + "/" + QString::fromUtf8("٢٠٢٥٠٣٠٧ ١٤٠٥٠٠ — Нарада.m4a"));
  put(g().audioDir + "/20250307 140500 — Нарада.m4a");
  EXPECT_EQ(audioOf(stem), QStringList{QString::fromUtf8("٢٠٢٥٠٣٠٧ ١٤٠٥٠٠ — Нарада.m4a")});
}

}  // namespace
