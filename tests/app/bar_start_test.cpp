// What the floating bar shows by itself when the program starts, through the
// program's own launch: the hub login first, then the tour at a first start
// (its last step brings the keys panel), or the keys panel at a later start
// unless it was folded; a workspace's own start does not run the tour again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "app/app.h"
#include "app/desk_tools.h"
#include "core/dialogs.h"
#include "flow/flow_cfg.h"
#include "hotkeys/fixed_hotkeys.h"
#include "hub_stub.h"
#include "portable/portable.h"
#include "scoped_env.h"
#include "temp_home.h"
#include "ui/bar/flow.h"

namespace nork {
namespace {

using test::HubReply;

// What the bar showed when the login prompt opened, and once the bar's own
// timers had all come due behind it.
struct Asked {
  bool keys = false;
  int tourStep = -1;
  bool keysLater = false;
  int tourStepLater = -1;
};

class BarStart : public ::testing::Test {
 protected:
  void SetUp() override {
    stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
    freshHome();
    previous = installLoginPrompt([this](const Alert&) { return asked(); });
  }
  void TearDown() override {
    stop();
    installLoginPrompt(std::move(previous));
  }
  void freshHome() {
    stop();
    home.reset();
    home = std::make_unique<test::TempHome>();
    // No model download and its notices: the model is in place.
    home->write("whisper/models/ggml-large-v3-turbo.bin", "speech model");
    asks.clear();
  }

  // One start of the program in this home, as a new process makes it.
  void start(const QString& workspace) {
    stop();
    home->installGlobals(workspace, stub.apiBase());
    app = std::make_unique<App>();
    app->launch();
  }
  void stop() {
    if (!app) return;
    app.reset();
    hotKeyAction = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([] { return !Portable::shared().busy(); }, 30000));
    delete &Portable::shared();
  }

  std::optional<Credentials> asked() {
    Asked a;
    a.keys = keysShown();
    a.tourStep = flow().tourStep();
    // The prompt comes a second after the bar is made; the keys panel is due
    // half a second and the tour two seconds after it, so both have come due
    // by the end of this wait, however slow the machine.
    QTest::qWait(2000);
    a.keysLater = keysShown();
    a.tourStepLater = flow().tourStep();
    asks << a;
    return std::nullopt;  // "Пізніше"
  }

  Flow& flow() { return app->tools().flow(); }
  bool keysShown() {
    const FlowPanel* keys = flow().helpPanel();
    return keys && keys->isVisible();
  }
  bool tourShown() {
    const FlowPanel* tour = flow().tourPanel();
    return flow().tourStep() >= 0 && tour && tour->isVisible();
  }
  // A button of the shown tour card, once it is on screen.
  QAbstractButton* tourButton(const char* name) {
    QAbstractButton* b = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
          b = tourShown() ? flow().tourPanel()->findChild<QAbstractButton*>(name) : nullptr;
          return b && b->isVisible() && b->isEnabled();
        },
        10000);
    return shown ? b : nullptr;
  }
  void clickTour(const char* name) {
    QAbstractButton* b = tourButton(name);
    ASSERT_NE(b, nullptr) << name << " at step " << flow().tourStep();
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // The person answers the login with "Пізніше" and then sees the tour.
  void loginThenTour() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return asks.size() == 1; }, 20000)) << "no login prompt";
    const Asked& a = asks.first();
    EXPECT_FALSE(a.keys);
    EXPECT_FALSE(a.keysLater) << "the keys panel beside the login prompt";
    EXPECT_EQ(a.tourStep, -1);
    EXPECT_EQ(a.tourStepLater, -1) << "the tour beside the login prompt";
    ASSERT_TRUE(QTest::qWaitFor([&] { return tourShown(); }, 10000)) << "no tour after the login";
    EXPECT_EQ(flow().tourStep(), 0);
    EXPECT_FALSE(keysShown()) << "the keys panel with the tour's first step";
  }
  // Clicks "Далі" up to the tour's last step, where the keys panel shows.
  void walkToLastStep() {
    for (int step = 1; step <= 7; ++step) {
      clickTour("tourNext");
      ASSERT_EQ(flow().tourStep(), step);
    }
    EXPECT_TRUE(keysShown()) << "the tour's last step shows the keys";
  }

  test::ScopedEnv portableOn{"NORK_PORTABLE", "1"};
  std::unique_ptr<test::TempHome> home;
  test::HubStub stub;
  LoginPrompt previous;
  QList<Asked> asks;
  std::unique_ptr<App> app;
};

TEST_F(BarStart, AFirstStartAsksTheLoginThenRunsTheTourWhichBringsTheKeys) {
  start("kalyn");
  loginThenTour();
  walkToLastStep();
  clickTour("tourNext");  // "Готово"
  EXPECT_EQ(flow().tourStep(), -1);
  EXPECT_TRUE(keysShown());
  EXPECT_EQ(loadFlowCfg().tour, true);
}

// How the first start ended decides the next start of the same home: the
// keys panel, after the login asked again, unless it was folded; never the tour.
TEST_F(BarStart, ALaterStartShowsTheKeysUnlessFoldedAndNoTour) {
  struct Row {
    const char* name;
    std::function<void()> end;
    bool keys;
  };
  const QList<Row> rows{
      {"the tour finished",
       [this] {
         walkToLastStep();
         clickTour("tourNext");
       },
       true},
      {"the tour skipped at its fourth step",
       [this] {
         for (int i = 0; i < 3; ++i) clickTour("tourNext");
         clickTour("tourSkip");
         EXPECT_FALSE(keysShown()) << "skipping leaves the keys panel hidden";
       },
       true},
      {"the tour finished and the keys folded",
       [this] {
         walkToLastStep();
         clickTour("tourNext");
         auto* fold = flow().helpPanel()->findChild<QAbstractButton*>("helpFold");
         ASSERT_NE(fold, nullptr);
         QTest::mouseClick(fold, Qt::LeftButton);
         EXPECT_FALSE(keysShown());
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    freshHome();
    start("kalyn");
    loginThenTour();
    row.end();
    ASSERT_EQ(flow().tourStep(), -1);

    start("kalyn");
    ASSERT_TRUE(QTest::qWaitFor([&] { return asks.size() == 2; }, 20000)) << "no login prompt";
    EXPECT_FALSE(asks[1].keys);
    EXPECT_FALSE(asks[1].keysLater) << "the keys panel beside the login prompt";
    // The keys' time is long past when the prompt closes: they come at once or not at all.
    QTest::qWait(0);
    EXPECT_EQ(keysShown(), row.keys);
    EXPECT_EQ(asks[1].tourStepLater, -1);
    EXPECT_EQ(flow().tourStep(), -1);
  }
}

// A switch starts the program again in the other workspace, whose bar has a
// settings file of its own: its login comes first, the tour does not run
// again, and its keys panel shows as its own file says.
TEST_F(BarStart, AWorkspaceSwitchDoesNotRunTheTourAgain) {
  start("kalyn");
  loginThenTour();
  clickTour("tourSkip");
  ASSERT_EQ(flow().tourStep(), -1);

  start("stev");
  ASSERT_TRUE(QTest::qWaitFor([&] { return asks.size() == 2; }, 20000)) << "no login prompt";
  EXPECT_FALSE(asks[1].keysLater) << "the keys panel beside the login prompt";
  EXPECT_EQ(asks[1].tourStepLater, -1);
  QTest::qWait(0);
  EXPECT_TRUE(keysShown());
  EXPECT_EQ(flow().tourStep(), -1);
  EXPECT_FALSE(loadFlowCfg().tour.has_value()) << "stev's own file, untouched";
}

}  // namespace
}  // namespace nork
