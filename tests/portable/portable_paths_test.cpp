// The portable switch and the paths of the speech engine, in a temporary home.
#include <gtest/gtest.h>

#include <QUrl>

#include "net/auth_store.h"
#include "portable/portable_paths.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

// Checks against real files in a temporary home when portable mode is on, where the engine's paths
// lead, which whisper-cli is picked and what is reported when a piece is missing. Each test builds
// its own TempHome, and those that use the argument-free path functions call installGlobals first,
// so that the paths fall inside that home. The switch is tried first as a function of its two
// inputs, then through portable(), which keeps one answer for the process.
TEST(Portable, SwitchFollowsTheVariableThenTheSeparateProgram) {
  TempHome home;
  const QString program = home.file("whisper/bin/nork-kalyn");
  struct Case {
    const char* name;
    std::optional<QString> env;
    const char* program;  // "", "file" or "folder"
    bool portable;
  };
  const QList<Case> cases = {
      {"no variable, no program", std::nullopt, "", true},
      {"no variable, program", std::nullopt, "file", false},
      {"no variable, folder in its place", std::nullopt, "folder", false},
      {"1 wins over the program", "1", "file", true},
      {"0 is ignored", "0", "", true},
      {"0 is ignored, program", "0", "file", false},
      {"true is not 1", "true", "file", false},
      {"empty is not 1", "", "folder", false},
  };
  for (const Case& c : cases) {
    // A case may leave a file or a folder here, and each call removes only its own kind, so both
    // are needed before the next case.
    QDir(program).removeRecursively();
    QFile::remove(program);
    // Wrapping in QByteArray compares the text; a bare == on const char* would compare pointers.
    if (QByteArray(c.program) == "file") home.write("whisper/bin/nork-kalyn", "#!/bin/sh\n");
    if (QByteArray(c.program) == "folder") QDir().mkpath(program);
    EXPECT_EQ(portableSwitch(c.env, home.path()), c.portable) << c.name;
  }
}

TEST(Portable, SwitchIsReadOnceForTheProcess) {
  TempHome home;
  home.installGlobals("kalyn");
  ScopedEnv unset("NORK_PORTABLE", QByteArray());
  QFile::remove(home.file("whisper/bin/nork-kalyn"));
  // This call fixes the answer, so the program must be gone before it. A fresh look after the
  // write below would give false, as in the table's program rows.
  EXPECT_TRUE(portable());
  home.write("whisper/bin/nork-kalyn", "");
  EXPECT_TRUE(portable());  // installing the program takes effect at the next launch
}

TEST(Portable, PathsUnderTheHomeAndTheDataRoot) {
  TempHome home;
  home.installGlobals("kalyn");
  EXPECT_EQ(authFile(), home.file("whisper/kalyn/auth.json"));
  EXPECT_EQ(modelDest(), home.file("whisper/models/ggml-large-v3-turbo.bin"));
  EXPECT_EQ(QUrl(modelURL).fileName(), "ggml-large-v3-turbo.bin");
  EXPECT_EQ(qstrlen(modelURL), 81u);
  // A SHA-256 digest is 32 bytes, so 64 hex digits; the length shows a cut constant, not a wrong
  // digit.
  EXPECT_EQ(qstrlen(modelSHA256), 64u);
}

TEST(Portable, WhisperToolIsTheFirstExecutableCandidate) {
  TempHome home;
  home.installGlobals("kalyn");
  const QString plain = home.write("bundle/whisper-cli", "data");
  const QString folder = home.file("folder/whisper-cli");
  QDir().mkpath(folder);
  // A folder with the execute bit shows that the bit alone is not enough: a candidate must also be
  // a file.
  QFile(folder).setPermissions(QFile::permissions(folder) | QFile::ExeOwner);
  const QString tool = home.write("whisper/src/build/bin/whisper-cli", "#!/bin/sh\n");
  ASSERT_TRUE(QFile(tool).setPermissions(QFile::permissions(tool) | QFile::ExeOwner));

  EXPECT_EQ(firstExecutable({plain, folder, tool}), tool);
  EXPECT_EQ(firstExecutable({plain, folder}), std::nullopt);
  EXPECT_EQ(whisperCliCandidates().last(), tool);
  EXPECT_EQ(whisperCliPath(), tool);
}

// Each missing file of the speech engine is named with the place where it is
// looked for; nothing is said once both are there.
TEST(Portable, SpeechEngineGapNamesTheMissingFileAndItsPlace) {
  TempHome home;
  home.installGlobals("kalyn");
  const QString cli = home.file("whisper/src/build/bin/whisper-cli");
  // The message shows the cleaned path, so the raw candidate is normalised before comparing.
  const QString bundled = QDir::cleanPath(whisperCliCandidates().first());
  const QString model = home.file("whisper/models/ggml-large-v3-turbo.bin");
  const QString noCli =
      "Не знайдено програму розпізнавання whisper-cli. Її шукають тут: " + bundled + " або " + cli;
  const QString noModel = "Не знайдено модель розпізнавання. Її чекають тут: " + model;

  EXPECT_EQ(speechEngineGap(), noCli + "\n" + noModel);
  // The flag rewords only the model's line; the program's line stays the same and stays first.
  EXPECT_EQ(speechEngineGap(true), noCli + "\nМодель розпізнавання ще завантажується: " + model);

  // Five bytes are enough to close this gap: the message depends on the file being there, not on
  // its digest.
  home.write("whisper/models/ggml-large-v3-turbo.bin", "model");
  EXPECT_EQ(speechEngineGap(), noCli);

  home.write("whisper/src/build/bin/whisper-cli", "#!/bin/sh\n");
  // Setting exactly read and write drops any execute bit, so the program is found but cannot run,
  // which has its own message.
  ASSERT_TRUE(QFile(cli).setPermissions(QFile::ReadOwner | QFile::WriteOwner));
  EXPECT_EQ(speechEngineGap(),
            "Програма розпізнавання " + cli + " не запускається: немає права на виконання");

  ASSERT_TRUE(QFile(cli).setPermissions(QFile::permissions(cli) | QFile::ExeOwner));
  EXPECT_EQ(speechEngineGap(), "");
  EXPECT_EQ(speechEngineGap(true), "");
}

}  // namespace
}  // namespace nork::test
