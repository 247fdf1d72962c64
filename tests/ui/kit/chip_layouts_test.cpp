/*
 * Checks the two chip layouts, first as plain arithmetic and then as layouts of real widgets. The
 * fitting row keeps one line: it shows as many chips as the width and the limit allow and moves
 * the rest out of sight. The flowing row breaks into further lines and grows in height. For the
 * fitting row the last two items have fixed roles, the overflow chip and then the trailing
 * control, so their order in a list matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/chip_layouts.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"

using namespace nork;

namespace {

// Sizes for the arithmetic tests, all of one height, so that only the widths decide the result.
QList<QSizeF> chips(std::initializer_list<double> widths, double height = 20) {
  QList<QSizeF> out;
  for (double w : widths) out << QSizeF(w, height);
  return out;
}

TEST(FitRow, ShownChipsByWidthAndLimit) {
  struct Case {
    const char* what;
    QList<QSizeF> sizes;
    double width;
    int limit;
    int shown;
  };
  // Chips of 50, overflow 30, trailing 20, gap 6.
  const auto five = chips({50, 50, 50, 50, 50, 30, 20});
  const auto two = chips({50, 50, 30, 20});
  const Case cases[] = {
      {"limit 3 of five that fit", five, 1000, 3, 3},
      // 3 chips: 3*56 + 20 + 6 + 30 = 224; exactly equal fits.
      {"exact width fits", five, 224, 3, 3},
      {"one short drops a chip", five, 223, 3, 2},
      {"all fit within the limit: no overflow counted", two, 2 * 56 + 20, 3, 2},
      {"too narrow for one chip", five, 60, 3, 0},
      {"no chips", chips({30, 20}), 1000, 3, 0},
      {"limit 0", five, 1000, 0, 0},
      {"negative limit counts as 0", five, 1000, -2, 0},
      {"one subview", chips({30}), 1000, 3, 0},
      {"nothing", {}, 1000, 3, 0},
  };
  for (const Case& c : cases) {
    FitRowParams params;
    params.limit = c.limit;
    // For the width of 60: a single chip would need 56 + 20 + 6 + 30 = 112, so none is shown. At
    // 223 two chips need 168 and fit, while three need 224.
    EXPECT_EQ(fitShown(c.sizes, c.width, params), c.shown) << c.what;
  }
}

TEST(FitRow, PlacesShownChipsOverflowAndTrailingHidesTheRest) {
  const auto sizes = chips({50, 50, 50, 50, 50, 30, 20});
  const QList<QRectF> frames = fitPlace(sizes, QRectF(0, 0, 1000, 30));
  // Each chip takes 50 and a gap of 6, hence steps of 56. The 20-high chips are centred in the
  // 30-high row, which gives 5 at the top.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frames[i], QRectF(i * 56, 5, 50, 20)) << i;
  EXPECT_EQ(frames[3].topLeft(), outOfSight);
  EXPECT_EQ(frames[4].topLeft(), outOfSight);
  // The overflow chip follows the three shown at 3 * 56 = 168, and the trailing control comes
  // after it at 168 + 30 + 6 = 204.
  EXPECT_EQ(frames[5], QRectF(168, 5, 30, 20));
  EXPECT_EQ(frames[6], QRectF(204, 5, 20, 20));

  // All chips shown: the overflow chip hides.
  const auto few = chips({50, 50, 30, 20});
  const QList<QRectF> all = fitPlace(few, QRectF(0, 0, 1000, 20));
  EXPECT_EQ(all[2].topLeft(), outOfSight);
  // With the overflow chip hidden, the trailing control moves up to its place at 2 * 56 = 112.
  EXPECT_EQ(all[3].left(), 112);

  // Two subviews: only the trailing control.
  const QList<QRectF> bare = fitPlace(chips({30, 20}), QRectF(0, 0, 1000, 20));
  EXPECT_EQ(bare[0].topLeft(), outOfSight);
  EXPECT_EQ(bare[1].left(), 0);

  // Too narrow: overflow and trailing still placed, overflowing the bounds.
  const QList<QRectF> narrow = fitPlace(sizes, QRectF(0, 0, 40, 20));
  EXPECT_EQ(narrow[5].left(), 0);
  // After the overflow chip at 0: 30 + 6 = 36. The control then ends at 56, past the row's width
  // of 40.
  EXPECT_EQ(narrow[6].left(), 36);

  // Trailing: the last placed view ends on the right edge.
  FitRowParams right;
  right.trailing = true;
  const QList<QRectF> end = fitPlace(sizes, QRectF(10, 0, 500, 20), right);
  // The row starts at 10 and is 500 wide, so its right edge is 510.
  EXPECT_EQ(end[6].right(), 510);

  // Fewer than two subviews: nothing placed.
  EXPECT_EQ(fitPlace(chips({30}), QRectF(0, 0, 100, 20))[0].topLeft(), outOfSight);
}

TEST(FitRow, MeasuresTheOfferedWidthByTheTallestItem) {
  // With no items and no width on offer, the defaults are 400 by 26.
  EXPECT_EQ(fitMeasure({}, std::nullopt), QSizeF(400, 26));
  // The offered 120 is returned although one item is 900 wide; only the height comes from the
  // items.
  EXPECT_EQ(fitMeasure({QSizeF(10, 12), QSizeF(900, 30), QSizeF(5, 18)}, 120), QSizeF(120, 30));
}

TEST(FlowRow, LinesBreakStrictlyPastTheWidth) {
  struct Case {
    const char* what;
    QList<QSizeF> sizes;
    double width;
    QList<QList<int>> lines;
  };
  const Case cases[] = {
      {"nothing", {}, 100, {{}}},
      // 40 + 6 + 40 = 86 fits exactly in 86.
      {"exact width fits", chips({40, 40, 40}), 86, {{0, 1}, {2}}},
      {"one less breaks", chips({40, 40, 40}), 85, {{0}, {1}, {2}}},
      {"a wide chip stands alone", chips({40, 200, 40}), 100, {{0}, {1}, {2}}},
      {"a wide first chip", chips({200, 40}), 100, {{0}, {1}}},
  };
  // An empty list still gives one line, an empty one. A chip wider than the row gets a line to
  // itself and is not dropped.
  for (const Case& c : cases) EXPECT_EQ(flowRows(c.sizes, c.width), c.lines) << c.what;
}

TEST(FlowRow, MeasuresAndPlacesLinesOfDifferentHeights) {
  EXPECT_EQ(flowMeasure({}, 120), QSizeF(120, 0));
  EXPECT_EQ(flowMeasure({}, std::nullopt), QSizeF(600, 0));
  const QList<QSizeF> sizes = {QSizeF(40, 20), QSizeF(40, 30), QSizeF(40, 10), QSizeF(40, 16)};
  // Width 90: lines {0,1} (30 high) and {2,3} (16 high); 30 + 6 + 16.
  EXPECT_EQ(flowMeasure(sizes, 90), QSizeF(90, 52));
  // With the origin at (5, 7) the second chip starts at 5 + 40 + 6 = 51, and the second line at 7
  // + 30 + 6 = 43, below the tallest chip of the first.
  const QList<QRectF> frames = flowPlace(sizes, QRectF(5, 7, 90, 100));
  EXPECT_EQ(frames[0], QRectF(5, 7, 40, 20));
  EXPECT_EQ(frames[1], QRectF(51, 7, 40, 30));
  EXPECT_EQ(frames[2], QRectF(5, 43, 40, 10)) << "top-aligned below the taller line";
  EXPECT_EQ(frames[3], QRectF(51, 43, 40, 16));

  FlowRowParams right;
  right.trailing = true;
  const QList<QRectF> end = flowPlace(sizes, QRectF(0, 0, 90, 100), right);
  // Each line is pushed to the right edge by itself, not just the last one.
  EXPECT_EQ(end[1].right(), 90);
  EXPECT_EQ(end[3].right(), 90);
}

TEST(ChipRows, AWidgetRowWrapsAtItsWidthAndGrowsInHeight) {
  QWidget box;
  auto* column = new QVBoxLayout(&box);
  // Without margins the holder is as wide as the box, so the box's width can be used directly in
  // the checks below.
  column->setContentsMargins(0, 0, 0, 0);
  auto* holder = new QWidget(&box);
  auto* flow = new FlowRow(holder);
  QList<KindTag*> tags;
  for (const char* k : {"Продажі", "Склад", "Логістика", "Бухгалтерія", "Кадри"}) {
    tags << new KindTag(k, false, holder);
    flow->addWidget(tags.last());
  }
  column->addWidget(holder);
  column->addStretch();
  const int tagHeight = tags[0]->sizeHint().height();
  box.resize(1000, 300);
  box.show();
  EXPECT_EQ(holder->height(), tagHeight);
  for (KindTag* t : tags) EXPECT_EQ(t->y(), 0);

  box.resize(150, 300);
  QApplication::processEvents();
  EXPECT_GT(holder->height(), 2 * tagHeight);
  // QRect::right() is left + width - 1, so 149 is the last column of a box 150 wide.
  for (KindTag* t : tags) EXPECT_LE(t->geometry().right(), 149) << "no chip past the edge when it can wrap";
  EXPECT_GT(tags.last()->y(), 0);

  // And it shows: the lowest chip's colour is painted on the second or later line.
  const QImage image = box.grab().toImage();
  // Two pixels in and at half height, which lies inside the chip's fill. It is compared with the
  // box's bottom right corner, where there is no chip.
  const QPoint inLast = tags.last()->geometry().topLeft() + QPoint(2, tagHeight / 2);
  EXPECT_NE(image.pixel(inLast), box.grab().toImage().pixel(149, 299));
}

TEST(ChipRows, AFitRowHidesWhatDoesNotFitAndShowsTheOverflow) {
  QWidget row;
  auto* fit = new FitRow(&row);
  QList<QWidget*> items;
  // The last two tags play the overflow chip and the trailing control, which leaves four chips for
  // a limit of three.
  for (const char* k : {"Продажі", "Склад", "Логістика", "Кадри", "+2", "＋"}) {
    items << new KindTag(k, false, &row);
    fit->addWidget(items.last());
  }
  row.resize(1000, 30);
  row.show();
  EXPECT_EQ(fit->shown(), 3);
  EXPECT_EQ(items[3]->pos(), outOfSight.toPoint());
  EXPECT_GE(items[4]->x(), 0);
  // Just wide enough for one chip, the overflow chip and the trailing control with their two gaps,
  // so a second chip has no room.
  row.resize(
      items[0]->sizeHint().width() + 6 + items[4]->sizeHint().width() + 6 + items[5]->sizeHint().width(), 30);
  QApplication::processEvents();
  EXPECT_EQ(fit->shown(), 1);
  EXPECT_EQ(items[1]->pos(), outOfSight.toPoint());
}

}  // namespace
