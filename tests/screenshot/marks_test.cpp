/*
 * Paints marks on a transparent 120 by 120 canvas and reads single pixels back, so alpha alone
 * tells ink from blank. Most probes sit clearly inside or outside a shape, away from its smoothed
 * edges, and the colour is compared only where the ink is opaque. The cases go from marks that
 * draw nothing, through the shape of each tool, to the offset and the order of painting.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "screenshot/shot_marks.h"

using namespace nork;

namespace {

// The offset is taken away from each point: a mark at (500, 300) with offset (500, 300) lands at
// (0, 0).
QImage paint(const QList<ShotMark>& marks, QPointF offset = {}) {
  QImage canvas(120, 120, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  drawShotMarks(painter, marks, offset);
  // The painter is still alive at the return, so it must let go of the canvas before the image is
  // handed out.
  painter.end();
  return canvas;
}

bool blankCanvas(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

const QColor red = shotColors().at(0);
const QColor blue = shotColors().at(3);

}  // namespace

TEST(ShotMarks, ToolNamesRoundTripAndUnknownNamesGiveNothing) {
  for (ShotTool tool : {ShotTool::none, ShotTool::pen, ShotTool::line, ShotTool::arrow, ShotTool::rect,
                        ShotTool::marker, ShotTool::text})
    EXPECT_EQ(toolFromName(toolName(tool)), tool);
  // Names are matched exactly, case included: "Pen" is as unknown as "circle".
  EXPECT_EQ(toolFromName("circle"), std::nullopt);
  EXPECT_EQ(toolFromName("Pen"), std::nullopt);
}

TEST(ShotMarks, PaletteStartsRedAndEndsWhite) {
  ASSERT_EQ(shotColors().size(), 5);
  EXPECT_EQ(shotColors().first().toRgb(), QColor::fromRgbF(0.92f, 0.22f, 0.21f).toRgb());
  EXPECT_EQ(shotColors().last(), QColor(Qt::white));
}

TEST(ShotMarks, MarksThatShowNothing) {
  const struct {
    const char* name;
    ShotMark mark;
  } cases[] = {
      {"pen without points", ShotMark(ShotTool::pen, red, {})},
      {"arrow without points", ShotMark(ShotTool::arrow, red, {})},
      {"text without points", ShotMark(ShotTool::text, red, {}, "Текст")},
      {"no tool", ShotMark(ShotTool::none, red, {{10, 10}, {90, 90}})},
      {"empty text", ShotMark(ShotTool::text, red, {{10, 10}}, "")},
      {"spaces only", ShotMark(ShotTool::text, red, {{10, 10}}, "   ")},
  };
  for (const auto& c : cases) EXPECT_TRUE(blankCanvas(paint({c.mark}))) << c.name;
}

// The probes bound the widths: the pen is blank 4 pixels from the centre, the marker is inked at 6
// and blank at 10. The point (46, 46) is about 8.5 away on the diagonal, where a square reaching
// past 6 would still have ink.
TEST(ShotMarks, AClickWithPenOrMarkerLeavesARoundDotOfTheLineWidth) {
  const QImage pen = paint({ShotMark(ShotTool::pen, red, {{40, 40}, {40, 40}})});
  EXPECT_EQ(QColor(pen.pixel(40, 40)).rgb(), red.rgb());
  EXPECT_EQ(qAlpha(pen.pixel(44, 40)), 0);

  const QImage marker = paint({ShotMark(ShotTool::marker, red, {{40, 40}, {40, 40}})});
  // An opacity of 0.38 gives an alpha of about 97 out of 255; the 3 leaves room for rounding.
  EXPECT_NEAR(qAlpha(marker.pixel(40, 40)), 0.38 * 255, 3);
  EXPECT_GT(qAlpha(marker.pixel(46, 40)), 0);
  EXPECT_EQ(qAlpha(marker.pixel(50, 40)), 0);
  EXPECT_EQ(qAlpha(marker.pixel(46, 46)), 0) << "the dot is round, not square";
}

// The last stretch of the path runs back through (40, 40), yet one mark keeps the alpha of a
// single pass, about 97. Two marks are laid over each other: 1 - 0.62 * 0.62 is about 0.62, an
// alpha near 157 and well above the bound of about 117.
TEST(ShotMarks, AMarkerPathCrossingItselfDoesNotDarkenButTwoMarkersDo) {
  const QImage one =
      paint({ShotMark(ShotTool::marker, red, {{10, 40}, {80, 40}, {80, 60}, {40, 60}, {40, 20}})});
  EXPECT_NEAR(qAlpha(one.pixel(40, 40)), 0.38 * 255, 3);
  const QImage two = paint({ShotMark(ShotTool::marker, red, {{10, 40}, {80, 40}}),
                            ShotMark(ShotTool::marker, red, {{40, 60}, {40, 20}})});
  EXPECT_GT(qAlpha(two.pixel(40, 40)), 0.38 * 255 + 20);
}

TEST(ShotMarks, ArrowHeadSitsAtTheEndAndPointsAlongTheShaft) {
  // Left to right: the head opens towards the start.
  const QImage right = paint({ShotMark(ShotTool::arrow, red, {{10, 60}, {100, 60}})});
  // The shaft reaches only 1.75 to each side of y = 60, so ink at y = 63 must belong to the head.
  EXPECT_EQ(QColor(right.pixel(90, 63)).rgb(), red.rgb()) << "head, beside the shaft";
  EXPECT_EQ(qAlpha(right.pixel(50, 64)), 0) << "the shaft is only 3.5 wide";
  EXPECT_EQ(qAlpha(right.pixel(104, 60)), 0) << "nothing past the tip";

  // Equal points: direction 0, so the head still opens to the left of the tip.
  const QImage dot = paint({ShotMark(ShotTool::arrow, red, {{60, 60}, {60, 60}})});
  EXPECT_EQ(QColor(dot.pixel(50, 60)).rgb(), red.rgb());
  EXPECT_EQ(qAlpha(dot.pixel(64, 60)), 0);

  // Closer than 9.6: the shaft runs back behind the start.
  const QImage shortOne = paint({ShotMark(ShotTool::arrow, red, {{60, 20}, {64, 20}})});
  // The tip at 64 less 9.6 gives 54.4, so pixel 55 has ink although the drag began at 60.
  EXPECT_EQ(QColor(shortOne.pixel(55, 20)).rgb(), red.rgb()) << "5.6 points behind the start";
}

TEST(ShotMarks, RectangleIsTheSameWhicheverWayItWasDragged) {
  const QImage down = paint({ShotMark(ShotTool::rect, blue, {{20, 30}, {90, 80}})});
  const QImage up = paint({ShotMark(ShotTool::rect, blue, {{90, 80}, {20, 30}})});
  EXPECT_EQ(down, up);
  EXPECT_EQ(QColor(down.pixel(20, 55)).rgb(), blue.rgb()) << "outline";
  EXPECT_EQ(qAlpha(down.pixel(55, 55)), 0) << "not filled";
}

TEST(ShotMarks, TextIsAnchoredAtItsTopLeft) {
  const QImage text = paint({ShotMark(ShotTool::text, red, {{30, 40}}, "ШШШ")});
  QRect inked;
  // Grows a box around the pixels that are more than half opaque, which keeps faint edge smoothing
  // out of the measure.
  for (int y = 0; y < text.height(); ++y)
    for (int x = 0; x < text.width(); ++x)
      if (qAlpha(text.pixel(x, y)) > 128) inked |= QRect(x, y, 1, 1);
  ASSERT_FALSE(inked.isEmpty());
  // The few pixels of slack allow for the font's own space around the letters. Were the point
  // taken as the baseline, the ink would lie above 40.
  EXPECT_GE(inked.left(), 30);
  EXPECT_LE(inked.left(), 34);
  EXPECT_GE(inked.top(), 40);
  EXPECT_LE(inked.top(), 48);
  EXPECT_LE(inked.bottom(), 40 + 24);
}

TEST(ShotMarks, OffsetMovesMarksAndLaterMarksCoverEarlierOnes) {
  const QImage shifted = paint({ShotMark(ShotTool::pen, red, {{500, 300}, {500, 300}})}, {500, 300});
  EXPECT_EQ(QColor(shifted.pixel(0, 0)).rgb(), red.rgb());

  const QImage stacked = paint({ShotMark(ShotTool::line, red, {{10, 50}, {110, 50}}),
                                ShotMark(ShotTool::line, blue, {{60, 10}, {60, 110}})});
  // The lines cross at (60, 50), where the later one must win; the next probe shows the red line
  // is whole elsewhere.
  EXPECT_EQ(QColor(stacked.pixel(60, 50)).rgb(), blue.rgb());
  EXPECT_EQ(QColor(stacked.pixel(30, 50)).rgb(), red.rgb());
}
