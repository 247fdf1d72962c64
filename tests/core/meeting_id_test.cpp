/*
 * Checks how a transcript's path, file name and stem relate, which names may serve as a single
 * path component, and where a transcript is placed.
 */
#include <gtest/gtest.h>

#include "core/meeting_id.h"
#include "temp_home.h"

namespace {

// Only the last extension is cut, and a leading dot starts none: "a.b.txt" gives "a.b", ".hidden"
// stays whole.
TEST(MeetingId, StemsAndNames) {
  const struct {
    QString path, stem, fileName;
  } cases[] = {
      {"/f/2025-03-07 12-05 — Нарада.txt", "2025-03-07 12-05 — Нарада", "2025-03-07 12-05 — Нарада.txt"},
      {"/f/a.b.txt", "a.b", "a.b.txt"},
      {"/f/noext", "noext", "noext"},
      {"/f/.hidden", ".hidden", ".hidden"},
      {"/f/...txt", "..", "...txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(nork::stemOf(c.path), c.stem) << c.path.toStdString();
    EXPECT_EQ(nork::fileNameOf(c.path), c.fileName) << c.path.toStdString();
  }
}

TEST(MeetingId, SafeNames) {
  for (const char* ok : {"a", "2025-03-07 12-05 — Нарада", ".hidden", "a..b", "..."})
    EXPECT_TRUE(nork::isSafeName(ok)) << ok;
  // The zero character is added as a QChar, because a C string literal would end there.
  for (const QString& bad :
       {QString(), QString("."), QString(".."), QString("a/b"), QString("/"), QString("a") + QChar(0) + "b"})
    EXPECT_FALSE(nork::isSafeName(bad)) << bad.toStdString();
}

TEST(MeetingId, TranscriptLivesInTheFolder) {
  nork::test::TempHome home;
  // Comes first: transcriptFor is given only a name, so the folder must already be set.
  home.installGlobals("kalyn");
  EXPECT_EQ(nork::transcriptFor("x"), home.path() + "/whisper/kalyn/Транскрибації/x.txt");
}

}  // namespace
