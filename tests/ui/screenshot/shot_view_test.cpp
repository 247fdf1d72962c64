// The screenshot editor as the mouse drives it: drawing out, picking windows,
// moving, resizing, marking, typing; the bars and the quick mode.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "core/settings.h"
#include "screenshot/shot_model.h"
#include "temp_home.h"
#include "ui/screenshot/shot_button.h"
#include "ui/screenshot/shot_view.h"

namespace nork {
namespace {

// Drives a ShotView with synthetic mouse and key events over a plain grey capture and checks what
// arrives in the ShotModel: selection, marks, text, tool and colour. The fixture builds the view
// on the model and waits until the window is exposed before a test sends input. Tests set up a
// state by writing to the model directly, act through the view and read the model again; where
// finishing matters they put their own callback in m.finish and record the actions. The placement
// of the bars is checked without a view, by calling its two functions.
QImage grey(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(200, 200, 200));
  return image;
}

// The image and the screen are both 400 by 300, so a point in the view is the same point in the
// model and the expected rectangles need no conversion. A derived fixture passes the windows that
// a click can pick; by default there are none.
class ShotViewTest : public ::testing::Test {
 protected:
  explicit ShotViewTest(QList<QRectF> windows = {})
      : m(grey({400, 300}), QSizeF(400, 300), 1, std::move(windows)) {}

  void SetUp() override {
    view = std::make_unique<ShotView>(m);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }

  void press(QPointF at) { QTest::mousePress(view.get(), Qt::LeftButton, {}, at.toPoint()); }
  void moveTo(QPointF at) { QTest::mouseMove(view.get(), at.toPoint()); }
  void release(QPointF at) { QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at.toPoint()); }
  // The path needs at least one point. The release comes at the last point, after a move to it, as
  // with a real mouse.
  void drag(QList<QPointF> path) {
    press(path.first());
    for (qsizetype i = 1; i < path.size(); ++i) moveTo(path[i]);
    release(path.last());
  }
  void click(QPointF at) {
    press(at);
    release(at);
  }

  test::TempHome home;
  ShotModel m;
  // Declared after the model, so it is destroyed before the model it was built on.
  std::unique_ptr<ShotView> view;
};

TEST_F(ShotViewTest, DrawingOutASelectionShowsItAtOnceAndTheBarsAfterwards) {
  EXPECT_FALSE(view->toolsBar()->isVisible());
  press({100, 100});
  EXPECT_EQ(m.sel(), QRectF(100, 100, 0, 0)) << "the press alone starts the selection";
  moveTo({220, 160});
  EXPECT_EQ(m.sel(), QRectF(100, 100, 120, 60));
  EXPECT_EQ(view->dragMode(), "new");
  EXPECT_FALSE(view->toolsBar()->isVisible()) << "no bars while dragging";
  // The pointer is clamped to (400, 0) before the rectangle is made; with the press at (100, 100)
  // that spans x 100 to 400 and y 0 to 100.
  moveTo({500, -40});
  EXPECT_EQ(m.sel(), QRectF(100, 0, 300, 100)) << "the pointer is held on the screen";
  release({500, -40});
  EXPECT_EQ(view->dragMode(), "");
  EXPECT_TRUE(view->toolsBar()->isVisible());
  EXPECT_TRUE(view->actionsBar()->isVisible());
}

TEST_F(ShotViewTest, AThinDragLeavesNoSelection) {
  // 190 wide but 2 high: one short side is enough for the selection to be dropped.
  drag({{10, 10}, {200, 12}});
  EXPECT_EQ(m.sel(), std::nullopt);
  EXPECT_FALSE(view->toolsBar()->isVisible());
}

class ShotViewWindows : public ShotViewTest {
 protected:
  // Front-most first: a small window over a large one, and one past the right edge.
  ShotViewWindows() : ShotViewTest({{50, 50, 100, 100}, {330, 200, 150, 150}, {20, 20, 300, 200}}) {}
};

TEST_F(ShotViewWindows, AClickPicksTheFrontWindowUnderItClippedToTheScreen) {
  const struct {
    QPointF at;
    QRectF sel;
  } cases[] = {
      {{60, 60}, {50, 50, 100, 100}},     // both contain it: the front one
      {{30, 30}, {20, 20, 300, 200}},     // only the large one
      {{350, 250}, {330, 200, 70, 100}},  // clipped to the screen
      {{10, 290}, {0, 0, 400, 300}},      // no window: the whole screen
  };
  // The third case cuts a window that runs to (480, 350) at the screen's corner (400, 300), which
  // leaves 70 by 100 from its origin (330, 200).
  for (const auto& c : cases) {
    // Without this the next press could land in the selection left by the previous case and move
    // it instead of picking a window.
    m.setSel(std::nullopt);
    press(c.at);
    moveTo(c.at + QPointF(3, 2));  // within 4 points it is still a click
    release(c.at + QPointF(3, 2));
    EXPECT_EQ(m.sel(), c.sel) << c.at.x() << "," << c.at.y();
  }
}

TEST_F(ShotViewWindows, APressAwayFromTheSelectionStartsOver) {
  m.setSel(QRectF(200, 20, 100, 100));
  m.marks = {ShotMark(ShotTool::pen, Qt::red, {{210, 30}})};
  m.redo = {ShotMark(ShotTool::pen, Qt::red, {{220, 30}})};
  m.publish();
  // The point lies outside the selection and far from its corners, so the press begins a new one,
  // and the marks and undone marks of the old one go with it.
  click({60, 60});
  EXPECT_TRUE(m.marks.isEmpty());
  EXPECT_TRUE(m.redo.isEmpty());
  EXPECT_EQ(m.sel(), QRectF(50, 50, 100, 100)) << "the click picks the window under it";
}

// Just outside a corner the press resizes even with a pen in hand; just inside, a chosen tool
// comes first and the corner answers when there is none. The selection covers x 100 to 300, and
// its right edge no longer belongs to it: a press at x = 300, 50 points from the nearest corner,
// starts a new selection.
TEST_F(ShotViewTest, APressPicksTheGestureByToolAndPlace) {
  const QRectF start(100, 100, 200, 100);
  const struct {
    const char* name;
    ShotTool tool;
    QPointF at;
    QString mode;
  } cases[] = {
      {"near a corner, outside, with a pen", ShotTool::pen, {95, 95}, "tl"},
      {"near a corner, inside, with a pen", ShotTool::pen, {105, 105}, "draw"},
      {"near a corner, inside, with text", ShotTool::text, {295, 195}, "text"},
      {"near a corner, inside, no tool", ShotTool::none, {295, 195}, "br"},
      {"near the top-right corner", ShotTool::none, {305, 94}, "tr"},
      {"inside, no tool", ShotTool::none, {200, 150}, "move"},
      {"the far edge is outside", ShotTool::pen, {300, 150}, "new"},
  };
  for (const auto& c : cases) {
    // The selection is put back for each case, since a gesture such as "new" replaces it on the
    // press.
    m.setSel(start);
    m.tool = c.tool;
    m.marks.clear();
    press(c.at);
    EXPECT_EQ(view->dragMode(), c.mode) << c.name;
    release(c.at);
  }
}

TEST_F(ShotViewTest, ResizingTurnsOverAndMovingStopsAtTheEdges) {
  m.setSel(QRectF(100, 100, 200, 100));
  // The top-left corner is dragged past the opposite one at (300, 200), which stays fixed; the new
  // rectangle runs from there to (350, 260).
  drag({{100, 100}, {350, 260}});
  EXPECT_EQ(m.sel(), QRectF(300, 200, 50, 60)) << "the former bottom-right stays and is now the top-left";

  m.setSel(QRectF(100, 100, 200, 100));
  // The pointer moves by (250, -150), which would put the origin at (350, -50). It is held to x =
  // 400 - 200 = 200 and y = 0, so the size survives.
  drag({{150, 150}, {400, 0}});
  EXPECT_EQ(m.sel(), QRectF(200, 0, 200, 100)) << "same size, held at the top-right";
}

TEST_F(ShotViewTest, StraightMarksKeepTwoPointsFreeHandOnesEveryPoint) {
  m.setSel(QRectF(0, 0, 400, 300));
  // A mark waiting to be redone, to show that drawing a new one discards it.
  m.redo = {ShotMark(ShotTool::pen, Qt::red, {{1, 1}})};
  m.pick(ShotTool::arrow);
  drag({{10, 10}, {20, 30}, {50, 60}});
  ASSERT_EQ(m.marks.size(), 1);
  EXPECT_EQ(m.marks[0].pts, (QList<QPointF>{{10, 10}, {50, 60}}));
  EXPECT_TRUE(m.redo.isEmpty());

  m.pick(ShotTool::marker);
  drag({{100, 10}, {110, 20}, {120, 20}});
  ASSERT_EQ(m.marks.size(), 2);
  EXPECT_EQ(m.marks[1].tool, ShotTool::marker);
  EXPECT_EQ(m.marks[1].pts.first(), QPointF(100, 10));
  EXPECT_EQ(m.marks[1].pts.last(), QPointF(120, 20));
  // A lower bound, so the test does not depend on whether the release adds the last point a second
  // time.
  EXPECT_GE(m.marks[1].pts.size(), 3);
}

TEST_F(ShotViewTest, TextGoesWherePressedAndIntoAMarkOnReturn) {
  m.setSel(QRectF(50, 50, 300, 200));
  m.pick(ShotTool::text);
  click({80, 90});
  ASSERT_EQ(m.typing, QPointF(80, 90));
  QLineEdit* field = view->textField();
  ASSERT_TRUE(field->isVisible());
  EXPECT_EQ(field->placeholderText(), "Текст");
  EXPECT_EQ(field->pos(), QPoint(80, 88));
  // The field runs from the pressed x to 4 points short of the selection's right edge, 50 + 300 =
  // 350, which gives 266.
  EXPECT_EQ(field->width(), 350 - 80 - 4);
  // QLineEdit inserts the text an event carries, so key code 0 will do and Cyrillic letters need
  // no keyboard layout.
  for (const QChar c : QStringLiteral("Сума ок")) {
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &typed);
  }
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_EQ(m.marks.size(), 1);
  EXPECT_EQ(m.marks[0].text, "Сума ок");
  // The mark keeps the pressed point, not the field's position, which is 2 points higher.
  EXPECT_EQ(m.marks[0].pts, QList<QPointF>{QPointF(80, 90)});
  EXPECT_FALSE(field->isVisible());
}

TEST_F(ShotViewTest, QuickModeSendsTheFirstWholeSelectionToTheClipboard) {
  QStringList finished;
  m.quick = true;
  m.finish = [&](const QString& action) { finished << action; };
  drag({{10, 10}, {200, 11}});
  EXPECT_TRUE(finished.isEmpty()) << "too thin";
  drag({{10, 10}, {200, 120}});
  EXPECT_EQ(finished, QStringList{"clip"});
  // The recording callback closes nothing, so the selection of the last drag is still there and is
  // cleared by hand.
  m.setSel(std::nullopt);
  click({300, 200});
  EXPECT_EQ(finished, (QStringList{"clip", "clip"})) << "a click picks the whole screen";
}

TEST_F(ShotViewTest, ThePreferredDestinationIsHighlightedAndEveryButtonFinishes) {
  QStringList finished;
  m.finish = [&](const QString& action) { finished << action; };
  // The last value matches none of the buttons, so none of them may be highlighted, and the loop
  // must get through it without falling back to another.
  for (const QString& dest : {QStringLiteral("folder"), QStringLiteral("link"), QStringLiteral("нове")}) {
    settings::shotDest.set(dest);
    m.setSel(QRectF(20, 20, 100, 80));
    for (const char* action : {"link", "folder", "clip", "cancel"})
      EXPECT_EQ(view->actionButton(action)->main(), action == dest) << dest.toStdString() << " " << action;
  }
  for (const char* action : {"link", "folder", "clip", "cancel"}) view->actionButton(action)->click();
  EXPECT_EQ(finished, (QStringList{"link", "folder", "clip", "cancel"}));
}

TEST_F(ShotViewTest, ToolAndColourButtons) {
  m.setSel(QRectF(20, 20, 100, 80));
  view->toolButton(0)->click();
  EXPECT_EQ(m.tool, ShotTool::pen);
  EXPECT_TRUE(view->toolButton(0)->on());
  // A second click on the tool in use puts it down again.
  view->toolButton(0)->click();
  EXPECT_EQ(m.tool, ShotTool::none);
  m.color = shotColors().last();
  view->colorButton()->click();
  EXPECT_EQ(m.color, shotColors().first()) << "white wraps round to red";
  view->colorButton()->click();
  EXPECT_EQ(m.color, shotColors().at(1));
}

// The expected points fit a tools bar of 44 by 330 and an actions bar of 400 by 44, with 8 points
// to the selection and 6 to the screen's edge. With room, tools stand at 300 + 400 + 8 = 708 and
// actions end flush with the selection's right side, 700 - 400 = 300. At the top right the tools
// go to the left, 900 - 8 - 44 = 848. Over the whole screen both lie inside it, the tools at 1200
// - 44 - 6 = 1150.
TEST(ShotBars, PlacedBesideTheSelectionWhereThereIsRoom) {
  const QSizeF screen(1200, 800);
  const struct {
    const char* name;
    QRectF sel;
    QPointF tools;
    QPointF actions;
  } cases[] = {
      {"room everywhere", {300, 200, 400, 300}, {708, 200}, {300, 508}},
      {"top-right corner", {900, 0, 300, 200}, {848, 6}, {794, 208}},
      {"the whole screen", {0, 0, 1200, 800}, {1150, 6}, {794, 750}},
      {"at the bottom", {100, 700, 300, 100}, {408, 464}, {6, 648}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolsOrigin(c.sel, screen), c.tools) << c.name;
    EXPECT_EQ(actionsOrigin(c.sel, screen), c.actions) << c.name;
  }
}

TEST_F(ShotViewTest, TheCaptureIsDimmedOutsideTheSelectionAndMarksShowOnlyInside) {
  m.marks = {ShotMark(ShotTool::line, shotColors().at(3), {{0, 150}, {400, 150}})};
  m.setSel(QRectF(100, 100, 200, 100));
  const QImage picture = view->grab().toImage();
  const qreal dpr = picture.devicePixelRatio();
  // Takes view points and scales them, because the grabbed picture is in device pixels and may be
  // larger than the view.
  const auto at = [&](int x, int y) { return QColor(picture.pixel(int(x * dpr), int(y * dpr))); };
  EXPECT_EQ(at(150, 120).rgb(), QColor(200, 200, 200).rgb()) << "inside: the capture as it is";
  EXPECT_NEAR(at(20, 20).red(), 200 * 0.55, 3) << "outside: darkened by black at 0.45";
  EXPECT_EQ(at(200, 150).rgb(), shotColors().at(3).rgb());
  // The line runs across the full width at y = 150, so this point is on it but left of the
  // selection, which begins at x = 100; 200 * 0.55 = 110 is the dimmed grey alone.
  EXPECT_NEAR(at(50, 150).red(), 200 * 0.55, 3) << "the mark does not show outside";
}

}  // namespace
}  // namespace nork
