// Rows and columns written as one expression hold their items in order, with
// the stretches, spaces, alignments, spacing and margins asked for.
#include <gtest/gtest.h>

#include <QLabel>

#include "ui/kit/boxes.h"

namespace {

using nork::Space;
using nork::Stretch;

// The outer column mixes a widget and a nested row, and the row mixes each kind of item, so one
// expression covers them all.
TEST(Boxes, ItemsInOrderWithTheirStretchSpacingAndMargins) {
  QWidget owner;
  auto* title = new QLabel("Назва");
  auto* who = new QLabel("Олена");
  auto* due = new QLabel("12.03.2025");
  // The row has no owner yet. Its labels get a parent only when the column below, which has one,
  // takes the row in.
  auto* inner = nork::row({who, Space{4}, {due, 0, Qt::AlignTop}, Stretch{2}}, 8);
  QVBoxLayout* box = nork::column(&owner, {{title, 1}, inner}, 6, {16, 0, 16, 12});

  EXPECT_EQ(owner.layout(), box);
  EXPECT_EQ(box->spacing(), 6);
  EXPECT_EQ(box->contentsMargins(), QMargins(16, 0, 16, 12));
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemAt(0)->widget(), title);
  EXPECT_EQ(box->stretch(0), 1);
  EXPECT_EQ(box->itemAt(1)->layout(), inner);
  EXPECT_EQ(title->parentWidget(), &owner);

  EXPECT_EQ(inner->spacing(), 8);
  EXPECT_EQ(inner->contentsMargins(), QMargins());
  ASSERT_EQ(inner->count(), 4);
  EXPECT_EQ(inner->itemAt(0)->widget(), who);
  // A fixed space is a spacer item in the layout, so it counts among the four items.
  EXPECT_EQ(inner->itemAt(1)->spacerItem()->sizeHint().width(), 4);
  EXPECT_EQ(inner->itemAt(2)->widget(), due);
  EXPECT_EQ(inner->itemAt(2)->alignment(), Qt::AlignTop);
  ASSERT_NE(inner->itemAt(3)->spacerItem(), nullptr);
  EXPECT_EQ(inner->stretch(3), 2);
  // Widgets of a nested row also end up as children of the owner, which then deletes them.
  EXPECT_EQ(who->parentWidget(), &owner);
}

}  // namespace
