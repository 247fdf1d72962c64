/*
 * Drives the editor's model without a window: pick a tool, type, undo, redo, select and render.
 * Text being typed lives in typing and draft until it becomes a mark, and pick, undo and render
 * all turn it into one first, so nothing typed is lost. The made-up capture gives each pixel a
 * colour from its position, so a rendered crop shows where it was cut.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "screenshot/shot_model.h"

using namespace nork;

namespace {

// A capture whose pixel (x, y) has the colour (x mod 256, y mod 256, 77).
QImage capture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 77));
  return image;
}

// The view is 400 by 300 points at any scale, while the capture grows with it: scale 2 gives 800
// by 600 pixels.
struct Editor {
  explicit Editor(qreal scale = 1)
      : m(capture(int(400 * scale), int(300 * scale)), QSizeF(400, 300), scale, {}) {}
  ShotModel m;
};

// Comparing ids shows that undo and redo move the very same marks and don't build equal new ones.
QList<QUuid> ids(const QList<ShotMark>& marks) {
  QList<QUuid> out;
  for (const ShotMark& mark : marks) out << mark.id;
  return out;
}

}  // namespace

TEST(ShotModel, PickTurnsTheSameToolOffAndEndsTyping) {
  Editor e;
  e.m.pick(ShotTool::pen);
  EXPECT_EQ(e.m.tool, ShotTool::pen);
  e.m.typing = QPointF(5, 6);
  e.m.draft = "Сума";
  e.m.pick(ShotTool::pen);
  EXPECT_EQ(e.m.tool, ShotTool::none);
  ASSERT_EQ(e.m.marks.size(), 1);
  EXPECT_EQ(e.m.marks[0].text, "Сума");
  e.m.pick(ShotTool::pen);
  e.m.pick(ShotTool::line);
  EXPECT_EQ(e.m.tool, ShotTool::line);
}

TEST(ShotModel, CommitTextKeepsWhatWasTypedAndDropsBlanks) {
  // Spaces, tabs and no-break spaces alone are blank, but a lone line break is kept, and so are
  // leading spaces. A draft without a typing point makes no mark, whatever it holds.
  const struct {
    const char* name;
    std::optional<QPointF> typing;
    QString draft;
    bool makesMark;
  } cases[] = {
      {"three spaces", QPointF(10, 10), "   ", false},
      {"tab and no-break space", QPointF(10, 10), "\t\u00a0", false},
      {"leading spaces kept", QPointF(10, 10), "  ок", true},
      {"a line break is text", QPointF(10, 10), "\n", true},
      {"not typing", std::nullopt, "залишок", false},
  };
  for (const auto& c : cases) {
    Editor e;
    e.m.color = shotColors().at(2);
    // Something to redo is put in beforehand, to show that only a commit that makes a mark clears
    // it; a dropped blank leaves it alone.
    e.m.redo = {ShotMark(ShotTool::pen, Qt::red, {{1, 1}})};
    e.m.typing = c.typing;
    e.m.draft = c.draft;
    e.m.commitText();
    EXPECT_EQ(e.m.marks.size(), c.makesMark ? 1 : 0) << c.name;
    EXPECT_EQ(e.m.redo.isEmpty(), c.makesMark) << c.name;
    if (c.makesMark) {
      EXPECT_EQ(e.m.marks[0].text, c.draft) << c.name;
      EXPECT_EQ(e.m.marks[0].tool, ShotTool::text);
      EXPECT_EQ(e.m.marks[0].pts, QList<QPointF>{*c.typing});
      EXPECT_EQ(e.m.marks[0].color, shotColors().at(2));
    }
    // Both fields are reset whether or not a mark was made, so an old draft can't turn up in the
    // next text.
    EXPECT_EQ(e.m.typing, std::nullopt) << c.name;
    EXPECT_EQ(e.m.draft, "") << c.name;
  }
}

TEST(ShotModel, UndoAndRedoKeepTheMarksThemselves) {
  Editor e;
  e.m.marks = {ShotMark(ShotTool::pen, Qt::red, {{1, 1}}),
               ShotMark(ShotTool::rect, Qt::red, {{1, 1}, {9, 9}})};
  const QList<QUuid> before = ids(e.m.marks);
  e.m.undo();
  e.m.undo();
  e.m.undo();  // nothing left: no change
  EXPECT_TRUE(e.m.marks.isEmpty());
  e.m.redoLast();
  e.m.redoLast();
  e.m.redoLast();
  EXPECT_EQ(ids(e.m.marks), before);

  // Typing is turned into a mark first, and that mark is what undo takes back.
  e.m.typing = QPointF(3, 3);
  e.m.draft = "ще";
  e.m.undo();
  EXPECT_EQ(ids(e.m.marks), before);
  ASSERT_EQ(e.m.redo.size(), 1);
  EXPECT_EQ(e.m.redo[0].text, "ще");

  // A new mark between them ends the chance to redo.
  e.m.typing = QPointF(4, 4);
  e.m.draft = "нове";
  e.m.commitText();
  e.m.redoLast();
  // Two old marks and the new one; a redo that still worked would have brought "ще" back as a
  // fourth.
  EXPECT_EQ(e.m.marks.size(), 3);
  EXPECT_EQ(e.m.marks.last().text, "нове");
}

// There is no check for change or size: the same rectangle again and an empty one both report.
// Only taking the selection away stays silent.
TEST(ShotModel, EverySelectionRectangleMakesTheEditorActive) {
  Editor e;
  int calls = 0;
  e.m.onActive = [&](ShotModel* m) {
    EXPECT_EQ(m, &e.m);
    ++calls;
  };
  e.m.setSel(QRectF(1, 2, 3, 4));
  e.m.setSel(QRectF(1, 2, 3, 4));
  e.m.setSel(QRectF(5, 5, 0, 0));
  EXPECT_EQ(calls, 3);
  e.m.setSel(std::nullopt);
  EXPECT_EQ(calls, 3);
}

TEST(ShotModel, RenderRoundsTheSelectionOutAndRefusesTinyOnes) {
  // Edges go outwards to whole pixels before the size is judged. From 10.4 to 11.6 becomes 10 to
  // 12, so 2 wide, and 10.4 to 15.4 becomes 10 to 16, so 6 high. A height of 1.5 grows to 2 and
  // passes, while a width of exactly 1 is refused.
  const struct {
    QRectF sel;
    std::optional<QSize> pixels;
  } cases[] = {
      {QRectF(10.4, 10.4, 1.2, 5), QSize(2, 6)},
      {QRectF(10, 10, 1, 50), std::nullopt},
      {QRectF(10, 10, 50, 1.5), QSize(50, 2)},
      {QRectF(900, 900, 20, 20), std::nullopt},  // wholly off the capture
  };
  for (const auto& c : cases) {
    Editor e;
    e.m.setSel(c.sel);
    const std::optional<QImage> picture = e.m.render();
    ASSERT_EQ(picture.has_value(), c.pixels.has_value()) << c.sel.x() << "," << c.sel.width();
    if (picture) {
      EXPECT_EQ(picture->size(), *c.pixels);
    }
  }
  Editor none;
  EXPECT_EQ(none.m.render(), std::nullopt);
}

TEST(ShotModel, RenderCropsAtPixelScaleAndShiftsTheMarks) {
  Editor e(2);
  e.m.setSel(QRectF(100, 50, 300, 200));
  // A dot at (150, 100) lands 50, 50 points into the crop: pixel (100, 100).
  e.m.marks = {ShotMark(ShotTool::pen, shotColors().at(3), {{150, 100}, {150, 100}})};
  // At scale 2 this text starts at pixel (400, 300) of the crop, clear of the pixels checked
  // below.
  e.m.typing = QPointF(300, 200);
  e.m.draft = "Ш";
  const std::optional<QImage> picture = e.m.render();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->size(), QSize(600, 400));
  EXPECT_EQ(picture->devicePixelRatio(), 2);
  EXPECT_EQ(e.m.marks.size(), 2) << "typed text is part of the picture";
  // Away from the marks the crop shows the capture's pixel (200 + x, 100 + y).
  EXPECT_EQ(picture->pixel(10, 20), qRgb(210 % 256, 120, 77));
  // The crop starts at pixel 200, so x = 300 is pixel 500 of the capture, whose red is 500 - 256 =
  // 244.
  EXPECT_EQ(picture->pixel(300, 10), qRgb(500 % 256, 110, 77));
  EXPECT_EQ(QColor(picture->pixel(100, 100)).rgb(), shotColors().at(3).rgb());
}
