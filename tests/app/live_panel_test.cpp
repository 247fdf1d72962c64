#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "app/app.h"
#include "app/live_panel_window.h"
#include "app/rect_text.h"
#include "core/defaults.h"
#include "machine_pace.h"
#include "model/model.h"
#include "temp_home.h"

namespace nork {
namespace {

// Answers each placement of the panel as a slow window manager does: only
// once the panel has settled, and a strut's height shorter. Its answer comes
// through the window system, as the user's own moves do.
class LateWindowManager : public QObject {
 public:
  LateWindowManager(LivePanelWindow* panel, int strut) : panel_(panel), strut_(strut) {
    panel->installEventFilter(this);
    connect(panel, &LivePanelWindow::settled, this, &LateWindowManager::answer, Qt::QueuedConnection);
  }
  bool owesAnAnswer() const { return owed_; }
  int answers() const { return answers_; }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize && !event->spontaneous()) owed_ = true;  // the program's placement
    return false;
  }

 private:
  void answer() {
    if (!owed_ || panel_->settling()) return;
    owed_ = false;
    ++answers_;
    QRect g = panel_->geometry();
    g.setHeight(g.height() - strut_);
    panel_->windowHandle()->setGeometry(g);
  }

  LivePanelWindow* panel_;
  int strut_;
  bool owed_ = true;  // made right after the panel was placed
  int answers_ = 0;
};

class LivePanel : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals(); }
  void start() {
    app = std::make_unique<App>();
    app->launch();
  }
  Recorder& recorder() { return *app->model().recorder; }
  QRect visible() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
  int right() const { return visible().x() + visible().width(); }
  QRect frame() const { return app->panel()->frameGeometry(); }
  // Lets the panel's move and resize reactions run out: its wait for the
  // user to let go ends, a re-dock it posted has run, and nothing that runs
  // next starts it again.
  void settle() const {
    const auto still = [this] {
      QCoreApplication::processEvents();
      return app->redockPending() || (app->panel() && app->panel()->settling());
    };
    while (still()) ASSERT_TRUE(QTest::qWaitFor([&] { return !still(); }, 30000));
  }

  test::TempHome home;
  std::unique_ptr<App> app;
};

TEST_F(LivePanel, LivesWhileTheRecorderRecords) {
  start();
  EXPECT_EQ(app->panel(), nullptr);
  recorder().onState(true);
  LivePanelWindow* panel = app->panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->windowTitle(), "Nork · запис");
  const Qt::WindowFlags flags = panel->windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::Tool));
  EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(panel->minimumSize(), QSize(320, 200));
  // Docked by default: 380 wide on the right edge, the whole visible height.
  EXPECT_EQ(frame(), QRect(right() - 380, visible().y(), 380, visible().height()));
  settle();
  EXPECT_FALSE(openDefaults()->contains("livePanel.dockWidth"))
      << "the program's own placement is not stored";

  recorder().onState(false);
  EXPECT_EQ(app->panel(), nullptr);
  app->placePanel();
  app->rememberPanel();  // without a panel both do nothing
}

TEST_F(LivePanel, CompactFrameIsRememberedAcrossRecordings) {
  openDefaults()->setValue("livePanelMode", "compact");
  start();
  app->livePanel(true);
  EXPECT_EQ(frame(), QRect(right() - 376, visible().y() + 10, 360, 470));
  settle();
  EXPECT_FALSE(openDefaults()->contains("livePanel.compact"));

  app->panel()->move(40, 60);  // the user moves and resizes it
  app->panel()->resize(400, 300);
  const QRect moved = frame();
  settle();
  EXPECT_EQ(openDefaults()->value("livePanel.compact").toString(), rectText(moved));

  app->livePanel(false);
  app->livePanel(true);
  EXPECT_EQ(frame(), moved);

  // A frame on a display that is gone gives the default again.
  app->livePanel(false);
  openDefaults()->setValue("livePanel.compact", "{{9000, 60}, {400, 300}}");
  app->livePanel(true);
  EXPECT_EQ(frame(), QRect(right() - 376, visible().y() + 10, 360, 470));
}

TEST_F(LivePanel, ModeChangeReplacesAtOnce) {
  openDefaults()->setValue("livePanel.free", "{{30, 40}, {500, 400}}");
  start();
  app->livePanel(true);
  EXPECT_EQ(frame().x(), right() - frame().width());  // docked
  recorder().panelMode.set("free");
  EXPECT_EQ(frame(), QRect(30, 40, 500, 400));
  recorder().panelMode.set("compact");
  EXPECT_EQ(frame(), QRect(right() - 376, visible().y() + 10, 360, 470));
  settle();
  EXPECT_FALSE(openDefaults()->contains("livePanel.compact"));
  EXPECT_EQ(openDefaults()->value("livePanel.free").toString(), "{{30, 40}, {500, 400}}");
}

// Resizing the docked panel keeps the new width and snaps it back to the edge.
TEST_F(LivePanel, DockedResizeStoresTheWidthAndRedocks) {
  start();
  app->livePanel(true);
  settle();
  app->panel()->move(100, 100);
  app->panel()->resize(340, 300);
  const int width = frame().width();
  settle();
  EXPECT_EQ(openDefaults()->value("livePanel.dockWidth").toInt(), width);
  EXPECT_EQ(frame(), QRect(right() - width, visible().y(), width, visible().height()));
  settle();  // the snap-back itself is not taken for the user's
  EXPECT_EQ(openDefaults()->value("livePanel.dockWidth").toInt(), width);
}

// A window manager that answers the docked panel's placement after it settled
// is not taken for the user: no width is stored and the panel is not placed
// again, which it would answer again, for ever.
TEST_F(LivePanel, ALateAnswerToThePlacementIsNotTheUsers) {
  start();
  app->livePanel(true);
  const QRect placed = frame();
  LateWindowManager wm(app->panel(), 40);
  const auto busy = [&] { return wm.owesAnAnswer() || app->redockPending() || app->panel()->settling(); };
  const int bound = int(std::min<qint64>(3000 * 3, test::stretchedMs(3000)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return wm.answers() > 0 && !busy(); }, bound))
      << wm.answers() << " answers, each placed again";
  EXPECT_EQ(wm.answers(), 1);
  EXPECT_EQ(frame(), placed.adjusted(0, 0, 0, -40)) << "the manager's word stands";
  EXPECT_FALSE(openDefaults()->contains("livePanel.dockWidth"));
}

TEST_F(LivePanel, SidePanelWidensAndNarrowsTheMainWindow) {
  start();
  QMainWindow* w = app->window();
  w->setGeometry(visible().x() + 20, visible().y() + 30, 1180, 700);
  const QRect before = w->geometry();
  app->model().chatOpen.set(true);
  // By the panel's width, as far as the screen allows.
  EXPECT_EQ(w->width(), std::max(before.width(), std::min(before.width() + 400, visible().width())));
  EXPECT_EQ(w->x(), visible().x()) << "grows left as far as the screen's left edge";
  app->model().chatOpen.set(false);
  EXPECT_EQ(w->width(), before.width());
  EXPECT_EQ(w->x(), visible().x()) << "narrowing keeps the left edge";
}

}  // namespace
}  // namespace nork
