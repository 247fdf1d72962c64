// The text field that grows with its text between its fewest and most lines.
#include <gtest/gtest.h>

#include <QTest>

#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"

namespace {

TEST(GrowingEdit, GrowsLineByLineBetweenItsBoundsAndFollowsItsFont) {
  nork::GrowingEdit edit(2, 4);
  edit.setFont(nork::kitFont(13));
  edit.resize(300, edit.height());
  edit.show();
  const int line = edit.fontMetrics().lineSpacing();
  const int empty = edit.height();
  edit.setPlainText("Перший рядок");
  EXPECT_EQ(edit.height(), empty) << "one line fits in the fewest";
  edit.setPlainText("1\n2\n3");
  EXPECT_EQ(edit.height(), empty + line);
  edit.setPlainText("1\n2\n3\n4\n5\n6\n7");
  EXPECT_EQ(edit.height(), empty + 2 * line) << "no taller than the most";
  EXPECT_EQ(edit.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  edit.setFont(nork::kitFont(26));
  EXPECT_GT(edit.height(), empty + 2 * line) << "a larger font makes the lines taller";
}

}  // namespace

namespace {

// A long line set while the field is narrow wraps once it has its width, and
// the field grows for the wrapped lines then, with no new text.
TEST(GrowingEdit, GrowsWhenANarrowerWidthWrapsItsText) {
  nork::GrowingEdit edit(1, 4);
  edit.setFont(nork::kitFont(13));
  edit.resize(600, edit.height());
  edit.setPlainText("Підготувати кошторис на обладнання для нового офісу — три пропозиції");
  edit.show();
  const int oneLine = edit.height();
  edit.resize(150, edit.height());
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit.height() > oneLine; }, 2000)) << edit.height();
  edit.resize(600, edit.height());
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit.height() == oneLine; }, 2000)) << edit.height();
}

}  // namespace
