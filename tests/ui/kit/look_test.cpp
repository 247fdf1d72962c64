#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>

#include "ui/kit/colors.h"
#include "ui/kit/look.h"

using namespace nork;

namespace {

TEST(Look, EverySymbolHasABreezeIcon) {
  QApplication* app = qApp;
  setLook(*app);
  QStringList missing;
  for (const auto& [name, icon] : symbolTable()) {
    if (symbol(name).isNull()) missing << name + " → " + icon;
    // A symbol drawn in a colour shows that colour somewhere.
    const QImage image = symbolPixmap(name, 16, navy).toImage();
    bool inked = false;
    for (int y = 0; y < 16 && !inked; ++y)
      for (int x = 0; x < 16 && !inked; ++x) inked = qAlpha(image.pixel(x, y)) > 128;
    if (!inked) missing << name + " draws nothing";
  }
  EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
  EXPECT_TRUE(symbol("no.such.symbol").isNull());
  EXPECT_EQ(breezeName("xmark"), "window-close");
}

// The settings' workspace marks: the chosen one a filled disc with the check
// cut out of it, the other an empty ring, never the other way round.
TEST(Look, ChoiceMarksReadTheRightWayRound) {
  setLook(*qApp);
  const int size = 28;
  const QImage on = symbolPixmap("checkmark.circle.fill", size, navy).toImage();
  const QImage off = symbolPixmap("circle", size, navy).toImage();
  const auto inked = [](const QImage& image, double x, double y) {
    return qAlpha(image.pixel(int(x * image.width()), int(y * image.height()))) > 128;
  };
  // Inside the disc, away from the check.
  EXPECT_TRUE(inked(on, 0.5, 0.2));
  EXPECT_TRUE(inked(on, 0.5, 0.85));
  // On the check's stroke: cut out.
  EXPECT_FALSE(inked(on, 0.44, 0.66));
  // The ring: its edge inked, its middle empty.
  EXPECT_TRUE(inked(off, 0.5, 0.02));
  EXPECT_FALSE(inked(off, 0.5, 0.5));
  EXPECT_FALSE(inked(off, 0.5, 0.2));
}

// The update pill's symbol is a down arrow cut out of a disc, not Breeze's
// tray: the disc is inked all round, the arrow's shaft is empty.
TEST(Look, TheUpdateArrowIsCircled) {
  setLook(*qApp);
  const QImage image = symbolPixmap("arrow.down.circle.fill", 28, navy).toImage();
  const auto inked = [&](double x, double y) {
    return qAlpha(image.pixel(int(x * image.width()), int(y * image.height()))) > 128;
  };
  for (const auto& [x, y] : {std::pair{0.5, 0.1}, {0.5, 0.9}, {0.1, 0.5}, {0.9, 0.5}, {0.25, 0.3}})
    EXPECT_TRUE(inked(x, y)) << x << "," << y;
  EXPECT_FALSE(inked(0.5, 0.45));
}

// The terminal's only Breeze icon is a full-colour one, which a tint turns
// into a solid block: it is drawn as a prompt instead, mostly empty.
TEST(Look, TheTerminalIsAPromptNotABlock) {
  setLook(*qApp);
  const int size = 20;
  const QImage image = symbolPixmap("terminal", size, navy).toImage();
  int inked = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) inked += qAlpha(image.pixel(x, y)) > 128;
  EXPECT_GT(inked, 0);
  EXPECT_LT(inked, size * size / 4);
}

TEST(Look, LightPaletteAndInterWhateverTheDesktop) {
  QApplication* app = qApp;
  setLook(*app);
  EXPECT_TRUE(QFontDatabase::families().contains("Inter"));
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Inter");
  EXPECT_EQ(QFontInfo(kitFont(12, QFont::DemiBold)).family(), "Inter");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb(), page.rgb());
  EXPECT_EQ(QApplication::palette().color(QPalette::WindowText).rgb(), ink.rgb());
  EXPECT_EQ(QApplication::palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_EQ(QIcon::themeName(), "breeze");
}

}  // namespace
