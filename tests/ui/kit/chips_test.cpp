/*
 * Checks the chip widgets by their look values, size hints, grabbed pixels and a simulated click,
 * then the fold heading against a model that stores its flipped keys in settings. The chip tests
 * need no model. The heading tests run on a fixture that installs the globals of a temporary home
 * before it builds the Model. Widgets are sized by hand before a pixel is read, as no layout or
 * show() does it here.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QTest>

#include "core/settings.h"
#include "model/model.h"
#include "temp_home.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/look.h"

using namespace nork;

namespace {

// Reads one pixel at mid height, dx pixels from the left edge rather than at mid width. The
// default 3 falls inside an Action's 14 px side padding, so the sample meets the fill and not the
// text.
QColor centreOf(QWidget& w, int dx = 3) {
  return w.grab().toImage().pixel(dx, w.height() / 2);
}

TEST(KindTag, ColourByExactKind) {
  struct Case {
    QString kind;
    QColor color;
  };
  // The match is exact: a lower-case first letter, a trailing space or an empty kind all fall back
  // to navy.
  const Case cases[] = {{"Синхрон", colorHex(0x15803D)},
                        {"Виїзд", colorHex(0xD9822B)},
                        {"Нарада", navy},
                        {"синхрон", navy},
                        {"Синхрон ", navy},
                        {"", navy}};
  for (const Case& c : cases) EXPECT_EQ(kindColor(c.kind).rgb(), c.color.rgb()) << c.kind.toStdString();

  const ChipLook off = kindTagLook("Синхрон", false);
  EXPECT_EQ(off.text.rgb(), colorHex(0x15803D).rgb());
  // rgb() leaves the alpha out, so the tint's hue and its strength are checked apart. The 0.003
  // tolerance covers rounding to 8 bits: 0.12 * 255 = 30.6 becomes 31, which is 0.1216.
  EXPECT_EQ(off.background.rgb(), colorHex(0x15803D).rgb());
  EXPECT_NEAR(off.background.alphaF(), 0.12, 0.003);
  EXPECT_EQ(off.padding, QMargins(7, 2, 7, 2));
  EXPECT_EQ(off.font.pixelSize(), 11);
  const ChipLook on = kindTagLook("Синхрон", true);
  EXPECT_EQ(on.text.rgb(), navy.rgb());
  EXPECT_EQ(on.background, QColor(Qt::white));
}

TEST(Chips, PillAndActionLooksAndSizesFromTheirText) {
  const ChipLook pillOff = pillLook(false);
  EXPECT_EQ(pillOff.text, QColor(Qt::white));
  EXPECT_NEAR(pillOff.background.alphaF(), 0.14, 0.003);
  EXPECT_EQ(pillLook(true).text.rgb(), navy.rgb());
  EXPECT_EQ(pillLook(true).background, QColor(Qt::white));
  EXPECT_EQ(pillOff.padding, QMargins(10, 7, 10, 7));
  EXPECT_EQ(actionLook(true).background.rgb(), navy.rgb());
  EXPECT_NEAR(actionLook(false).background.alphaF(), 0.08, 0.003);
  EXPECT_EQ(actionLook(false).padding, QMargins(14, 8, 14, 8));
  EXPECT_EQ(actionLook(false).font.pixelSize(), 13);

  int pressed = 0;
  Action shortOne("Так", true, [&] { ++pressed; });
  Action longOne("Дуже довга назва дії, що ніколи не переноситься", true, {});
  EXPECT_GT(longOne.sizeHint().width(), 2 * shortOne.sizeHint().width());
  EXPECT_EQ(longOne.sizeHint().height(), shortOne.sizeHint().height()) << "one line";
  EXPECT_EQ(longOne.minimumSizeHint(), longOne.sizeHint()) << "never squeezed";
  shortOne.resize(shortOne.sizeHint());
  EXPECT_EQ(centreOf(shortOne).rgb(), navy.rgb());
  QTest::mouseClick(&shortOne, Qt::LeftButton);
  EXPECT_EQ(pressed, 1);

  // On a navy surface: white at 14 % over navy when off, solid white when on.
  QWidget band;
  band.setAutoFillBackground(true);
  QPalette pal = band.palette();
  pal.setColor(QPalette::Window, navy);
  band.setPalette(pal);
  // The band owns the pill as its parent, so the pill needs no delete.
  auto* pill = new Pill("Дошка", false, {}, &band);
  pill->resize(pill->sizeHint());
  band.resize(pill->size());
  // Grabs the band and not the pill: the pill's fill is translucent, and only the parent's
  // painting puts navy under it. With navy's red at 23 the blend is 23 + 0.14 * 232, about 55.
  const QColor off = band.grab().toImage().pixel(3, pill->height() / 2);
  EXPECT_NEAR(off.red(), navy.red() + 0.14 * (255 - navy.red()), 2);
  EXPECT_NEAR(off.blue(), navy.blue() + 0.14 * (255 - navy.blue()), 2);
  pill->setOn(true);
  EXPECT_EQ(QColor(band.grab().toImage().pixel(3, pill->height() / 2)), QColor(Qt::white));
}

class FoldHeads : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    m = std::make_unique<Model>();
  }
  // Declared before the model, so it is destroyed after it and the temporary home outlives its
  // user.
  test::TempHome home;
  std::unique_ptr<Model> m;
};

TEST_F(FoldHeads, PressFlipsTheKeyAndSavesItTwiceRestores) {
  // A foreign key is there from the start, to show that a press adds and removes only the head's
  // own key.
  m->flipped.set({"other"});
  FoldHead head(*m, "day 2025-03-14", "14 березня", 3, true, 0);
  head.resize(300, head.sizeHint().height());
  QTest::mouseClick(&head, Qt::LeftButton);
  EXPECT_EQ(m->flipped(), (TextSet{"other", "day 2025-03-14"}));
  EXPECT_EQ(settings::flipped.value(), (TextSet{"other", "day 2025-03-14"}));
  // A key in the flipped set inverts the default passed in: the default is closed (false), so the
  // answer is open.
  EXPECT_TRUE(Model().isOpen("day 2025-03-14", false)) << "survives a new model, as a relaunch";
  QTest::mouseClick(&head, Qt::LeftButton);
  EXPECT_EQ(m->flipped(), (TextSet{"other"}));
  EXPECT_EQ(settings::flipped.value(), (TextSet{"other"}));
}

TEST_F(FoldHeads, BadCounterShowsOnlyFromOneWithItsTooltip) {
  FoldHead head(*m, "k", "Сьогодні", 0, false, 0);
  EXPECT_TRUE(head.toolTip().isEmpty());
  const int plain = head.sizeHint().width();
  // A negative count behaves like zero: no tooltip and no extra width.
  head.set("Сьогодні", 0, false, -1);
  EXPECT_TRUE(head.toolTip().isEmpty());
  EXPECT_EQ(head.sizeHint().width(), plain);
  head.set("Сьогодні", 0, false, 2);
  EXPECT_EQ(head.toolTip(), "Неправильно оформлених зустрічей: 2");
  EXPECT_GT(head.sizeHint().width(), plain);
  head.resize(head.sizeHint());
  const QImage image = head.grab().toImage();
  // Ten pixels in from the right edge, where the counter's fill is expected.
  const QColor badge = image.pixel(head.width() - 8 - 2, head.height() / 2);
  EXPECT_EQ(badge.rgb(), nork::alarm.rgb());
}

TEST_F(FoldHeads, ArrowFollowsOpen) {
  // Both heads share key, title and count, so only the open flag can make the pictures differ.
  FoldHead open(*m, "k", "Вчора", 2, true, 0);
  FoldHead closed(*m, "k", "Вчора", 2, false, 0);
  open.resize(open.sizeHint());
  closed.resize(closed.sizeHint());
  EXPECT_NE(open.grab().toImage(), closed.grab().toImage());
  EXPECT_TRUE(open.open());
  EXPECT_FALSE(closed.open());
}

}  // namespace
