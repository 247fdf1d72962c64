/*
 * Checks what setLook puts on the running application: the Breeze icons, the Inter font and the
 * light colours. Both tests call it on qApp first, because the theme, font and palette they then
 * read belong to the whole application.
 */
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
    // Failures are gathered in one list, so a single run names every bad symbol.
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

TEST(Look, LightPaletteAndInterWhateverTheDesktop) {
  QApplication* app = qApp;
  setLook(*app);
  EXPECT_TRUE(QFontDatabase::families().contains("Inter"));
  // QFontInfo tells the family really used, so a fallback for a missing Inter fails here.
  EXPECT_EQ(QFontInfo(QApplication::font()).family(), "Inter");
  EXPECT_EQ(QFontInfo(kitFont(12, QFont::DemiBold)).family(), "Inter");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb(), page.rgb());
  EXPECT_EQ(QApplication::palette().color(QPalette::WindowText).rgb(), ink.rgb());
  EXPECT_EQ(QApplication::palette().color(QPalette::Base), QColor(Qt::white));
  EXPECT_EQ(QIcon::themeName(), "breeze");
}

}  // namespace
