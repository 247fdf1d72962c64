/*
 * Checks how the path of an imported file becomes a readable name, and how that name and the
 * file's modification time make the two stems its transcript and audio are kept under. importName
 * is tried alone on awkward file names. importStems runs in a temporary home whose transcript and
 * audio folders are refilled for each case, because the files there and the claims passed in
 * decide whether the name gets a number.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "core/globals.h"
#include "core/graphemes.h"
#include "file_fixture.h"
#include "import_fixtures.h"
#include "library/import_names.h"
#include "temp_home.h"

namespace {

using nork::ImportClaims;
using nork::importName;
using nork::ImportStems;
using nork::importStems;
using nork::test::put;

TEST(ImportNames, TheNameIsTheCleanedFileName) {
  const QString thumb = QString::fromUtf8("👍🏽");  // one character of four code units
  struct Case {
    const char* what;
    QString file;
    QString name;
  };
  // A colon turns into a blank and an em dash into a hyphen, and blanks inside the name are not
  // merged: "План: етап" comes out with two blanks. A name with nothing left after cleaning
  // becomes "Завантажений файл".
  const Case cases[] = {
      {"plain", "Нарада з відділом.m4a", "Нарада з відділом"},
      {"colon and em dash", "План: етап 1 — бюджет.mp3", "План  етап 1 - бюджет"},
      {"only the last extension goes", "звіт.v2.docx", "звіт.v2"},
      {"a leading dot is no extension", ".приховане", ".приховане"},
      {"line feed", "перший\nдругий.txt", "перший другий"},
      {"tab and other line breaks", "а\tб\rв\u2028г\u2029ґ\x0Bд.m4a", "а б в г ґ д"},
      {"format characters", "Нарада\u202Eа4m\u200Bб\u2066в\u2069\uFEFF.mp3", "Нарада а4m б в"},
      {"blanks of any kind trimmed", "\t Нарада\u00A0.wav", "Нарада"},
      {"canonical composition", QString::fromUtf8("Зустріч \u0438\u0306.m4a"),
       QString::fromUtf8("Зустріч й")},
      {"cut to 80 characters", thumb.repeated(100) + ".mp3", thumb.repeated(80)},
      {"only colons and blanks", " : :: .mp3", "Завантажений файл"},
      {"nothing before the extension", ".mp3", ".mp3"},
      // Behind the stamp a leading "— " would be a second separator.
      {"a leading em dash", "— підсумки.mp3", "- підсумки"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(importName("/джерело/" + c.file), c.name);
  }
}

class ImportStemsTest : public ::testing::Test {
 protected:
  // The globals go first, since g() and the stems depend on the temporary home. The time is set by
  // hand because it ends up in the stems: 09:05:12 gives "09-05" in day and "090512" in stamp.
  void SetUp() override {
    home.installGlobals();
    source = home.write("src/Нарада з відділом.m4a", "audio");
    nork::test::setModified(source, QDateTime(QDate(2025, 3, 14), QTime(9, 5, 12)));
  }
  const nork::Globals& g() const { return nork::globals(); }

  nork::test::TempHome home;
  QString source;
  const QString day = "2025-03-14 09-05 — ";
  const QString stamp = "20250314 090512 — ";
  const QString name = "Нарада з відділом";
};

TEST_F(ImportStemsTest, NamesComeFromTheModificationTimeInLocalTime) {
  EXPECT_EQ(importStems(source), (ImportStems{day + name, stamp + name}));
}

TEST_F(ImportStemsTest, ANameTakenByATranscriptAudioOrAClaimIsNumbered) {
  struct Case {
    const char* what;
    QStringList files;  // under the data root
    ImportClaims claims;
    QString chosen;
  };
  // A number goes on both stems together, even when just one of them is taken. With the transcript
  // holding the bare name and audio holding " 2", the first number free in both is 3.
  const Case cases[] = {
      {"a transcript of the same minute", {"transcripts/" + day + name + ".txt"}, {}, name + " 2"},
      {"audio of the same second in another format", {"audio/" + stamp + name + ".flac"}, {}, name + " 2"},
      {"audio of another second does not count", {"audio/20250314 090513 — " + name + ".m4a"}, {}, name},
      {"a video's name does not count", {"audio/" + stamp + name + ".mp4"}, {}, name},
      {"numbers go on until one is free",
       {"transcripts/" + day + name + ".txt", "audio/" + stamp + name + " 2.wav"},
       {},
       name + " 3"},
      {"a running import's stem", {}, {{day + name}, {}}, name + " 2"},
      {"a running import's base", {}, {{}, {stamp + name, stamp + name + " 2"}}, name + " 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left by the case before would take names here and shift the expected number.
    QDir(g().folder).removeRecursively();
    QDir(g().audioDir).removeRecursively();
    for (const QString& f : c.files) {
      const QString dir = f.section('/', 0, 0) == "audio" ? g().audioDir : g().folder;
      put(dir + "/" + f.section('/', 1));
    }
    EXPECT_EQ(importStems(source, c.claims), (ImportStems{day + c.chosen, stamp + c.chosen}));
  }
}

}  // namespace
