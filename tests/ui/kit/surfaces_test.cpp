/*
 * Checks shadows, glass, fading edges, hover effects and the removal badge, mostly by drawing
 * small pages into images and reading single pixels. The pages have one flat colour, so a change
 * in lightness at a point comes from the effect under test. Hover is set off by sending enter and
 * leave events directly, and animated levels are waited for before pixels are read. Two counters,
 * shadowRenders and FadeEdges::pictures, are compared before and after an action to tell a cheap
 * repaint from one that builds its picture again.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/surfaces.h"

using namespace nork;

namespace {

// Without a parent the caller owns the widget. The automatic background fill is what makes a plain
// child widget paint its palette colour.
QWidget* filled(const QColor& color, QSize size, QWidget* parent = nullptr) {
  auto* w = new QWidget(parent);
  w->setAutoFillBackground(true);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, color);
  w->setPalette(pal);
  w->resize(size);
  return w;
}

// Sends the event straight to the widget, so the real pointer need not move; position and screen
// position both name the widget's centre.
void enter(QWidget* w) {
  const QPointF inside(w->width() / 2.0, w->height() / 2.0);
  QEnterEvent event(inside, inside, w->mapToGlobal(inside));
  QApplication::sendEvent(w, &event);
}

void leave(QWidget* w) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(w, &event);
}

int lightness(const QImage& image, int x, int y) {
  return QColor(image.pixel(x, y)).lightness();
}

TEST(Lift, LevelsTakeTheirRowAndClampOnlyTheSoftShadow) {
  struct Case {
    int level;
    double tight, soft, blur, dy;
  };
  // The tight shadow's alpha is 0.10 plus 0.03 a level with no limit: level 5 gives 0.25, level -2
  // gives 0.04. The soft shadow stops at the ends of its rows, so 5 looks like 3 and -2 like 0.
  const Case cases[] = {{-2, 0.04, 0.18, 8, 4},  {0, 0.10, 0.18, 8, 4},   {1, 0.13, 0.18, 8, 4},
                        {2, 0.16, 0.28, 24, 12}, {3, 0.19, 0.36, 36, 20}, {5, 0.25, 0.36, 36, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const auto shadows = liftShadows(c.level);
    EXPECT_EQ(shadows[0].color.rgb(), ink.rgb());
    // The tolerance leaves room for alphas rounded to steps of 1/255, which are at most about
    // 0.002 off.
    EXPECT_NEAR(shadows[0].color.alphaF(), c.tight, 0.003);
    EXPECT_EQ(shadows[0].blur, 2);
    EXPECT_EQ(shadows[0].dy, 1);
    EXPECT_EQ(shadows[1].color.rgb(), qRgb(6, 16, 28));
    EXPECT_NEAR(shadows[1].color.alphaF(), c.soft, 0.003);
    EXPECT_EQ(shadows[1].blur, c.blur);
    EXPECT_EQ(shadows[1].dy, c.dy);
  }
}

TEST(Glass, AlphasFollowTheStrength) {
  struct Case {
    double strength, from, to;
  };
  // The cases fit from = strength + 0.07 and to = 0.55 * strength: 0.12 gives 0.19 and 0.066. The
  // call without an argument below must match that row.
  for (const Case& c : {Case{0.12, 0.19, 0.066}, Case{0, 0.07, 0}, Case{0.14, 0.21, 0.077}}) {
    const GlassAlphas a = glassAlphas(c.strength);
    EXPECT_NEAR(a.from, c.from, 1e-9) << c.strength;
    EXPECT_NEAR(a.to, c.to, 1e-9) << c.strength;
  }
  EXPECT_NEAR(glassAlphas().from, 0.19, 1e-9);

  // Strength 0 still draws its border: the edge is lighter than the clear middle.
  QImage image(100, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(navy);
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter p(&image);
    paintGlass(p, QRectF(0, 0, 100, 40), 0);
  }
  EXPECT_GT(lightness(image, 50, 0), lightness(image, 50, 20));
}

TEST(Lift, ACardCastsItsShadowBelowItselfNotAbove) {
  std::unique_ptr<QWidget> page(filled(nork::page, {300, 300}));
  auto* card = new Card(page.get());
  // The card covers rows 50 to 169. Row 25 lies above it, 172 and 185 lie 3 and 16 rows past its
  // last one, and 295 is far enough down to serve as the bare page.
  card->setGeometry(50, 50, 200, 120);
  const QImage image = page->grab().toImage();
  const int plain = lightness(image, 150, 295);  // far below: the bare page
  EXPECT_EQ(lightness(image, 150, 25), plain) << "nothing above the card";
  EXPECT_LT(lightness(image, 150, 172), plain - 12) << "dark just below the card";
  EXPECT_LT(lightness(image, 150, 185), plain - 4) << "soft shadow further below";
  EXPECT_GT(lightness(image, 150, 110), plain) << "the card itself is white";
}

TEST(Lift, ShadowsFollowACardThatMovesOrHides) {
  std::unique_ptr<QWidget> page(filled(nork::page, {300, 400}));
  auto* card = new Card(page.get());
  card->setGeometry(50, 50, 200, 100);
  page->show();
  // The card goes from rows 50-149 to 200-299. Row 160, just under its old place, must be bare
  // again, and row 305 must be dark.
  card->move(50, 200);
  const QImage moved = page->grab().toImage();
  const int plain = lightness(moved, 150, 395);
  EXPECT_EQ(lightness(moved, 150, 160), plain) << "no shadow left at the old place";
  EXPECT_LT(lightness(moved, 150, 305), plain - 12);
  card->hide();
  EXPECT_EQ(lightness(page->grab().toImage(), 150, 305), plain);
}

TEST(Lift, ScrollingAListOfCardsBlursNothingAgain) {
  std::unique_ptr<QScrollArea> area(new QScrollArea);
  area->resize(320, 300);
  auto* list = filled(nork::page, {300, 2000});
  auto* column = new QVBoxLayout(list);
  column->setSpacing(24);
  for (int i = 0; i < 20; ++i) {
    auto* card = new Card(list);
    card->setFixedHeight(70);
    column->addWidget(card);
  }
  area->setWidget(list);
  area->show();
  // The first drawing may render shadows; the counter is read only after it, so the loop measures
  // scrolling alone.
  area->grab();
  const int before = shadowRenders();
  // Goes down to 1350 in a list 2000 high, so cards that were out of sight at first come into
  // view.
  for (int step = 0; step < 10; ++step) {
    area->verticalScrollBar()->setValue(step * 150);
    area->grab();
  }
  EXPECT_EQ(shadowRenders(), before);
}

TEST(FadeEdges, TopAndBottomRowsFadeToClearAndTheMiddleStays) {
  // The arguments are row, height, top band and bottom band. Row 5 is halfway into a top band of
  // 10, and row 87 is 13 from the end of a bottom band of 26, so both give 0.5. Bands of 0 leave
  // even the outermost rows at 1.
  EXPECT_EQ(fadeAlpha(0, 100, 10, 26), 0);
  EXPECT_EQ(fadeAlpha(5, 100, 10, 26), 0.5);
  EXPECT_EQ(fadeAlpha(50, 100, 10, 26), 1);
  EXPECT_EQ(fadeAlpha(87, 100, 10, 26), 0.5);
  EXPECT_EQ(fadeAlpha(0, 100, 0, 0), 1);
  EXPECT_EQ(fadeAlpha(100, 100, 0, 0), 1);

  // A navy list faded over white: the edges show the white page.
  std::unique_ptr<QWidget> page(filled(Qt::white, {200, 200}));
  auto* list = filled(navy, {200, 200}, page.get());
  list->setGraphicsEffect(new FadeEdges(10, 26));
  const QImage image = page->grab().toImage();
  EXPECT_GT(lightness(image, 100, 0), 240) << "the top row is all but clear";
  // Row 192 is 8 rows from the end of a 26-row band, so the list is only about a third opaque and
  // much of the white shows through.
  EXPECT_GT(lightness(image, 100, 192), lightness(image, 100, 100) + 40);
  EXPECT_EQ(image.pixel(100, 100), navy.rgb());

  // A repaint that keeps off both bands (a spinner's turn) draws the list as
  // it is, with no picture of the whole list; one that touches a band fades.
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  int before = FadeEdges::pictures();
  // repaint draws at once, so the counter can be read straight away. Rows 60-139 miss both bands;
  // rows 180-199 below lie in the bottom one, which starts at 174.
  list->repaint(QRect(40, 60, 120, 80));
  EXPECT_EQ(FadeEdges::pictures(), before);
  list->repaint(QRect(40, 180, 120, 20));
  EXPECT_EQ(FadeEdges::pictures(), before + 1);
  EXPECT_EQ(page->grab().toImage(), image) << "the window looks as before";

  // Installing a new effect makes the widget delete the old one.
  list->setGraphicsEffect(new FadeEdges(0, 0));
  const QImage none = page->grab().toImage();
  EXPECT_EQ(none.pixel(100, 0), navy.rgb());
  EXPECT_EQ(none.pixel(100, 199), navy.rgb());
}

TEST(Hover, FillShowsOnlyWhileThePointerIsOver) {
  std::unique_ptr<QWidget> page(filled(Qt::white, {200, 60}));
  auto* row = new QLabel(page.get());
  row->setGeometry(10, 10, 180, 40);
  HoverFill* fill = hoverFill(row);
  EXPECT_EQ(fill->fill().rgb(), navy.rgb());
  EXPECT_NEAR(fill->fill().alphaF(), 0.05, 0.003);
  page->show();
  EXPECT_EQ(page->grab().toImage().pixel(100, 30), qRgb(255, 255, 255));
  enter(row);
  // The level moves over time, so the full tint is waited for before its colour is measured.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fill->level() == 1.0; }, 2000));
  const QRgb tinted = page->grab().toImage().pixel(100, 30);
  // Navy at 5% over white takes a twentieth of the distance from 255 to navy's channel; 2 either
  // way allows for rounding.
  EXPECT_NEAR(qRed(tinted), 255 - 0.05 * (255 - navy.red()), 2);
  EXPECT_NEAR(qBlue(tinted), 255 - 0.05 * (255 - navy.blue()), 2);
  EXPECT_EQ(page->grab().toImage().pixel(10, 10), qRgb(255, 255, 255)) << "the corner is rounded off";
  leave(row);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fill->level() == 0.0; }, 2000));
  EXPECT_EQ(page->grab().toImage().pixel(100, 30), qRgb(255, 255, 255));
}

TEST(Hover, GlowBrightensOpaquePixelsAndLeavesClearOnesClear) {
  QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
  image.setPixel(0, 0, qRgba(100, 50, 250, 255));
  image.setPixel(1, 0, qRgba(0, 0, 0, 0));
  brighten(image, 0.07);
  // 7% of 255 rounds to 18, added to each channel: 100 becomes 118, 50 becomes 68, and 250 stops
  // at 255. The clear pixel must stay at zero, or the glow would draw a box around rounded shapes.
  EXPECT_EQ(image.pixel(0, 0), qRgba(118, 68, 255, 255));
  EXPECT_EQ(image.pixel(1, 0), qRgba(0, 0, 0, 0));

  std::unique_ptr<QWidget> page(filled(Qt::white, {100, 40}));
  auto* button = filled(navy, {60, 20}, page.get());
  button->move(20, 10);
  HoverGlow* glow = hoverGlow(button);
  page->show();
  EXPECT_EQ(page->grab().toImage().pixel(50, 20), navy.rgb());
  enter(button);
  ASSERT_TRUE(QTest::qWaitFor([&] { return glow->level() == 1.0; }, 2000));
  EXPECT_EQ(page->grab().toImage().pixel(50, 20), qRgb(navy.red() + 18, navy.green() + 18, navy.blue() + 18));
}

TEST(RemoveX, TheBadgeShowsOnHoverSitsHalfOutsideAndRemovesOnce) {
  std::unique_ptr<QWidget> page(filled(Qt::white, {200, 100}));
  auto* chip = filled(navy, {80, 24}, page.get());
  chip->move(40, 40);
  int removed = 0;
  auto* x = new RemoveX(chip, [&] { ++removed; });
  page->show();
  QToolButton* badge = x->badge();
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->isVisible());
  enter(chip);
  EXPECT_TRUE(badge->isVisible());
  // The position is in the page's coordinates, not the chip's. The 14-pixel badge reaches 5 pixels
  // past the chip's right and top edges: left is 40 + 80 - 14 + 5 = 111, top is 35.
  EXPECT_EQ(badge->geometry(), QRect(40 + 80 - 14 + 5, 40 - 5, 14, 14));
  EXPECT_EQ(badge->toolTip(), "Прибрати");
  const QImage image = page->grab().toImage();
  // Two pixels in from the left edge at mid-height hits the badge's disc and keeps away from the
  // cross at its centre.
  const QColor edge = image.pixel(badge->geometry().left() + 2, badge->geometry().center().y());
  EXPECT_EQ(edge.rgb(), nork::alarm.rgb()) << "the badge is red";
  QTest::mouseClick(badge, Qt::LeftButton);
  EXPECT_EQ(removed, 1);
  // The real pointer is put in the page's far corner first, so that it rests on neither chip nor
  // badge when the leave event arrives.
  QCursor::setPos(page->mapToGlobal(QPoint(5, 95)));
  leave(chip);
  EXPECT_FALSE(badge->isVisible());
}

}  // namespace
