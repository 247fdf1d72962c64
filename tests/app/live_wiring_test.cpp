// The live panel and the bar's controller as the program wires them: every
// hook the bar fills in its own parts is filled (the panel's are needs the
// compiler checks), and the panel's screen keys reach the bar's controller.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>

#include "app/app.h"
#include "app/desk_tools.h"
#include "app/live_panel_window.h"
#include "flow/screen_files.h"
#include "flow/screen_rec.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "recorder/recording_names.h"
#include "temp_home.h"
#include "ui/bar/flow.h"
#include "ui/bar/result_card.h"
#include "ui/header/place_row.h"
#include "ui/live/live_panel.h"
#include "ui/live/panel_key.h"
#include "ui/live/screen_row.h"
#include "ui/meeting/attach_block.h"

namespace nork {
namespace {

class LiveWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    app = std::make_unique<App>();
    app->launch();
  }

  test::TempHome home;
  std::unique_ptr<App> app;
};

TEST_F(LiveWiring, EveryHookOfTheBarIsFilled) {
  Recorder& recorder = *app->model().recorder;
  recorder.onState(true);
  ASSERT_NE(app->panel(), nullptr);
  const auto* panel = app->panel()->findChild<LivePanel*>();
  ASSERT_NE(panel, nullptr);
  // The panel shows the place row its view gives.
  EXPECT_NE(panel->placePlace()->findChild<PlaceRow*>(), nullptr);

  // What the bar needs of the program arrives with its making; what is
  // left are the hooks the bar fills in its own parts.
  Flow& flow = app->tools().flow();
  ASSERT_TRUE(flow.started());
  const AICard& card = flow.card();
  const std::pair<const char*, bool> barHooks[] = {
      {"bar.act", bool(flow.bar().act)},
      {"card.place", bool(card.place)},
      {"card.paste", bool(card.paste)},
      {"card.flash", bool(card.flash)},
  };
  QStringList empty;
  for (const auto& [name, filled] : barHooks)
    if (!filled) empty << QString("Flow.") + name;
  EXPECT_TRUE(empty.isEmpty()) << "left empty: " << empty.join(", ").toStdString();
}

// The panel's screen keys are live and go to the bar's controller: a
// screenshot asked for while nothing records gets the controller's answer.
TEST_F(LiveWiring, TheScreenKeysReachTheBarsController) {
  Recorder& recorder = *app->model().recorder;
  recorder.onState(true);
  LivePanelWindow* window = app->panel();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  const ScreenRow* row = window->findChild<ScreenRow*>();
  ASSERT_NE(row, nullptr);
  for (PanelKey* key : {row->shotKey(), row->screenKey(), row->windowKey()})
    EXPECT_TRUE(key->isEnabled()) << key->toolTip().toStdString();
  EXPECT_FALSE(row->stopKey()->isVisible());

  QTest::mouseClick(row->shotKey(), Qt::LeftButton);
  EXPECT_EQ(app->tools().flow().bar().tip(), "Скріншот — під час запису наради");
}

// What the panel's screen keys file shows in its file block at once, with no
// other change to the meeting: a screenshot pressed on the shown panel, and a
// screen video finished the way its encoder's end files it.
TEST_F(LiveWiring, TheScreenKeysFilesAreListedInThePanelAtOnce) {
  Recorder& recorder = *app->model().recorder;
  recorder.stem = recordingStem(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
  recorder.started.set(QDateTime::currentDateTime().addSecs(-65));
  recorder.onState(true);
  LivePanelWindow* window = app->panel();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  auto* panel = window->findChild<LivePanel*>();
  const ScreenRow* row = panel->findChild<ScreenRow*>();
  ASSERT_NE(row, nullptr);
  const auto listed = [panel] {
    QStringList names;
    for (QWidget* w : panel->fileRows())
      if (auto* file = dynamic_cast<AttachRow*>(w)) names << file->attachment().name;
    return names;
  };
  ASSERT_EQ(listed(), QStringList());

  QTest::mouseClick(row->shotKey(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listed().isEmpty(); }, 30000))
      << "the toast: " << app->tools().flow().bar().tip().toStdString();
  ASSERT_EQ(listed().size(), 1);
  // Taken a minute and some seconds into the recording.
  EXPECT_TRUE(listed().first().startsWith("Скріншот 1-") && listed().first().endsWith(".png"))
      << listed().first().toStdString();

  // The video as its encoder leaves it, filed as the end of a video files it.
  ScreenRec& rec = app->tools().flow().screen();
  rec.stem = recorder.stem;
  rec.label = screenVideoLabel(QStringLiteral("Таблиця — бюджет"), false);
  rec.at = 70;
  ASSERT_TRUE(QDir().mkpath(screenVideoDir()));
  const QString video = screenVideoDir() + "/запис.mp4";
  QFile file(video);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("відео");
  file.close();
  app->tools().flow().videoDone(video);
  EXPECT_EQ(listed().size(), 2) << "the video is listed as soon as it is filed";
  EXPECT_TRUE(listed().contains("Запис вікна — Таблиця — бюджет 1-10.mp4"))
      << listed().join(", ").toStdString();
}

}  // namespace
}  // namespace nork
