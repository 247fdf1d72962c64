/*
 * Checks the hand-painted parts of the look by reading pixels: the avatars, the pane shadow, the
 * navy backdrop and the side glass. The paint functions draw into an image of known size, so no
 * window is needed, and the results are compared as exact colours where the paint is flat and as
 * differences in lightness where it is a gradient. The avatar's tone and letter are also checked
 * as plain functions of the name.
 */
#include <gtest/gtest.h>

#include <QPainter>

#include "core/constants.h"
#include "ui/kit/backdrops.h"
#include "ui/kit/colors.h"

using namespace nork;

namespace {

// The tone is picked by adding up the name's Unicode code points and taking the remainder by six.
// The sum ignores the order of letters, so "ab" and "ba" match.
TEST(Avatar, ToneIsTheScalarSumModuloSixAndNavyForTheOwner) {
  struct Case {
    QString name;
    QColor tone;
    QString letter;
  };
  const Case cases[] = {
      {"abc", colorHex(0x0EA5E9), "A"},      // 294 mod 6 = 0
      {"", colorHex(0x0EA5E9), ""},          // sum 0
      {"b", colorHex(0xD9822B), "B"},        // 98 mod 6 = 2
      {ownerName, navy, ownerName.left(1)},  // whatever its sum
      {"ірина", colorHex(avatarTones[(0x456 + 0x440 + 0x438 + 0x43D + 0x430) % 6]), "І"},
      {" пробіл", colorHex(avatarTones[(32 + 0x43F + 0x440 + 0x43E + 0x431 + 0x456 + 0x43B) % 6]), " "},
      {"😀x", colorHex(avatarTones[(0x1F600 + 'x') % 6]), "😀"},  // a scalar, not two UTF-16 units
  };
  for (const Case& c : cases) {
    // Compared as rgb(), since two QColor values can differ in their stored form and still be the
    // same colour.
    EXPECT_EQ(avatarTone(c.name).rgb(), c.tone.rgb()) << c.name.toStdString();
    EXPECT_EQ(avatarLetter(c.name), c.letter) << c.name.toStdString();
  }
  // Same sum modulo 6, same tone.
  EXPECT_EQ(avatarTone("ab").rgb(), avatarTone("ba").rgb());
  EXPECT_EQ(avatarTone("g").rgb(), avatarTone("a").rgb());  // 103 and 97, both 1 mod 6
}

TEST(Avatar, DrawsItsToneInATwentyPointSquareWithRoundedCorners) {
  Avatar avatar("abc");
  EXPECT_EQ(avatar.size(), QSize(20, 20));
  const QImage image = avatar.grab().toImage();
  // A point near the left edge at half height, clear of both the letter and the rounded corners.
  EXPECT_EQ(image.pixel(3, 10), colorHex(0x0EA5E9).rgb());
  EXPECT_NE(image.pixel(0, 0), colorHex(0x0EA5E9).rgb()) << "corner is cut";
}

TEST(PaneShadow, IsDarkestOnItsLeadingEdgeOrTrailingWhenFlippedAndLetsClicksThrough) {
  for (bool flip : {false, true}) {
    PaneShadow shadow(flip);
    shadow.resize(PaneShadow::stripWidth, 50);
    EXPECT_EQ(shadow.width(), 18);
    EXPECT_TRUE(shadow.testAttribute(Qt::WA_TransparentForMouseEvents));
    // Painted over plain white, so any drop in lightness comes from the shadow.
    QImage image(shadow.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
      // The inner scope ends the painter before pixels are read from the image.
      QPainter p(&image);
      paintPaneShadow(p, QRectF(0, 0, 18, 50), flip);
    }
    // The first and last columns of the 18-wide strip at mid-height. The difference of 20 asks for
    // a visible gradient and not a rounding step.
    const int left = QColor(image.pixel(0, 25)).lightness();
    const int right = QColor(image.pixel(17, 25)).lightness();
    if (flip)
      EXPECT_LT(right, left - 20);
    else
      EXPECT_LT(left, right - 20);
  }
}

TEST(Backdrop, NavyAtTheTopPageBelowAndTheGlowCutAtTheEdges) {
  QImage image(1400, 700, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&image);
    paintBackdrop(p, QRectF(0, 0, 1400, 700));
  }
  EXPECT_EQ(image.pixel(10, 0), navy.rgb());
  EXPECT_EQ(image.pixel(10, 600), page.rgb());
  // The glow lies across the top edge around x = 980: lighter there than at the left.
  EXPECT_GT(QColor(image.pixel(980, 2)).lightness(), QColor(image.pixel(100, 2)).lightness() + 5);
  // Past its reach (320 below the top) nothing of it shows.
  EXPECT_EQ(image.pixel(980, 500), page.rgb());

  // A smaller painting area clips everything to itself.
  QImage framed(300, 300, QImage::Format_ARGB32_Premultiplied);
  framed.fill(Qt::red);
  {
    QPainter p(&framed);
    paintBackdrop(p, QRectF(50, 50, 200, 200));
  }
  // The area starts at 50, so column 49 must keep the red fill and column 50 already has the navy.
  EXPECT_EQ(framed.pixel(49, 100), QColor(Qt::red).rgb());
  EXPECT_EQ(framed.pixel(50, 50), navy.rgb());
}

TEST(SideGlass, AVeilOverTheStandInWithANavyTintFadingBy45Percent) {
  QImage image(100, 200, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter p(&image);
    paintSideGlass(p, QRectF(0, 0, 100, 200));
  }
  const QColor top = image.pixel(50, 0);
  const QColor low = image.pixel(50, 150);
  // The tint ends at 45 percent of 200, which is row 90. Rows 150 and 199 both lie below it and
  // must match exactly, while the top is clearly darker.
  const QColor plain = image.pixel(50, 199);
  EXPECT_LT(top.lightness(), low.lightness() - 10);
  EXPECT_EQ(low.rgb(), plain.rgb());
  EXPECT_EQ(low.alpha(), 255);
}

}  // namespace
