// The live panel and the bar's controller as the program wires them: every
// hook they are given is filled, so no key of the panel stays disabled for a
// wire nobody made, and the panel's screen keys reach the bar's controller.
#include <gtest/gtest.h>

#include <QTest>

#include "app/app.h"
#include "app/desk_tools.h"
#include "app/live_panel_window.h"
#include "flow/screen_rec.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "temp_home.h"
#include "ui/bar/flow.h"
#include "ui/bar/result_card.h"
#include "ui/live/live_panel.h"
#include "ui/live/panel_key.h"
#include "ui/live/screen_row.h"

namespace nork {
namespace {

// Every hook of the live panel is listed here; a hook added to it without
// being added to the walk below fails to build.
static_assert(sizeof(LivePanelViews) == 8 * sizeof(std::function<void()>),
              "a new hook of the live panel: add it to the walk");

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

TEST_F(LiveWiring, EveryHookOfThePanelAndOfTheBarIsFilled) {
  Recorder& recorder = *app->model().recorder;
  recorder.onState(true);
  ASSERT_NE(app->panel(), nullptr);
  const auto* panel = app->panel()->findChild<LivePanel*>();
  ASSERT_NE(panel, nullptr);
  const LivePanelViews& views = panel->views();
  const ScreenActions& screen = views.screen;
  const std::pair<const char*, bool> panelHooks[] = {
      {"placeRow", bool(views.placeRow)},
      {"attachRow", bool(views.attachRow)},
      {"screen.screenshot", bool(screen.screenshot)},
      {"screen.startScreen", bool(screen.startScreen)},
      {"screen.pickWindow", bool(screen.pickWindow)},
      {"screen.stopScreen", bool(screen.stopScreen)},
      {"screen.scrOn", bool(screen.scrOn)},
      {"screen.since", bool(screen.since)},
  };

  Flow& flow = deskTools().flow();
  ASSERT_TRUE(flow.started());
  const ScreenRec& rec = flow.screen();
  const AICard& card = flow.card();
  const std::pair<const char*, bool> barHooks[] = {
      {"openMain", bool(flow.openMain)}, {"openSettings", bool(flow.openSettings)},
      {"bar.act", bool(flow.bar.act)},   {"scr.done", bool(rec.done)},
      {"scr.CAMID", bool(rec.CAMID)},    {"card.place", bool(card.place)},
      {"card.paste", bool(card.paste)},  {"card.flash", bool(card.flash)},
  };
  QStringList empty;
  for (const auto& [name, filled] : panelHooks)
    if (!filled) empty << QString("LivePanelViews.") + name;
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
  EXPECT_EQ(deskTools().flow().bar.tip(), "Скріншот — під час запису наради");
}

}  // namespace
}  // namespace nork
