// A screen video that runs when the program is told to end: the real program
// on a private X server, the video started from the floating bar with real
// clicks, then SIGTERM. The program ends within 2 s; the video is finished
// and filed into the meeting, and it plays.
#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "bar_desk.h"
#include "core/globals.h"
#include "flow/screen_files.h"
#include "program_run.h"

namespace nork {
namespace {

class VideoAtQuit : public test::BarDesk {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("ffprobe").isEmpty())
      GTEST_FAIL() << "ffprobe is not installed (scripts/deps.sh installs it)";
    BarDesk::SetUp();
  }
};

TEST_F(VideoAtQuit, SigtermFinishesAndFilesARunningVideo) {
  test::ProgramRun run(env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();

  // The orb opens the bar; "Екран" offers the choice; "Екран" of the choice
  // records the whole screen and starts the meeting's recording with it.
  clickMainTile("screen");
  if (HasFatalFailure()) return;
  // The choice is shorter: the bar is placed again at its size.
  const test::BarFace pick = test::barFace("pick", false);
  const QRect picking = placed(pick);
  ASSERT_TRUE(settled([&](const QRect& r) { return r == picking; }))
      << "the bar did not offer the choice: " << trail();
  ASSERT_TRUE(click(bar->topLeft() + pick.tile("pk_screen"))) << "the choice is not there";

  // The video is written in fragments: some are on disk before the end.
  const auto running = [&]() -> QString {
    const QStringList videos = QDir(screenVideoDir()).entryList({".*.mp4"}, QDir::Files | QDir::Hidden);
    return videos.isEmpty() ? QString() : screenVideoDir() + "/" + videos.first();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(running()).size() > 20000; }, 60000))
      << "no video is being written";

  // The meeting's recording and the video both end on the way out, within 2 s.
  EXPECT_TRUE(test::endsOnSigtermWithin(run, 2000, "a screen video and its recording"));

  QStringList filed;
  for (QDirIterator it(globals().attachDir, {"Запис екрана*.mp4"}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    filed << it.next();
  ASSERT_EQ(filed.size(), 1) << "nothing filed; left: " << running().toStdString();
  EXPECT_TRUE(running().isEmpty());

  QProcess probe;
  probe.start("ffprobe",
              {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name:format=duration",
               "-of", "default=noprint_wrappers=1", filed.first()});
  ASSERT_TRUE(probe.waitForFinished(30000));
  const QString errors = QString::fromUtf8(probe.readAllStandardError());
  const QString out = QString::fromUtf8(probe.readAllStandardOutput());
  EXPECT_EQ(probe.exitCode(), 0) << errors.toStdString();
  EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
  EXPECT_TRUE(out.contains("codec_name=h264")) << out.toStdString();
  const double seconds = out.section("duration=", 1).section('\n', 0, 0).toDouble();
  EXPECT_GT(seconds, 0.5) << out.toStdString();
}

}  // namespace
}  // namespace nork
