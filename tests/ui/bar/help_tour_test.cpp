// The help panel's columns and its binding editor on the settings file, and
// the guided tour's steps, its run beside the bar and its end.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/settings.h"
#include "flow/flow_cfg.h"
#include "flow/flow_paths.h"
#include "flow_cfg_file.h"
#include "manual_after.h"
#include "quiet_needs.h"
#include "temp_home.h"
#include "ui/bar/flow.h"
#include "ui/bar/help_card.h"
#include "ui/bar/tour_card.h"

namespace nork {
namespace {

QStringList spell(const QList<HelpRow>& rows) {
  QStringList out;
  for (const HelpRow& r : rows)
    out << r.key + " = " + r.desc + (r.bind ? QStringLiteral(" #%1").arg(*r.bind) : QString()) +
               (r.hot ? " (hot)" : "");
  return out;
}

class HelpAndTour : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals(); }
  void brevusScript() {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(brevusCLI()).path()));
    QFile f(brevusCLI());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  test::TempHome home;
  test::ManualAfter clock;
};

TEST_F(HelpAndTour, ColumnsOfAFreshSettingsFile) {
  brevusScript();
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  const HelpCols cols = flow.helpCols();
  const QStringList keyboard = spell(cols.keyboard);
  ASSERT_EQ(keyboard.size(), 12);
  EXPECT_EQ(keyboard.mid(0, 7), QStringList({
                                    "Ctrl+Super = диктування + Enter #0",
                                    "Ctrl+Alt = диктування #1",
                                    "Правий Alt = диктування #2",
                                    "Ctrl+Super+Alt = швидка задача #3",
                                    "Ctrl+Alt+Shift = AI · Дружньо #4",
                                    "Ctrl+Super+Shift = команда над виділеним #5",
                                    "Правий Super = Бревус #7",
                                }));
  EXPECT_TRUE(keyboard[7].endsWith("= скрін області (hot)"));
  EXPECT_TRUE(keyboard[8].endsWith("= скрін одразу в буфер (hot)"));
  EXPECT_TRUE(keyboard[9].endsWith("= буфер NORK (hot)"));
  EXPECT_EQ(keyboard.mid(10), QStringList({"Двічі = без утримання, ще раз — стоп", "Esc = скасувати"}));
  EXPECT_EQ(spell(cols.mouse), QStringList({"Нижня бічна = диктування + Enter #6"}));

  // The assistant's entry goes with its script.
  EXPECT_EQ(flow.dictChoices().last().label, "Бревус");
  QFile::remove(brevusCLI());
  EXPECT_EQ(flow.dictChoices().last().dictMode, "task");
}

TEST_F(HelpAndTour, RowsReadTheirBindings) {
  test::editFlowCfg([](FlowCfg& c) {
    c.binds = {{"opt", "plain", false},
               {"щось", "plain", false},
               {"ctrl_opt", "style:стертий", false},
               {"mouse5", "plain", false, "hold"},
               {"ropt", "cmd", true, "toggle"},
               {"rcmd", "plain", false, "hold"},
               {"mouse4", "task", false}};
  });
  const HelpCols cols = Flow(clock.after(), nullptr, test::quietFlowNeeds()).helpCols();
  EXPECT_EQ(spell(cols.keyboard).mid(0, 3),
            QStringList({
                "Ctrl+Alt = диктування #2",
                "Правий Alt = команда над виділеним + Enter · натисни: старт / стоп #4",
                "Правий Super = диктування #5",
            }));
  EXPECT_EQ(spell(cols.mouse),
            QStringList({"Верхня бічна = диктування · затисни #3", "Нижня бічна = швидка задача #6"}));

  test::editFlowCfg([&](FlowCfg& c) { c.binds.clear(); });
  const HelpCols none = Flow(clock.after(), nullptr, test::quietFlowNeeds()).helpCols();
  EXPECT_EQ(none.keyboard.size(), 5);
  EXPECT_EQ(spell(none.mouse), QStringList({"— = немає кнопок миші"}));
}

TEST_F(HelpAndTour, EditsGoToTheSettingsFile) {
  test::editFlowCfg([&](FlowCfg& c) {
    c.binds = {{"ctrl_opt", "plain", true}, {"ctrl_cmd", "style:стертий", false}};
  });
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  const QString firstStyle = "style:" + flow.cfg().styles.first().id;

  flow.bindMode(0);  // dictation + Enter → the first style
  EXPECT_EQ(loadFlowCfg().binds[0], FlowBind("ctrl_opt", firstStyle, false));
  flow.bindMode(1);  // a deleted style → plain dictation
  EXPECT_EQ(loadFlowCfg().binds[1], FlowBind("ctrl_cmd", "plain", false));
  flow.bindKey(0);  // the next free key after its own, skipping the taken one
  EXPECT_EQ(loadFlowCfg().binds[0].key, "ctrl_cmd_opt");
  flow.bindAdd(false);
  EXPECT_EQ(loadFlowCfg().binds.last(), FlowBind("ctrl_opt", "plain", false));
  flow.bindAdd(true);
  flow.bindAdd(true);
  EXPECT_EQ(loadFlowCfg().binds.mid(3),
            QList<FlowBind>({{"mouse4", "plain", false, "auto"}, {"mouse5", "plain", false, "auto"}}));
  EXPECT_TRUE(flow.bar().tip().isEmpty());
  flow.bindAdd(true);
  EXPECT_EQ(flow.bar().tip(), "Вільних клавіш більше немає");
  EXPECT_EQ(loadFlowCfg().binds.size(), 5);

  flow.bindDel(9);  // a row of an older list: nothing
  flow.bindMode(-1);
  flow.bindKey(5);
  EXPECT_EQ(loadFlowCfg().binds.size(), 5);
  for (int i = 4; i >= 0; --i) flow.bindDel(i);
  EXPECT_TRUE(loadFlowCfg().binds.isEmpty());
}

TEST_F(HelpAndTour, KeyCapsCycleThroughTheFreeKeys) {
  const QStringList all = Flow::kbOrder();
  // Fn never reaches an X11 program: it is not offered.
  EXPECT_FALSE(all.contains("fn"));
  // Six of seven taken: the cap alternates between its own key and the free one.
  test::editFlowCfg([&](FlowCfg& c) {
    c.binds.clear();
    for (const QString& key : all.mid(0, 6)) c.binds.append({key, "plain", false});
  });
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.bindKey(2);
  EXPECT_EQ(flow.cfg().binds[2].key, "rcmd");
  flow.bindKey(2);
  EXPECT_EQ(flow.cfg().binds[2].key, all[2]);
  // All seven taken: the key stays, and there is no toast; adding one gets it.
  flow.bindAdd(false);
  ASSERT_EQ(flow.cfg().binds.last(), FlowBind("rcmd", "plain", false));
  flow.bindKey(2);
  EXPECT_EQ(flow.cfg().binds[2].key, all[2]);
  EXPECT_TRUE(flow.bar().tip().isEmpty());
  flow.bindAdd(false);
  EXPECT_EQ(flow.cfg().binds.size(), 7);
  EXPECT_EQ(flow.bar().tip(), "Вільних клавіш більше немає");
  // A key outside the offered ones moves to the first free one.
  test::editFlowCfg([&](FlowCfg& c) { c.binds = {{"opt", "plain", false}, {"ctrl_opt", "plain", false}}; });
  Flow older(clock.after(), nullptr, test::quietFlowNeeds());
  older.bindKey(0);
  EXPECT_EQ(older.cfg().binds[0].key, "ctrl_cmd");
}

TEST_F(HelpAndTour, TheHelpPanelShowsWithTheBarAndItsButtonsEdit) {
  bool settings = false;
  FlowNeeds needs = test::quietFlowNeeds();
  needs.openSettings = [&] { settings = true; };
  test::editFlowCfg([&](FlowCfg& c) {
    c.binds = {{"ctrl_opt", "plain", false}};
    c.tour = true;  // a later start: the panel comes by itself
  });
  Flow flow(clock.after(), nullptr, std::move(needs));
  flow.makePanel();
  clock.runUntil(0.5);
  ASSERT_TRUE(flow.helpPanel());
  EXPECT_TRUE(flow.helpPanel()->isVisible());
  const auto buttons = [&](const char* name) {
    return flow.helpPanel()->findChildren<QAbstractButton*>(name);
  };
  ASSERT_EQ(buttons("helpKey").size(), 7);  // one binding, five fixed rows, the empty mouse row
  buttons("helpKey")[0]->click();
  EXPECT_EQ(loadFlowCfg().binds[0].key, "ctrl_cmd");
  // The panel was rebuilt: the new key is on its cap.
  EXPECT_EQ(buttons("helpKey")[0]->text(), "Ctrl+Super");
  buttons("helpKey")[1]->click();  // a hot key: the settings open
  EXPECT_TRUE(settings);
  EXPECT_FALSE(buttons("helpKey")[4]->isEnabled());  // "Двічі"
  EXPECT_FALSE(buttons("helpKey")[6]->isEnabled());  // "—"
  buttons("helpDel")[0]->click();
  EXPECT_TRUE(loadFlowCfg().binds.isEmpty());
  EXPECT_TRUE(buttons("helpDel").isEmpty());

  // Folded by its tile, it stays away when asked to show.
  flow.act("help");
  ASSERT_EQ(flow.cfg().help, false);
  flow.showHelp();
  EXPECT_FALSE(flow.helpPanel()->isVisible());
  // With the bar turned off it never comes, however it was left.
  test::editFlowCfg([&](FlowCfg& c) {
    c.help = std::nullopt;
    c.widget = false;
  });
  test::ManualAfter own;
  Flow off(own.after(), nullptr, test::quietFlowNeeds());
  off.makePanel();
  own.runUntil(0.5);
  off.showHelp();
  EXPECT_TRUE(!off.helpPanel() || !off.helpPanel()->isVisible());
}

// The card's other buttons, clicked on the shown panel: each reaches its
// editor or its part of the bar.
TEST_F(HelpAndTour, TheShownPanelsButtonsReachTheController) {
  test::editFlowCfg([&](FlowCfg& c) {
    c.binds = {{"ctrl_opt", "plain", false}};
    c.tour = true;
  });
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  clock.runUntil(0.5);
  ASSERT_TRUE(flow.helpPanel() && flow.helpPanel()->isVisible());
  const auto click = [&](const char* column, const char* name) {
    QWidget* in = *column ? flow.helpPanel()->findChild<QWidget*>(column) : flow.helpPanel();
    ASSERT_NE(in, nullptr) << column;
    auto* button = in->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
  };

  click("helpKeyboard", "helpDesc");  // dictation → dictation + Enter
  EXPECT_EQ(loadFlowCfg().binds, QList<FlowBind>({{"ctrl_opt", "plain", true}}));
  click("helpMouse", "helpAdd");
  click("helpKeyboard", "helpAdd");
  EXPECT_EQ(loadFlowCfg().binds, QList<FlowBind>({{"ctrl_opt", "plain", true},
                                                  {"mouse4", "plain", false, "auto"},
                                                  {"ctrl_cmd", "plain", false}}));
  // The panel follows: the mouse's column has its binding now.
  EXPECT_EQ(
      flow.helpPanel()->findChild<QWidget*>("helpMouse")->findChildren<QAbstractButton*>("helpDel").size(),
      1);

  click("", "helpTour");
  EXPECT_EQ(flow.tourStep(), 0);
  clock.runUntil(1.0);
  ASSERT_TRUE(flow.tourPanel());
  EXPECT_TRUE(flow.tourPanel()->isVisible());
  flow.endTour();
  flow.showHelp();  // the tour's first step put it away

  click("", "helpFold");
  EXPECT_EQ(loadFlowCfg().help, false);
  EXPECT_FALSE(flow.helpPanel()->isVisible());
}

TEST_F(HelpAndTour, TourStepsNameTheBoundKeys) {
  // The steps of a controller made on the settings file with these bindings.
  const auto stepsWith = [&](std::optional<QList<FlowBind>> binds) {
    if (binds) test::editFlowCfg([&](FlowCfg& c) { c.binds = *binds; });
    return Flow(clock.after(), nullptr, test::quietFlowNeeds()).tourSteps();
  };
  const QList<TourStep> fresh = stepsWith(std::nullopt);
  ASSERT_EQ(fresh.size(), 8);
  EXPECT_EQ(fresh[1].keys, QStringList({"Ctrl+Super", "Миша: нижня бічна"}));
  EXPECT_EQ(fresh[2].keys, QStringList({"Ctrl+Super+Alt"}));
  EXPECT_EQ(fresh[3].keys, QStringList({"Alt+Super+."}));

  EXPECT_EQ(stepsWith(QList<FlowBind>{{"mouse4", "plain", false}, {"ctrl_opt", "plain", true}})[1].keys,
            QStringList({"Ctrl+Alt", "Миша: нижня бічна"}));
  // The first plain key decides even when it has no name.
  EXPECT_TRUE(
      stepsWith(QList<FlowBind>{{"щось", "plain", false}, {"ctrl_opt", "plain", false}})[1].keys.isEmpty());
  const QList<TourStep> none = stepsWith(QList<FlowBind>{});
  EXPECT_TRUE(none[1].keys.isEmpty());
  EXPECT_TRUE(none[2].keys.isEmpty());
  ASSERT_EQ(none[5].keys.size(), 2);
  EXPECT_TRUE(none[5].keys[1].endsWith(" — одразу в буфер"));
  QStringList lit;
  for (const TourStep& s : none) lit << s.hl;
  EXPECT_EQ(lit, QStringList({"", "mic", "task", "rec", "screen", "shot", "", "help"}));
}

TEST_F(HelpAndTour, CardsOfFirstAndLastStep) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  const auto button = [](QWidget* card, const char* name) { return card->findChild<QAbstractButton*>(name); };
  std::unique_ptr<QWidget> first(flow.tourView(0));
  EXPECT_EQ(first->width(), 330);
  EXPECT_EQ(button(first.get(), "tourBack"), nullptr);
  EXPECT_EQ(button(first.get(), "tourNext")->text(), "Далі");
  EXPECT_EQ(first->findChild<QLabel*>("tourTitle")->text(), "Це NORK");
  std::unique_ptr<QWidget> last(flow.tourView(7));
  EXPECT_NE(button(last.get(), "tourBack"), nullptr);
  EXPECT_EQ(button(last.get(), "tourNext")->text(), "Готово");
  EXPECT_FALSE(button(last.get(), "tourSkip")->isEnabled());
  EXPECT_TRUE(button(last.get(), "tourSkip")->text().isEmpty());
}

// The settings sheet's tour button: the sheet goes first, and the tour comes
// only after it has gone.
TEST_F(HelpAndTour, TheSheetsTourButtonClosesTheSheetBeforeTheTourStarts) {
  FlowCfg cfg = loadFlowCfg();
  cfg.tour = true;  // no first-run tour of its own
  saveFlowCfg(cfg);
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  clock.runUntil(0.5);
  const QList<SettingsBlock> blocks = flow.settingsBlocks();
  ASSERT_EQ(blocks.size(), 1);
  EXPECT_EQ(blocks[0].name, "tourButton");
  EXPECT_EQ(blocks[0].heading, "Програма");
  int closedAtStep = 99;
  std::unique_ptr<QWidget> button(blocks[0].make(SheetContext{[&] { closedAtStep = flow.tourStep(); }, {}}));
  auto* again = qobject_cast<QPushButton*>(button.get());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->text(), "🎓 Пройти навчання знову");
  again->show();
  QElapsedTimer since;
  since.start();
  QTest::mouseClick(again, Qt::LeftButton);
  EXPECT_EQ(closedAtStep, -1) << "the sheet closes before the tour";
  button.reset();  // the sheet is gone with its button; the tour still comes
  ASSERT_TRUE(QTest::qWaitFor([&] { return flow.tourStep() == 0; }, 3000));
  EXPECT_GE(since.elapsed(), 250);
}

TEST_F(HelpAndTour, TheTourRunsBesideTheBarAndIsRecordedAtItsEnd) {
  FlowCfg cfg = loadFlowCfg();
  cfg.help = false;
  saveFlowCfg(cfg);
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  clock.runUntil(2.0);  // the first run starts the tour by itself
  ASSERT_EQ(flow.tourStep(), 0);
  ASSERT_TRUE(flow.tourPanel());
  clock.runUntil(2.5);
  EXPECT_TRUE(flow.tourPanel()->isVisible());
  EXPECT_TRUE(flow.bar().open());
  EXPECT_FALSE(flow.tourPanel()->geometry().intersects(flow.panel()->geometry()));

  flow.tourGo(1);
  EXPECT_EQ(flow.bar().hl(), "mic");
  flow.tourGo(6);
  EXPECT_EQ(flow.bar().hl(), "help");
  // The last step shows the help panel even when the user had folded it.
  ASSERT_TRUE(flow.helpPanel());
  EXPECT_TRUE(flow.helpPanel()->isVisible());
  EXPECT_EQ(loadFlowCfg().help, true);
  clock.runUntil(3.5);
  EXPECT_FALSE(flow.tourPanel()->geometry().intersects(flow.helpPanel()->geometry()));
  flow.tourPanel()->findChild<QAbstractButton*>("tourNext")->click();  // "Готово"
  EXPECT_EQ(flow.tourStep(), -1);
  EXPECT_EQ(flow.bar().hl(), "");
  EXPECT_FALSE(flow.tourPanel()->isVisible());
  EXPECT_EQ(loadFlowCfg().tour, true);
}

// What the program asks first (the hub login) holds the first tour, which
// starts once it is answered; a toast then stays above its card.
TEST_F(HelpAndTour, TheFirstTourWaitsForWhatTheProgramAsksFirst) {
  std::function<void()> held;
  FlowNeeds needs = test::quietFlowNeeds();
  needs.whenFree = [&](const std::function<void()>& then) { held = then; };
  Flow flow(clock.after(), nullptr, std::move(needs));
  flow.makePanel();
  clock.runUntil(3.0);  // the tour's time comes while the prompt is open
  EXPECT_EQ(flow.tourStep(), -1);
  EXPECT_TRUE(!flow.helpPanel() || !flow.helpPanel()->isVisible()) << "the keys come with the tour";
  ASSERT_TRUE(held);
  held();  // "Пізніше"
  ASSERT_EQ(flow.tourStep(), 0);

  // A toast while the card stands, and the one after it: neither lies under it.
  flow.flash("Перший запуск: модель розпізнавання 35%", 30);
  clock.runUntil(4.0);
  ASSERT_TRUE(flow.tourPanel() && flow.tourPanel()->isVisible());
  ASSERT_TRUE(flow.tipPanel() && flow.tipPanel()->isVisible());
  EXPECT_FALSE(flow.tipPanel()->geometry().intersects(flow.tourPanel()->geometry()));
  const QString failed = "Модель не завантажилась: немає звʼязку з huggingface.co — повторю за хвилину";
  flow.flash(failed, 30);
  clock.runUntil(3.0 + Flow::tipHoldSeconds);
  EXPECT_EQ(flow.bar().tip(), failed);
  EXPECT_FALSE(flow.tipPanel()->geometry().intersects(flow.tourPanel()->geometry()));
  flow.tourGo(1);
  clock.runUntil(4.0 + Flow::tipHoldSeconds);
  EXPECT_FALSE(flow.tipPanel()->geometry().intersects(flow.tourPanel()->geometry()));
}

// What a start shows by itself, from the bar's settings file and the tour
// kept in the settings: the keys panel half a second after the bar unless
// folded; at a first start only the tour, which brings the keys at its end.
TEST_F(HelpAndTour, WhatAStartShowsByItself) {
  struct Row {
    const char* name;
    std::optional<bool> tour;
    std::optional<bool> help;
    bool tourKept;  // ended once in another workspace
    bool keys;
    bool tourRuns;
  };
  const Row rows[] = {
      {"a first start", std::nullopt, std::nullopt, false, false, true},
      {"after the tour was finished", true, true, false, true, false},
      {"after the tour was skipped", true, std::nullopt, false, true, false},
      {"with the keys folded", true, false, false, false, false},
      {"a workspace's first start after a tour elsewhere", std::nullopt, std::nullopt, true, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FlowCfg cfg = loadFlowCfg();
    cfg.tour = row.tour;
    cfg.help = row.help;
    saveFlowCfg(cfg);
    ASSERT_TRUE(settings::barTour.set(row.tourKept));
    test::ManualAfter own;
    Flow flow(own.after(), nullptr, test::quietFlowNeeds());
    flow.makePanel();
    own.runUntil(1.9);
    EXPECT_EQ(flow.helpPanel() && flow.helpPanel()->isVisible(), row.keys);
    own.runUntil(3.0);
    EXPECT_EQ(flow.tourStep() == 0, row.tourRuns);
    if (!row.tourRuns) continue;
    EXPECT_TRUE(!flow.helpPanel() || !flow.helpPanel()->isVisible());
    flow.tourGo(7);
    ASSERT_TRUE(flow.helpPanel());
    EXPECT_TRUE(flow.helpPanel()->isVisible());
  }
}

TEST_F(HelpAndTour, SkippingOrAHiddenBarEndsTheTour) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  flow.startTour();
  flow.tourGo(3);
  ASSERT_EQ(flow.tourStep(), 3);
  flow.tourPanel()->findChild<QAbstractButton*>("tourSkip")->click();
  EXPECT_EQ(flow.tourStep(), -1);
  EXPECT_EQ(loadFlowCfg().tour, true);
  EXPECT_TRUE(!flow.helpPanel() || !flow.helpPanel()->isVisible());

  flow.startTour();
  flow.panel()->hide();
  flow.tourGo(1);
  EXPECT_EQ(flow.tourStep(), -1);
}

TEST_F(HelpAndTour, NoTourWithoutTheBar) {
  FlowCfg cfg = loadFlowCfg();
  cfg.widget = false;
  saveFlowCfg(cfg);
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  clock.runUntil(3);
  flow.startTour();
  EXPECT_EQ(flow.tourStep(), -1);
  EXPECT_FALSE(loadFlowCfg().tour.has_value());
}

}  // namespace
}  // namespace nork
