// The plain text button: its size follows its text, symbol and padding; it is
// drawn in its colour, and in the pressed colour while held down.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QTest>
#include <cmath>

#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/text_button.h"

namespace {

// Whether any pixel of the picture is close to the colour.
bool draws(const QImage& image, const QColor& color) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // The three channel differences are added up and must stay below 40, which allows for
      // smoothed glyphs. Mostly clear pixels are passed over, since their colour says little about
      // what is seen.
      if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                  std::abs(c.blue() - color.blue()) <
              40 &&
          c.alpha() > 200)
        return true;
    }
  return false;
}

TEST(TextButton, SizeFollowsTextSymbolAndPadding) {
  const QFont font = nork::kitFont(12, QFont::DemiBold);
  nork::TextButton b("Налаштування", font, nork::ink2);
  const QFontMetricsF metrics(font);
  const int text = int(std::ceil(metrics.horizontalAdvance("Налаштування"))) + 1;
  EXPECT_EQ(b.sizeHint(), QSize(text, int(std::ceil(metrics.height()))));
  b.setPadding({6, 5, 6, 5});
  b.setSymbol("gearshape", 14, 8);
  // The symbol's 14 and its gap of 8 make the 22 added to the text before rounding up; the 12 is
  // the left and right padding of 6 each. The height grows by 5 above and 5 below.
  EXPECT_EQ(b.sizeHint().width(), int(std::ceil(metrics.horizontalAdvance("Налаштування") + 22)) + 1 + 12);
  EXPECT_EQ(b.sizeHint().height(), int(std::ceil(metrics.height())) + 10);
  EXPECT_EQ(b.symbolName(), "gearshape");
  b.setText("Довша назва кнопки");
  // 34 is those 22 and 12 together, so the rest of the growth has to come from the longer text.
  EXPECT_GT(b.sizeHint().width(), text + 34);
}

TEST(TextButton, DrawsInItsColourAndThePressedColourWhileDown) {
  nork::TextButton b("Задача", nork::kitFont(24, QFont::Bold), nork::navy);
  b.setDownColor(QColor(0xDC2626));
  b.resize(b.sizeHint());
  // Keeps the background clear, so only what the button itself draws can match a colour.
  b.setAttribute(Qt::WA_TranslucentBackground);
  b.show();
  EXPECT_TRUE(draws(b.grab().toImage(), nork::navy));
  EXPECT_FALSE(draws(b.grab().toImage(), QColor(0xDC2626)));
  // Sets the pressed look without a click; it is undone below before real clicks are counted.
  b.setDown(true);
  EXPECT_TRUE(draws(b.grab().toImage(), QColor(0xDC2626)));
  b.setDown(false);
  int clicks = 0;
  QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
  // Two pixels from the bottom right corner, at the edge of the frame and not on the middle of the
  // text.
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(b.width() - 2, b.height() - 2));
  EXPECT_EQ(clicks, 1) << "the whole frame takes the press";
}

}  // namespace
