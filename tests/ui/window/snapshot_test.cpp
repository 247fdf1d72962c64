#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTest>

#include "app/snapshot.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "program_run.h"
#include "temp_home.h"

namespace {

TEST(SnapshotPlan, ScreenNumbersAndWaits) {
  struct Case {
    QStringList args;
    std::optional<int> screen;
    int wait;
  };
  const Case cases[] = {
      {{"nork", "--snapshot", "/o.png", "7"}, 7, 1500},
      {{"nork", "--snapshot", "/o.png", "+7"}, 7, 1500},
      {{"nork", "--snapshot", "/o.png", "-2"}, -2, 1500},
      {{"nork", "--snapshot", "/o.png", "7 "}, std::nullopt, 1500},
      {{"nork", "--snapshot", "/o.png", "сім"}, std::nullopt, 1500},
      {{"nork", "--snapshot", "/o.png", "7", "Хто відповідає?"}, 7, 40000},
      {{"nork", "--snapshot", "/o.png", "9"}, 9, 120000},
      {{"nork", "--snapshot", "/o.png", "10", "питання"}, 10, 150000},
  };
  for (const Case& c : cases) {
    const auto plan = nork::snapshotPlan(c.args);
    ASSERT_TRUE(plan) << c.args.join(' ').toStdString();
    EXPECT_EQ(plan->out, "/o.png");
    EXPECT_EQ(plan->screen, c.screen) << c.args.join(' ').toStdString();
    EXPECT_EQ(plan->waitMs, c.wait) << c.args.join(' ').toStdString();
  }
  // Without a screen the switch cannot go on.
  EXPECT_FALSE(nork::snapshotPlan({"nork", "--snapshot", "/o.png"}));
  EXPECT_FALSE(nork::snapshotPlan({"nork"}));
}

// The real program on a small library writes the window's content as a PNG
// and keeps running.
TEST(SnapshotRun, WritesThePictureOfTheWindow) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString folder = nork::globals().folder;
  const QString today = QDate::currentDate().toString("yyyy-MM-dd");
  nork::test::put(folder + "/" + today + " 09-00 — Планування.txt", "[00:01] Обговорили план.\n");
  nork::test::put(folder + "/" + today + " 11-30 — Нарада з клієнтом.txt", "[00:01] Текст.\n");
  nork::test::put(folder + "/2025-03-07 10-00 — Ретроспектива.txt", "[00:01] Текст.\n");
  const QString out = home.file("знімок.png");

  nork::test::ProgramRun run({}, false, {"--snapshot", out, "6"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  // The file may be caught half written: wait for a picture that reads.
  QImage picture;
  ASSERT_TRUE(QTest::qWaitFor([&] { return picture.load(out); }, 60000));
  EXPECT_EQ(picture.size() / picture.devicePixelRatio(), QSize(1180, 760));
  // The window as drawn: the navy sky over the page, its light ground below,
  // and the light sidebar on the left over both.
  const qreal dpr = picture.devicePixelRatio();
  const QColor sky = picture.pixelColor(QPoint(1170, 10) * dpr);
  EXPECT_GT(sky.blue(), sky.red() + 30);
  EXPECT_LT(sky.lightness(), 120);
  EXPECT_GT(picture.pixelColor(QPoint(1170, 750) * dpr).lightness(), 200);
  EXPECT_GT(picture.pixelColor(QPoint(140, 600) * dpr).lightness(), 200);
  EXPECT_EQ(run.process.state(), QProcess::Running);
  if (const QByteArray keep = qgetenv("NORK_TEST_KEEP_SNAPSHOT"); !keep.isEmpty())
    picture.save(QString(keep));
  run.process.terminate();
  ASSERT_TRUE(run.waitForEnd());
}

}  // namespace
