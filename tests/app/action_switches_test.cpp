#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>

#include "core/globals.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "program_run.h"
#include "standin.h"
#include "temp_home.h"

namespace {

using nork::test::put;

// The real program: "--import" takes the two files, and "--generate" writes
// the short description of the newest meeting through the AI tool.
TEST(ActionSwitches, ImportBothFilesAndDescribeTheNewestMeeting) {
  nork::test::TempHome home;
  home.installGlobals();
  const nork::Globals& g = nork::globals();
  nork::test::StandIn tool =
      nork::test::StandIn::install(g.claude, {nork::test::StandIn::step("Коротко.\n")});
  const QString newest = put(g.folder + "/2025-03-07 10-00 — Планування.txt", "[00:01] Обговорили план.\n");
  const QString a = put(home.file("вхідні/перша нарада.txt"), "Перша нарада: текст.");
  const QString b = put(home.file("вхідні/друга нарада.txt"), "Друга нарада: текст.");

  nork::test::ProgramRun run({}, false, {"--import", a, b, "--generate"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();

  const QString described = nork::descFile(newest, nork::Kind::Short);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(described); }, 120000));
  EXPECT_EQ(nork::test::bytesOf(described), QByteArray("Коротко.\n"));
  const auto calls = tool.calls();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].argv, QStringList({"-p", nork::Kind(nork::Kind::Short).prompt(), "--tools", "",
                                        "--no-session-persistence"}));
  EXPECT_EQ(calls[0].stdinData, QByteArray("[00:01] Обговорили план.\n"));

  // Both files became transcripts beside the one that was there.
  const auto texts = [&] {
    QStringList found;
    for (const QString& name : QDir(g.folder).entryList({"*.txt"}, QDir::Files)) {
      const auto bytes = nork::test::bytesOf(g.folder + "/" + name);
      if (bytes) found << QString::fromUtf8(*bytes);
    }
    found.sort();
    return found;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts().size() == 3; }, 120000))
      << texts().join('|').toStdString();
  EXPECT_EQ(texts(),
            QStringList({"[00:01] Обговорили план.\n", "Друга нарада: текст.", "Перша нарада: текст."}));

  run.process.terminate();
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.process.exitCode(), 0);
}

}  // namespace
