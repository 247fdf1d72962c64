#include <gtest/gtest.h>

#include "library/pending_audio.h"
#include "model_fixture.h"

namespace {

using nork::Importing;
using nork::test::bytesOf;
using nork::test::put;

const QString kStem = "2025-03-07 14-05 — Нарада";
const QString kFirst = "20250307 140512 — Нарада.m4a";
const QString kSecond = "20250307 140559 — Нарада.m4a";

class Pending : public nork::test::ModelFixture {};

TEST_F(Pending, TheWorkingStemAddsARowOnlyWhenNoRowCarriesIt) {
  const Importing row{"імпорт", "імпорт.mp3", ""};
  struct Case {
    const char* what;
    QString working;
    QList<Importing> rows;
  };
  const Case cases[] = {
      {"idle transcriber", "", {row}},
      {"working on the import", "імпорт", {row}},
      {"working on another meeting", "інша", {row, Importing{"інша", "", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nork::pendingRows({row}, c.working), c.rows);
  }
}

// The worker's stem becomes a pending row, and a row a path: a stem that is
// not one plain name of the transcript folder is left out, with a log line.
TEST_F(Pending, AWorkingNameThatLeadsOutOfTheFolderIsNoRow) {
  static QStringList logged;
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
  for (const QByteArray& planted : {QByteArray("../../../поза межами"), QByteArray("/etc/passwd"),
                                    QByteArray(".."), QByteArray("Нарада/підтека")}) {
    SCOPED_TRACE(planted.toStdString());
    logged.clear();
    put(nork::globals().workingFile, planted + "\n");
    m->reload();
    EXPECT_EQ(m->working(), "");
    EXPECT_TRUE(m->pending().isEmpty());
    EXPECT_EQ(logged.filter("working.txt").size(), 1) << logged.join(" | ").toStdString();
  }
  qInstallMessageHandler(previous);
  put(nork::globals().workingFile, kStem.toUtf8());
  m->reload();
  EXPECT_EQ(m->working(), kStem);
}

TEST_F(Pending, AListedMeetingIsNotPendingWhateverRowsRemain) {
  m->importing.set({{"готова", "Запис", ""}, {"чекає", "Запис", ""}});
  m->working.set("в роботі");
  transcriber.transcript("готова");
  m->items.set({t("готова")});
  EXPECT_FALSE(m->isPending(t("готова")));
  EXPECT_TRUE(m->isPending(t("чекає")));
  EXPECT_TRUE(m->isPending(t("в роботі")));
  EXPECT_FALSE(m->isPending(t("інша")));
}

TEST_F(Pending, ATrackedRecordingIsListedAndOpenedOnce) {
  m->trackRecording("", kFirst);
  EXPECT_TRUE(m->importing().isEmpty());

  m->trackRecording(kStem, kFirst);
  m->trackRecording(kStem, kFirst);
  EXPECT_EQ(m->importing(), (QList<Importing>{{kStem, "Запис", kFirst}}));
  EXPECT_EQ(m->selected(), t(kStem));
  EXPECT_EQ(m->tab(), nork::MeetingTab::overview);
}

// Rows kept in memory are lost to a restart: whatever audio has no transcript
// is listed again from the disk, at the first pass of a new program and at
// every pass after.
TEST_F(Pending, AudioWithoutATranscriptIsListedFromTheDisk) {
  const QString recorded = "20250307 140512-Nork.m4a";
  const QString recordedStem = "2025-03-07 14-05 — Запис Nork 140512";
  const QString imported = "Нарада з бухгалтерією — травень, остаточна версія.mp3";
  const QString importedStem = "Нарада з бухгалтерією — травень, остаточна версія";
  transcriber.audio(recorded);
  transcriber.audio(kFirst);
  transcriber.audio(kSecond);  // the same meeting: one row
  transcriber.audio(imported);
  transcriber.audio("20250308 090000-Nork.m4a");  // transcribed
  transcriber.transcript("2025-03-08 09-00 — Запис Nork 090000");
  transcriber.audio("20250309 090000-Nork.m4a");  // failed: shown through failed.txt
  transcriber.failed("20250309 090000-Nork.m4a\n");
  transcriber.audio(".20250310 090000-Nork.m4a");  // still being written
  put(g().audioDir + "/примітка.txt", "не аудіо");

  m->reload();
  // In the order of the audio's names.
  const QList<Importing> rows{
      {kStem, "Запис", kFirst}, {recordedStem, "Запис", recorded}, {importedStem, imported, imported}};
  EXPECT_EQ(m->importing(), rows);
  EXPECT_TRUE(m->isPending(t(recordedStem)));
  EXPECT_EQ(m->importError(), "");
  m->reload();
  EXPECT_EQ(m->importing(), rows) << "a second pass adds nothing";

  // A row of the recorder is kept as it is; a transcript ends the rows of its meeting.
  m->importing.set({{recordedStem, "Запис", recorded}});
  transcriber.transcript(kStem);
  m->reload();
  EXPECT_EQ(m->importing(),
            (QList<Importing>{{recordedStem, "Запис", recorded}, {importedStem, imported, imported}}));
}

TEST_F(Pending, OnlyTheFailedAudioIsHandedBackAndOtherLinesStay) {
  transcriber.audio(kFirst);
  transcriber.audio(kSecond);
  transcriber.failed((kSecond + "\r\n" + kFirst + "\nінший.m4a").toUtf8());
  transcriber.seen(("512 " + kFirst + "\n900 x" + kFirst + "\n1024 " + kSecond + "\n").toUtf8());

  // The line with a carriage return does not name the file.
  EXPECT_EQ(m->failedAudio(t(kStem)), QStringList{g().audioDir + "/" + kFirst});

  const int tick = m->tick();
  m->retryAudio(t(kStem));
  EXPECT_EQ(bytesOf(g().failedFile), (kSecond + "\r\nінший.m4a").toUtf8());
  EXPECT_EQ(bytesOf(g().seenFile), ("900 x" + kFirst + "\n1024 " + kSecond + "\n").toUtf8());
  EXPECT_EQ(m->tick(), tick + 1);
  EXPECT_TRUE(m->failedAudio(t(kStem)).isEmpty());
  EXPECT_EQ(m->audioFiles(t(kStem)).size(), 2);  // the audio itself is not touched
}

TEST_F(Pending, ARetryWithoutFailedAudioLeavesTheListsAndStillTicks) {
  transcriber.failed("інший.m4a\n");
  const int tick = m->tick();
  m->retryAudio(t(kStem));  // no seen.txt at all
  EXPECT_EQ(bytesOf(g().failedFile), QByteArray("інший.m4a\n"));
  EXPECT_FALSE(bytesOf(g().seenFile).has_value());
  EXPECT_EQ(m->tick(), tick + 1);
}

}  // namespace
