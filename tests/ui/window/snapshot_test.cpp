#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QWidget>

#include "app/snapshots/snapshot.h"
#include "core/defaults.h"
#include "core/globals.h"
#include "core/settings.h"
#include "file_fixture.h"
#include "model/model.h"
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

// A picture switch sets its screen on the model for this run only: the
// user's saved board mode, grouping and calendar scope stay as they were,
// and a later choice of the user's is saved again.
TEST(SnapshotRun, SetsItsScreenWithoutSavingTheUsersChoices) {
  nork::test::TempHome home;
  home.installGlobals();
  namespace settings = nork::settings;
  settings::taskMode.set("kanban");
  settings::taskGroup.set("date");
  settings::calScope.set("week");
  const QString file = nork::defaultsPath();
  const auto bytes = [&] {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray before = bytes();
  ASSERT_FALSE(before.isEmpty());

  struct Case {
    int screen;
    std::function<bool(const nork::Model&)> shown;
  };
  const QList<Case> cases{
      {12,
       [](const nork::Model& m) {
         return m.taskMode() == "table" && m.taskGroup() == "meet" && m.showAll();
       }},
      {13, [](const nork::Model& m) { return m.calScope() == "month" && m.showCal(); }},
      {14, [](const nork::Model& m) { return m.calScope() == "week" && m.showCal(); }},
      {15, [](const nork::Model& m) { return m.calScope() == "day" && m.showCal(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    nork::Model m;
    ASSERT_EQ(m.taskMode(), "kanban");
    QWidget content;
    content.resize(40, 30);
    nork::SnapshotPlan plan;
    plan.out = home.file("знімок " + QString::number(c.screen) + ".png");
    plan.screen = c.screen;
    plan.waitMs = 0;
    nork::runSnapshot(m, &content, plan);
    EXPECT_TRUE(c.shown(m));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(plan.out); }, 5000));
    EXPECT_EQ(bytes(), before) << "the picture saved a choice";
    EXPECT_EQ(settings::taskMode.value(), "kanban");
    EXPECT_EQ(settings::taskGroup.value(), "date");
    EXPECT_EQ(settings::calScope.value(), "week");
  }

  // The user's own choices after a picture are saved as ever.
  nork::Model m;
  QWidget content;
  nork::runSnapshot(m, &content, {home.file("знімок.png"), 12, {}, 60000});
  m.taskMode.set("proto");
  m.taskGroup.set("date");
  m.calScope.set("day");
  EXPECT_EQ(settings::taskMode.value(), "proto");
  EXPECT_EQ(settings::taskGroup.value(), "date");
  EXPECT_EQ(settings::calScope.value(), "day");
}

}  // namespace
