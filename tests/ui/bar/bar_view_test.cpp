// The bar's faces from its model: the tile lists by state, where the shell
// sits, the wave's and the orb's numbers, and the painted view with its clicks.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "manual_after.h"
#include "pointer_moves.h"
#include "program_tiles.h"
#include "temp_home.h"
#include "ui/bar/bar_view.h"
#include "ui/bar/call_pulse.h"
#include "ui/bar/flow_panel.h"

namespace nork {
namespace {

// A tile list in one line: ids in order, "|" for a separator, "*" after a
// running tile, "!" after the lit one, "~" after a pulsing one, and the
// stagger index after "@".
QString spell(const QList<BarItem>& items) {
  QStringList out;
  for (const BarItem& item : items) {
    QString s = item.separator() ? QStringLiteral("|") : item.id;
    if (item.on) s += '*';
    if (item.lit) s += '!';
    if (item.pulse) s += '~';
    out << s + '@' + QString::number(item.index);
  }
  return out.join(' ');
}

TEST(BarTiles, ListsFollowTheModelsState) {
  test::TempHome home;
  home.installGlobals();
  struct Case {
    const char* what;
    QString mode;
    bool recOn, scrOn;
    std::optional<QString> call;
    bool cams;
    QString hl;
    QString tiles;
  };
  const QString plain = "mic@0 task@1 rec@1 screen@2 shot@3 |@4 help@5 open@6";
  const QList<Case> cases{
      {"idle", "main", false, false, std::nullopt, false, "", plain},
      {"an unknown mode shows the main list", "щось", false, false, std::nullopt, true, "", plain},
      {"meeting", "main", true, false, std::nullopt, false, "",
       "mic@0 task@1 rec*@1 screen@2 shot@3 |@4 help@5 open@6"},
      {"screen with its sound", "main", true, true, std::nullopt, false, "",
       "mic@0 task@1 rec@1 screen*@2 shot@3 |@4 help@5 open@6"},
      {"call offered", "main", false, false, QString("Zoom, Телеграм"), false, "",
       "mic@0 task@1 rec@1 screen@2 call~@3 shot@3 |@4 help@5 open@6"},
      {"call while recording", "main", true, false, QString("Zoom"), false, "",
       "mic@0 task@1 rec*@1 screen@2 shot@3 |@4 help@5 open@6"},
      {"tour on task", "main", false, false, std::nullopt, false, "task",
       "mic@0 task!@1 rec@1 screen@2 shot@3 |@4 help@5 open@6"},
      {"tour on a tile of no list", "main", false, false, std::nullopt, false, "call", plain},
      {"pick without cameras", "pick", false, false, std::nullopt, false, "",
       "pk_screen@0 pk_window@2 |@4 back@5"},
      {"pick with cameras", "pick", false, false, std::nullopt, true, "mic",
       "pk_screen@0 pk_cam@1 pk_window@2 pk_wcam@3 |@4 back@5"},
      {"listening", "listen", true, false, std::nullopt, true, "", ""},
      {"busy", "busy", false, false, std::nullopt, true, "", ""},
  };
  const test::ProgramTiles bar;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ManualAfter clock;
    BarModel m(clock.after());
    m.mode.set(c.mode);
    m.recOn.set(c.recOn);
    m.scrOn.set(c.scrOn);
    m.call.set(c.call);
    m.cams.set(c.cams);
    m.hl.set(c.hl);
    EXPECT_EQ(spell(barItems(m, bar.tiles)), c.tiles);
  }
}

TEST(BarTiles, FacesAndTipsFollowTheRecordings) {
  test::TempHome home;
  home.installGlobals();
  test::ManualAfter clock;
  BarModel m(clock.after());
  m.recOn.set(true);
  m.scrOn.set(true);
  m.call.set(QString("Zoom"));
  const test::ProgramTiles bar;
  const QList<BarItem> items = barMainItems(m, bar.tiles);
  EXPECT_EQ(items[2].sym, "stop.fill");
  EXPECT_EQ(items[2].label, "Стоп");
  EXPECT_EQ(items[2].tip, "Зупинити запис наради");
  EXPECT_EQ(items[3].tip, "Зупинити запис екрана");
  EXPECT_TRUE(items[4].tip.startsWith("Скрін області — "));
  EXPECT_GT(items[4].tip.size(), QString("Скрін області — ").size());
  // The orb still names the call that has no tile.
  EXPECT_EQ(orbTip(m.call()), "Дзвінок у Zoom — Ctrl+Enter або значок, щоб записати");
  EXPECT_EQ(orbTip(std::nullopt), "NORK — наведіть, щоб відкрити");
}

TEST(BarTiles, ShellKeepsToItsAnchor) {
  struct Case {
    QString edge;
    double at;
    bool orbFirst;
    Qt::Alignment anchor;
  };
  const QList<Case> cases{
      {"left", 0.2, true, Qt::AlignLeft | Qt::AlignTop},
      {"left", 0.34, true, Qt::AlignLeft | Qt::AlignVCenter},
      {"right", 0.5, true, Qt::AlignRight | Qt::AlignVCenter},
      {"right", 0.66, false, Qt::AlignRight | Qt::AlignVCenter},
      {"right", 0.7, false, Qt::AlignRight | Qt::AlignBottom},
      {"top", 0.1, true, Qt::AlignLeft | Qt::AlignTop},
      {"top", 0.66, false, Qt::AlignHCenter | Qt::AlignTop},
      {"bottom", 0.9, false, Qt::AlignRight | Qt::AlignBottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.edge + ' ' + QString::number(c.at)).toStdString());
    EXPECT_EQ(barOrbFirst(c.at), c.orbFirst);
    EXPECT_EQ(barAnchor(c.edge, c.at), c.anchor);
  }
  EXPECT_EQ(barUnit(true, false), Qt::AlignBottom);
  EXPECT_EQ(barUnit(false, true), Qt::AlignLeft);
}

TEST(BarTiles, WaveAndOrbNumbers) {
  const QSizeF tall = waveSize(true);
  const QSizeF wide = waveSize(false);
  EXPECT_EQ(tall, QSizeF(40, 150));
  EXPECT_EQ(waveBars(true), 16);
  EXPECT_EQ(waveBars(false), 22);
  // Silence still draws a low arch; no bar is ever shorter than 4.
  for (double level : {0.0, 0.002})
    for (double t : {0.0, 0.37, 12.5})
      for (int i = 0; i < 16; ++i) {
        const double len = waveBarRect(true, tall, i, waveFactor(true, t, i, 16, level)).width();
        EXPECT_GE(len, 4);
        EXPECT_LE(len, 4.55);
      }
  // Loud speech reaches full length: 30 on a 40-wide wave, never more.
  double longest = 0;
  for (double t = 0; t < 2; t += 0.01)
    for (int i = 0; i < 22; ++i)
      longest = std::max(longest, waveBarRect(false, wide, i, waveFactor(true, t, i, 22, 0.5)).height());
  EXPECT_LE(longest, 30 + 1e-9);
  EXPECT_GT(longest, 29);
  // Busy ignores the level.
  EXPECT_EQ(waveFactor(false, 3.2, 5, 16, 0.0), waveFactor(false, 3.2, 5, 16, 0.9));
  EXPECT_LE(waveFactor(false, 3.2, 5, 16, 0.9), 0.25);
  EXPECT_EQ(waveBarRect(true, tall, 2, 0), QRectF(18, 36, 4, 3));
  EXPECT_EQ(waveBarRect(false, wide, 3, 0), QRectF(42, 18, 3, 4));

  for (const auto& [seconds, text] :
       QList<QPair<double, QString>>{{0.9, "0:00"}, {70, "1:10"}, {3600, "60:00"}})
    EXPECT_EQ(waveElapsed(seconds), text);

  EXPECT_EQ(orbSpin(false, false, 123.4), -90);
  EXPECT_NEAR(orbSpin(true, true, 1.0), 36, 1e-9);    // 1.1 turns a second
  EXPECT_NEAR(orbSpin(true, false, 1.0), 198, 1e-9);  // 0.55 turns a second
  EXPECT_EQ(orbGlow("busy", 0.5), 0);
  EXPECT_DOUBLE_EQ(orbGlow("listen", 0.05), 0.5);
  EXPECT_EQ(brevusColors().size(), 5);
  EXPECT_EQ(brevusColors().first(), brevusColors().last());
}

class BarViewOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    bar.emplace();
  }
  test::TempHome home;
  test::ManualAfter clock;
  std::optional<test::ProgramTiles> bar;
};

TEST_F(BarViewOffscreen, ATileClickSendsItsId) {
  BarModel m(clock.after());
  QStringList sent;
  m.act = [&](const QString& id) { sent << id; };
  m.open.set(true);
  BarView view(m, bar->tiles);
  view.resize(view.sizeHint());
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const BarView::Layout l = view.arrangement();
  QStringList expected;
  for (qsizetype i = 0; i < l.items.size(); ++i) {
    if (l.items[i].separator()) continue;
    expected << l.items[i].id;
    QTest::mouseClick(&view, Qt::LeftButton, {}, l.rects[i].center().toPoint());
  }
  EXPECT_EQ(sent, expected);
  // Tiles lie inside the capsule, one under another.
  for (qsizetype i = 1; i < l.rects.size(); ++i) EXPECT_GT(l.rects[i].top(), l.rects[i - 1].bottom());
  EXPECT_TRUE(l.shell.contains(l.orb));

  // The separator and the capsule's edge take no click.
  sent.clear();
  QTest::mouseClick(&view, Qt::LeftButton, {}, l.rects[5].center().toPoint());
  QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(1, 1));
  EXPECT_TRUE(sent.isEmpty());

  // Without a receiver a click does nothing.
  m.act = nullptr;
  QTest::mouseClick(&view, Qt::LeftButton, {}, l.rects[0].center().toPoint());
}

// The bar never takes the keyboard, so another program's window stays the
// active one: a tile's tip shows all the same once the pointer rests on it.
TEST_F(BarViewOffscreen, ATilesTipShowsThoughTheBarIsNeverActive) {
  QWidget editor;
  editor.setWindowTitle(QStringLiteral("Редактор — чернетка"));
  editor.resize(300, 200);
  editor.show();
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));

  BarModel m(clock.after());
  m.open.set(true);
  FlowPanel panel(QStringLiteral("Бар"));
  auto* box = new QVBoxLayout(&panel);
  box->setContentsMargins(0, 0, 0, 0);
  auto* view = new BarView(m, bar->tiles, &panel);
  box->addWidget(view);
  panel.move(400, 100);
  panel.resize(view->sizeHint());
  panel.showFront();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  // Offscreen there is no window manager to keep the focus where it was.
  editor.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
  ASSERT_FALSE(panel.isActiveWindow());

  const BarView::Layout l = view->arrangement();
  const QPoint at = l.rects[0].center().toPoint();
  test::hoverOnto(view, at);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible(); }, 10000)) << "no tip in 10 s";
  EXPECT_EQ(QToolTip::text(), l.items[0].tip);
  QToolTip::hideText();
}

TEST_F(BarViewOffscreen, TheOrbOpensTheBarOrEndsADictation) {
  BarModel m(clock.after());
  QStringList sent;
  m.act = [&](const QString& id) { sent << id; };
  m.recOn.set(true);
  BarView view(m, bar->tiles);
  view.resize(view.sizeHint());
  view.show();
  const QSize frame = view.sizeHint();
  QTest::mouseClick(&view, Qt::LeftButton, {}, view.arrangement().orb.center().toPoint());
  EXPECT_TRUE(m.open());
  EXPECT_TRUE(sent.isEmpty());
  // Opening keeps the frame.
  EXPECT_EQ(view.sizeHint(), frame);

  m.mode.set("listen");
  const BarView::Layout l = view.arrangement();
  ASSERT_FALSE(l.wave.isEmpty());
  EXPECT_TRUE(l.items.isEmpty());
  QTest::mouseClick(&view, Qt::LeftButton, {}, l.orb.center().toPoint());
  QTest::mouseClick(&view, Qt::LeftButton, {}, l.wave.center().toPoint());
  EXPECT_EQ(sent, QStringList({"listen", "listen"}));
}

// The closed orb opens the bar (a hover does the same); the orb stays under
// the pointer, so the next click lands on it, not on a tile, wherever the bar sits.
TEST_F(BarViewOffscreen, TheOrbStaysUnderThePointerAsTheBarOpens) {
  const std::pair<const char*, double> places[] = {{"left", 0.35},   {"left", 0},    {"right", 0.5},
                                                   {"right", 0.9},   {"top", 0.35},  {"top", 1},
                                                   {"bottom", 0.66}, {"bottom", 0.2}};
  for (const auto& [edge, at] : places) {
    SCOPED_TRACE(std::string(edge) + " " + std::to_string(at));
    BarModel m(clock.after());
    QStringList sent;
    m.act = [&](const QString& id) { sent << id; };
    m.edge.set(edge);
    m.at.set(at);
    BarView view(m, bar->tiles);
    view.resize(view.sizeHint());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QPointF orb = view.arrangement().orb.center();
    QTest::mouseClick(&view, Qt::LeftButton, {}, orb.toPoint());
    ASSERT_TRUE(m.open());
    EXPECT_LT(QLineF(view.arrangement().orb.center(), orb).length(), 0.5);
    QTest::mouseClick(&view, Qt::LeftButton, {}, orb.toPoint());
    EXPECT_TRUE(sent.isEmpty()) << sent.join(",").toStdString();
  }
}

// An offered call shows its mark over the orb, wherever the orb is, and the
// orb under it still takes the click.
TEST_F(BarViewOffscreen, TheCallsMarkSitsOverTheOrbAndLetsItsClickThrough) {
  BarModel m(clock.after());
  QStringList sent;
  m.act = [&](const QString& id) { sent << id; };
  BarView view(m, bar->tiles);
  view.resize(view.sizeHint());
  view.show();
  auto* mark = view.findChild<CallMark*>();
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->shown(), nullptr);
  m.call.set(QStringLiteral("Телеграмі"));
  ASSERT_NE(mark->shown(), nullptr);
  for (const double at : {0.2, 0.9}) {
    SCOPED_TRACE(at);
    m.at.set(at);
    QCoreApplication::processEvents();
    const QPointF off = QRectF(mark->geometry()).center() - view.arrangement().orb.center();
    EXPECT_LE(off.manhattanLength(), 1.0) << off.x() << ", " << off.y();
  }
  m.mode.set("listen");
  QTest::mouseClick(&view, Qt::LeftButton, {}, view.arrangement().orb.center().toPoint());
  EXPECT_EQ(sent, QStringList{"listen"});
}

TEST_F(BarViewOffscreen, PaintsAndRestsWhenNothingMoves) {
  BarModel m(clock.after());
  BarView view(m, bar->tiles);
  view.resize(view.sizeHint());
  const auto painted = [&] {
    const QImage img = view.grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += qAlpha(img.pixel(x, y)) > 200;
    return n;
  };
  // Closed: the orb alone.
  const int orb = painted();
  EXPECT_GT(orb, 200);
  EXPECT_LT(orb, 28 * 28);
  EXPECT_FALSE(view.moving());
  m.open.set(true);
  EXPECT_TRUE(view.moving());  // the tiles pop in
  EXPECT_TRUE(QTest::qWaitFor([&] { return !view.moving(); }, 3000));
  EXPECT_GT(painted(), 8 * orb);
  // A lit tile breathes, a running recording spins the orb: both keep it going.
  m.hl.set("mic");
  EXPECT_TRUE(view.moving());
  m.hl.set("");
  EXPECT_FALSE(view.moving());
  m.scrOn.set(true);
  EXPECT_TRUE(view.moving());
}

// A recording spins the orb, but only a shown bar draws: a hidden one (the
// bar makes way for the live panel) takes no frames, and none come faster
// than thirty a second.
TEST_F(BarViewOffscreen, FramesRunOnlyWhileTheBarIsShown) {
  BarModel m(clock.after());
  QWidget window;
  auto* view = new BarView(m, bar->tiles, &window);
  const auto frames = [&] {
    for (const QTimer* t : view->findChildren<QTimer*>())
      if (t->isActive() && !t->isSingleShot()) return t->interval();
    return 0;
  };
  m.recOn.set(true);
  EXPECT_EQ(frames(), 0) << "never shown yet";
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_GE(frames(), 33);
  window.hide();
  EXPECT_EQ(frames(), 0);
  m.hl.set("mic");  // a change while hidden starts nothing
  EXPECT_EQ(frames(), 0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_GE(frames(), 33);
  m.recOn.set(false);
  m.hl.set("");
  EXPECT_TRUE(QTest::qWaitFor([&] { return frames() == 0; }, 3000)) << "at rest again";
}

TEST_F(BarViewOffscreen, PickIsOpenEvenWithTheMouseAway) {
  BarModel m(clock.after());
  m.mode.set("pick");
  BarView view(m, bar->tiles);
  EXPECT_FALSE(m.open());
  EXPECT_EQ(view.arrangement().items.size(), 4);
  m.edge.set("top");
  const BarView::Layout l = view.arrangement();
  EXPECT_GT(l.shell.width(), l.shell.height());
  EXPECT_GT(l.rects[1].left(), l.rects[0].right());
}

}  // namespace
}  // namespace nork
