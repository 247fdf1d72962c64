// The bar controller on the offscreen screen with the test's own clock: the
// bar at its edge, the snap after a drag, the toast beside the bar and its
// replacement rule, and the start-up.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <type_traits>

#include <signal.h>

#include "file_fixture.h"
#include "flow/flow_cfg.h"
#include "flow/flow_paths.h"
#include "manual_after.h"
#include "quiet_needs.h"
#include "scoped_env.h"
#include "standin.h"
#include "temp_home.h"
#include "ui/bar/bar_view.h"
#include "ui/bar/flow.h"

namespace nork {
namespace {

// Every collaborator of the bar is given: a bar made without one does not build.
static_assert(!std::is_default_constructible_v<FlowNeeds>);

class FlowOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    area = QGuiApplication::primaryScreen()->availableGeometry();
  }

  // Every text the toast shows from now on, in turn.
  static void followTips(Flow& flow, QStringList& seen) {
    QObject::connect(&flow.bar(), &BarModel::changed, &flow, [&flow, &seen] {
      if (!flow.bar().tip().isEmpty() && (seen.isEmpty() || seen.last() != flow.bar().tip()))
        seen << flow.bar().tip();
    });
  }

  test::TempHome home;
  test::ManualAfter clock;
  QRect area;
};

TEST_F(FlowOffscreen, BarSitsAtItsEdgeAndSnapsAfterADrag) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  ASSERT_TRUE(flow.panel());
  EXPECT_TRUE(flow.panel()->isVisible());
  EXPECT_FALSE(flow.panel()->windowFlags().testFlag(Qt::WindowTransparentForInput));
  const int top = area.top() + qRound((area.height() - 260) * 0.35);
  EXPECT_EQ(flow.panel()->geometry(), QRect(area.left() - 2, top, 60, 260));

  QCoreApplication::sendPostedEvents();
  clock.runUntil(0);
  // Dragged near the bottom edge, let go: the bar snaps there and the place is saved.
  flow.panel()->move(area.left() + 200, area.bottom() - 250);
  QTest::mousePress(flow.panel()->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(flow.panel()->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
  clock.runUntil(0);
  EXPECT_EQ(flow.cfg().edge, "bottom");
  EXPECT_EQ(flow.bar().edge(), "bottom");
  EXPECT_NEAR(flow.cfg().at, 200.0 / (area.width() - 60), 1e-9);
  EXPECT_EQ(flow.bar().at(), flow.cfg().at);
  EXPECT_EQ(loadFlowCfg().edge, "bottom");
  EXPECT_EQ(flow.panel()->geometry().bottom(), area.bottom() + 2);
}

// What a user clicks on the shown bar, through its window with the
// controller's filters in place: each press reaches its tile once, or nothing,
// and never moves the bar from its place.
TEST_F(FlowOffscreen, ClicksOnTheShownBarReachTheirTileOnceAndLeaveItInPlace) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  auto* view = new BarView(flow.bar(), flow.tiles());
  flow.setBarView(view);
  QStringList sent;
  flow.bar().act = [&](const QString& id) { sent << id; };
  ASSERT_TRUE(QTest::qWaitForWindowExposed(flow.panel()));
  QCoreApplication::sendPostedEvents();
  clock.runUntil(0);

  enum class Then { sends, nothing };
  struct Row {
    QString what;
    bool open;  // the bar before the press
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    std::function<QPointF(const BarView::Layout&)> at;
    Then then;
    QString id;  // what it sends
    bool openAfter;
  };
  const auto tile = [](const QString& id) {
    return [id](const BarView::Layout& l) {
      for (qsizetype i = 0; i < l.items.size(); ++i)
        if (l.items[i].id == id) return l.rects[i].center();
      return QPointF(-1, -1);
    };
  };
  const auto orb = [](const BarView::Layout& l) { return l.orb.center(); };
  QList<Row> rows;
  flow.bar().open.set(true);
  for (const BarItem& item : view->arrangement().items)
    if (!item.separator())
      rows.append(
          {"the tile " + item.id, true, Qt::LeftButton, {}, tile(item.id), Then::sends, item.id, true});
  rows += QList<Row>{
      {"the right button on a tile", true, Qt::RightButton, {}, tile("mic"), Then::nothing, {}, true},
      {"the middle button on a tile", true, Qt::MiddleButton, {}, tile("task"), Then::nothing, {}, true},
      {"a tile with Ctrl held", true, Qt::LeftButton, Qt::ControlModifier, tile("rec"), Then::sends, "rec",
       true},
      {"the capsule's corner",
       true,
       Qt::LeftButton,
       {},
       [](const BarView::Layout&) { return QPointF(1, 1); },
       Then::nothing,
       {},
       true},
      {"the orb of the folded bar", false, Qt::LeftButton, {}, orb, Then::nothing, {}, true},
      {"the right button on the folded orb", false, Qt::RightButton, {}, orb, Then::nothing, {}, false},
  };

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what.toStdString());
    flow.bar().open.set(row.open);
    QCoreApplication::sendPostedEvents();
    clock.runUntil(clock.now());
    const QRect placed = flow.panel()->geometry();
    const FlowCfg saved = loadFlowCfg();
    sent.clear();

    const QPointF at = row.at(view->arrangement());
    ASSERT_GE(at.x(), 0) << "no such place on the bar";
    const QPoint inWindow = view->mapTo(flow.panel(), at.toPoint());
    QTest::mouseClick(flow.panel()->windowHandle(), row.button, row.keys, inWindow);
    QCoreApplication::sendPostedEvents();
    clock.runUntil(clock.now());

    EXPECT_EQ(sent, row.then == Then::sends ? QStringList{row.id} : QStringList{});
    EXPECT_EQ(flow.bar().open(), row.openAfter);
    EXPECT_EQ(flow.panel()->geometry(), placed) << "the press moved the bar";
    EXPECT_EQ(loadFlowCfg().edge, saved.edge);
    EXPECT_EQ(loadFlowCfg().at, saved.at);
  }
}

// The call probe asks the sound server through pactl. One that still runs
// when the bar stops would outlive the program, or the test, and make the
// sound server's runtime folder again in a home that is gone.
TEST_F(FlowOffscreen, BarKeepsItsPlaceAsItsContentGrows) {
  FlowCfg cfg = loadFlowCfg();
  cfg.edge = "right";
  cfg.at = 1;
  saveFlowCfg(cfg);
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  EXPECT_EQ(flow.panel()->geometry(), QRect(area.right() + 1 - 60 + 2, area.bottom() + 1 - 260, 60, 260));
  auto* taller = new QWidget;
  taller->setFixedSize(80, 340);
  flow.setBarView(taller);
  QCoreApplication::sendPostedEvents();
  clock.runUntil(0);
  EXPECT_EQ(flow.panel()->geometry(), QRect(area.right() + 1 - 80 + 2, area.bottom() + 1 - 340, 80, 340));
}

TEST_F(FlowOffscreen, HiddenBarIsMadeButNotShown) {
  FlowCfg off = loadFlowCfg();
  off.widget = false;
  saveFlowCfg(off);
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  ASSERT_TRUE(flow.panel());
  EXPECT_FALSE(flow.panel()->isVisible());
}

TEST_F(FlowOffscreen, NewestToastKeepsItsFullTime) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  flow.flash("Перший — тост");
  ASSERT_TRUE(flow.tipPanel());
  EXPECT_TRUE(flow.tipPanel()->isVisible());
  EXPECT_TRUE(flow.tipPanel()->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(flow.tipPanel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  // Beside the bar on the left edge, 8 away, centred on it.
  EXPECT_EQ(flow.tipPanel()->x(), flow.panel()->geometry().right() + 1 + 8);
  EXPECT_NEAR(flow.tipPanel()->geometry().center().y(), flow.panel()->geometry().center().y(), 1);

  clock.runUntil(1);
  flow.flash("Другий тост");
  EXPECT_EQ(flow.bar().tip(), "Другий тост");
  clock.runUntil(3.5);
  EXPECT_EQ(flow.bar().tip(), "Другий тост");
  EXPECT_TRUE(flow.tipPanel()->isVisible());
  clock.runUntil(4);
  EXPECT_EQ(flow.bar().tip(), "");
  EXPECT_FALSE(flow.tipPanel()->isVisible());
}

// Notices that come together (a taken key, the speech model, a screenshot's
// word) are each shown in turn, none wiped unread; a text already waiting is
// not queued twice, and one shorter than the hold gives way at its own end.
TEST_F(FlowOffscreen, ToastsThatComeTogetherAreShownInTurn) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  QStringList seen;
  followTips(flow, seen);
  flow.notice("Shift+Super+V зайнята іншою програмою", 6);
  clock.runUntil(0.3);
  flow.notice("Модель не завантажилась", 4);
  flow.notice("Скасовано", 1.2);
  flow.notice("Модель не завантажилась", 4);
  EXPECT_EQ(flow.bar().tip(), "Shift+Super+V зайнята іншою програмою");
  clock.runUntil(Flow::tipHoldSeconds - 0.01);
  EXPECT_EQ(flow.bar().tip(), "Shift+Super+V зайнята іншою програмою");
  clock.runUntil(Flow::tipHoldSeconds);
  EXPECT_EQ(flow.bar().tip(), "Модель не завантажилась");
  clock.runUntil(2 * Flow::tipHoldSeconds);
  EXPECT_EQ(flow.bar().tip(), "Скасовано");
  clock.runUntil(2 * Flow::tipHoldSeconds + 1.2);
  EXPECT_EQ(flow.bar().tip(), "");
  EXPECT_FALSE(flow.tipPanel()->isVisible());
  EXPECT_EQ(seen,
            QStringList({"Shift+Super+V зайнята іншою програмою", "Модель не завантажилась", "Скасовано"}));
}

// On a busy machine a toast's text is painted a while after its window is
// shown. The notice waiting behind it gives it its hold from that paint, and
// it keeps the screen its full time from the paint too.
TEST_F(FlowOffscreen, AToastPaintedLateKeepsItsTimeFromThePaint) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  const QString taken = "Shift+Super+V зайнята іншою програмою — «Буфер Nork» не запустити клавішею";
  const QString model = "Модель не завантажилась: сервер відповів 404 — повторю за хвилину";
  flow.notice(taken, 6);
  flow.notice(model, 4);
  // The main thread was held for 2 s: nothing was painted meanwhile.
  clock.runUntil(2.0);
  ASSERT_EQ(flow.bar().tip(), taken);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(flow.tipPanel()));
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  clock.runUntil(2.0 + Flow::tipHoldSeconds - 0.01);
  EXPECT_EQ(flow.bar().tip(), taken) << "the notice gave way before it had been on the screen for its hold";
  clock.runUntil(2.0 + Flow::tipHoldSeconds);
  EXPECT_EQ(flow.bar().tip(), model);

  clock.runUntil(9.0);
  ASSERT_EQ(flow.bar().tip(), "");

  // Alone, a toast painted late keeps its own length from the paint.
  flow.flash(taken, 3);
  clock.runUntil(11.0);
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  clock.runUntil(13.99);
  EXPECT_EQ(flow.bar().tip(), taken);
  EXPECT_TRUE(flow.tipPanel()->isVisible());
  clock.runUntil(14.0);
  EXPECT_EQ(flow.bar().tip(), "");
  EXPECT_FALSE(flow.tipPanel()->isVisible());
}

// The speech model's download says its progress every few percent: a newer
// figure takes the place of the one waiting or shown, so the toast never
// runs behind the download.
TEST_F(FlowOffscreen, AProgressNoticeIsNeverBehindItsNewestFigure) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  QStringList seen;
  followTips(flow, seen);
  flow.notice("Shift+Super+V зайнята іншою програмою", 6);
  for (int percent = 5; percent <= 15; percent += 5) {
    clock.runUntil(0.1 * percent / 5);
    flow.notice(QString("Перший запуск: модель розпізнавання %1%").arg(percent), 4);
  }
  clock.runUntil(Flow::tipHoldSeconds);
  EXPECT_EQ(flow.bar().tip(), "Перший запуск: модель розпізнавання 15%");
  // Shown and still fresh, it is brought up to date at once.
  clock.runUntil(Flow::tipHoldSeconds + 0.5);
  flow.notice("Перший запуск: модель розпізнавання 20%", 4);
  EXPECT_EQ(flow.bar().tip(), "Перший запуск: модель розпізнавання 20%");
  EXPECT_EQ(seen,
            QStringList({"Shift+Super+V зайнята іншою програмою", "Перший запуск: модель розпізнавання 15%",
                         "Перший запуск: модель розпізнавання 20%"}));
}

TEST(FlowProgress, ANewerFigureIsOnlyTheSameTextWithAnotherPercentage) {
  const struct {
    const char* older;
    const char* newer;
    bool same;
  } cases[] = {
      {"Перший запуск: модель розпізнавання 5%", "Перший запуск: модель розпізнавання 100%", true},
      {"Завантаження 40%", "Завантаження 40%", true},
      {"Перший запуск: модель розпізнавання 5%", "Оновлення Nork 5%", false},
      {"Alt+Super+1 зайнята іншою програмою", "Alt+Super+2 зайнята іншою програмою", false},
      {"Завантаження %", "Завантаження 40%", false},
      {"Готово на 40", "Готово на 50", false},
      {"", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sameProgress(QString::fromUtf8(c.older), QString::fromUtf8(c.newer)), c.same)
        << c.older << " → " << c.newer;
}

// The bar's own toast answers the user's act at once; a notice it covers
// while still fresh comes back after that toast's hold, not lost.
TEST_F(FlowOffscreen, TheBarsOwnToastGoesFirstAndTheNoticeItCoveredComesBack) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.makePanel();
  flow.notice("Модель не завантажилась: немає звʼязку — повторю за хвилину", 6);
  clock.runUntil(0.5);
  flow.flash("Скасовано", 1.2);
  EXPECT_EQ(flow.bar().tip(), "Скасовано");
  clock.runUntil(1.7);
  EXPECT_EQ(flow.bar().tip(), "Модель не завантажилась: немає звʼязку — повторю за хвилину");
  clock.runUntil(7.7);
  EXPECT_EQ(flow.bar().tip(), "");
  // One of its own replaces another of its own for good.
  flow.flash("Клацніть по вікну, яке записати · Esc — скасувати", 15);
  clock.runUntil(8);
  flow.flash("Скасовано", 1.2);
  EXPECT_EQ(flow.bar().tip(), "Скасовано");
  clock.runUntil(9.2);
  EXPECT_EQ(flow.bar().tip(), "");
  EXPECT_FALSE(flow.tipPanel()->isVisible());
}

TEST_F(FlowOffscreen, SameTextEndsAtTheEarlierDeadline) {
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.flash("Скасовано", 5);
  clock.runUntil(3);
  flow.flash("Скасовано", 5);
  clock.runUntil(4.9);
  EXPECT_EQ(flow.bar().tip(), "Скасовано");
  clock.runUntil(5);
  EXPECT_EQ(flow.bar().tip(), "");
  EXPECT_FALSE(flow.tipPanel()->isVisible());
}

TEST_F(FlowOffscreen, StartMakesTheClipFolderAndRunsOnce) {
  QDir().mkpath(QFileInfo(flowAudioDir()).path());
  home.write(flowAudioDir().mid(home.path().size() + 1) + "/20261101-101010-AB12.wav", "RIFF");
  QFile old(flowAudioDir() + "/20261101-101010-AB12.wav");
  ASSERT_TRUE(old.open(QIODevice::ReadWrite));
  old.setFileTime(QDateTime::currentDateTime().addSecs(-86401), QFileDevice::FileModificationTime);
  old.close();
  home.write(flowAudioDir().mid(home.path().size() + 1) + "/свіжий кліп.wav", "RIFF");

  FlowCfg cfg = loadFlowCfg();
  cfg.edge = "right";
  cfg.at = 0.9;
  saveFlowCfg(cfg);
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.start();
  EXPECT_TRUE(flow.started());
  EXPECT_EQ(flow.bar().edge(), "right");
  EXPECT_EQ(flow.bar().at(), 0.9);
  ASSERT_TRUE(flow.bar().act);
  EXPECT_FALSE(QFile::exists(flowAudioDir() + "/20261101-101010-AB12.wav"));
  EXPECT_TRUE(QFile::exists(flowAudioDir() + "/свіжий кліп.wav"));
  FlowPanel* first = flow.panel();
  flow.start();
  EXPECT_EQ(flow.panel(), first);
}

// Made and drawn, the controller writes nothing, so a picture of its views
// leaves the data folders alone; its start saves the upgraded settings with
// the user's own values in them.
TEST_F(FlowOffscreen, OnlyTheStartWritesTheUpgradedSettings) {
  FlowCfg older;
  older.dictionary = {"Норк", "кубер → Kubernetes"};
  older.edge = "right";
  const struct {
    const char* what;
    std::optional<FlowCfg> file;
  } cases[] = {{"no file", std::nullopt}, {"a file from before the upgrades", older}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QFile::remove(flowCfgFile());
    if (c.file) saveFlowCfg(*c.file);
    const std::optional<QByteArray> before = test::bytesOf(flowCfgFile());

    Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
    const std::unique_ptr<QWidget> help(flow.helpView());
    const std::unique_ptr<QWidget> tour(flow.tourView(0));
    EXPECT_TRUE(test::bytesOf(flowCfgFile()) == before) << "the settings were written before the start";
    EXPECT_EQ(flow.cfg().qt1, true);
    EXPECT_EQ(flow.cfg().edge, c.file ? "right" : "left");

    flow.start();
    const std::optional<QByteArray> after = test::bytesOf(flowCfgFile());
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(decodeFlowCfg(*after), flow.cfg());
    if (c.file) {
      EXPECT_EQ(flow.cfg().dictionary, older.dictionary);
    }
    flow.stop();
  }
}

TEST_F(FlowOffscreen, FailingClipFolderDoesNotStopTheStart) {
  // A file where the clips' folder belongs.
  home.write(flowAudioDir().mid(home.path().size() + 1), "не папка");
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.start();
  EXPECT_TRUE(flow.panel());
  EXPECT_TRUE(flow.panel()->isVisible());
}

}  // namespace
}  // namespace nork
