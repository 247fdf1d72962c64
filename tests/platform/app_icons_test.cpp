// An application's icon for a window's class: the class matches an entry's
// name or its StartupWMClass and never becomes a path; the theme's own index
// can neither lead out of the theme nor loop.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include "platform/app_icons.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

QColor centreOf(const QImage& image) {
  return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(AppIcons, AClassFindsItsEntryAndTheThemeItsIconWithinTheirFolders) {
  TempHome home;
  const QString icons = home.file(".local/share/icons");
  const auto picture = [&](const QString& relative, QColor color) {
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(icons + "/" + relative).path()));
    ASSERT_TRUE(image.save(icons + "/" + relative));
  };
  const auto entry = [&](const QString& id, const QString& more) {
    home.write(".local/share/applications/" + id + ".desktop",
               ("[Desktop Entry]\nType=Application\nName=" + id + "\n" + more).toUtf8());
  };
  // A theme whose index names folders outside it and inherits in a circle.
  home.write(
      ".local/share/icons/Кругова тема/index.theme",
      "[Icon Theme]\nName=Кругова\nInherits=Друга тема,../icons/Чужа тека\n"
      "Directories=../Чужа тека,48x48/apps\n\n"
      "[../Чужа тека]\nSize=48\nContext=Applications\n\n[48x48/apps]\nSize=48\nContext=Applications\n");
  home.write(
      ".local/share/icons/Друга тема/index.theme",
      "[Icon Theme]\nName=Друга\nInherits=Кругова тема\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\n");
  picture("Кругова тема/48x48/apps/nork-зелений.png", Qt::green);
  picture("hicolor/64x64/apps/nork-синій.png", Qt::blue);
  picture("Чужа тека/nork-чужий.png", Qt::red);
  picture("Чужа тека/48x48/apps/nork-чужий.png", Qt::red);

  entry("org.example.Зелений", "Icon=nork-зелений\n");
  entry("синій-запуск", "Icon=nork-синій.png\nStartupWMClass=SinijVikno\n");
  entry("чужий", "Icon=nork-чужий\n");
  entry("шлях", "Icon=../Чужа тека/nork-чужий\n");

  const struct {
    QString bundle;
    QColor colour;  // invalid: no icon
  } cases[] = {
      {"org.example.Зелений", Qt::green},
      {"ORG.EXAMPLE.зелений", Qt::green},  // as the class's case may differ
      {"sinijvikno", Qt::blue},            // by its StartupWMClass, from hicolor
      {"чужий", {}},
      {"шлях", {}},
      {"../applications/чужий", {}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(centreOf(appIconImage(c.bundle, "Кругова тема", 64)), c.colour) << c.bundle.toStdString();
}

}  // namespace
}  // namespace nork::test
