/*
 * Checks that a recording's base, file name and stem come from its start in local time, and that
 * the seconds in them lead from a stem to its own audio when two recordings begin in the same
 * minute.
 */
#include <gtest/gtest.h>

#include "core/file_moves.h"
#include "core/globals.h"
#include "library/meeting_files.h"
#include "recorder/recording_names.h"
#include "temp_home.h"

namespace {

TEST(RecordingNames, NamesComeFromTheLocalStart) {
  nork::test::TempHome home;
  home.installGlobals("kalyn");
  // 12:05:12 UTC is 14:05:12 in Kyiv (the tests' time zone) in March.
  const QDateTime start(QDate(2025, 3, 7), QTime(12, 5, 12), Qt::UTC);
  EXPECT_EQ(nork::recordingBase(start), "20250307 140512-Nork");
  EXPECT_EQ(nork::recordingName(start), "20250307 140512-Nork.aac");
  EXPECT_EQ(nork::recordingStem(start), "2025-03-07 14-05 — Запис Nork 140512");
  EXPECT_EQ(nork::recorderTmpDir(), nork::globals().audioDir + "/tmp");
}

TEST(RecordingNames, ARecordingsAudioBelongsToItsMeeting) {
  nork::test::TempHome home;
  home.installGlobals("kalyn");
  const QDateTime start(QDate(2025, 3, 7), QTime(14, 5, 12));
  // 14:05:42, so both stems share 14-05 and only their endings, 140512 and 140542, tell them
  // apart.
  const QDateTime sameMinute = start.addSecs(30);
  const QString audio = nork::globals().audioDir + "/" + nork::recordingName(start);
  // The tmp folder lies inside audioDir, so this also ensures the directory where the two empty
  // files are created next.
  ASSERT_TRUE(nork::makeFolder(nork::recorderTmpDir()));
  QFile(audio).open(QIODevice::WriteOnly);
  QFile(nork::globals().audioDir + "/" + nork::recordingName(sameMinute)).open(QIODevice::WriteOnly);

  const auto parts = nork::trashParts(nork::recordingStem(start));
  ASSERT_EQ(parts.size(), 19);
  EXPECT_EQ(parts.last(), (nork::TrashPart{audio, "audio"}));
}

}  // namespace
