#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "ui/kit/colors.h"

namespace {

// The share of the picture that stands out from its ground: drawn, not blank.
double drawnShare(const QImage& image, const QColor& ground) {
  qint64 drawn = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const int distance = std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                           std::abs(c.blue() - ground.blue());
      if (distance > 60) ++drawn;
    }
  }
  return double(drawn) / double(qint64(image.width()) * image.height());
}

TEST(Gallery, RendersEveryKitElementOnItsGround) {
  QTemporaryDir out;
  QProcess gallery;
  gallery.setProcessChannelMode(QProcess::ForwardedChannels);
  gallery.start(NORK_KIT_GALLERY, {out.path()});
  ASSERT_TRUE(gallery.waitForFinished(120000));
  EXPECT_EQ(gallery.exitCode(), 0) << "a missing icon or a failed write";
  struct Picture {
    const char* name;
    std::optional<QColor> ground;  // the surface it is laid on; none: its own
  };
  const QList<Picture> pictures = {
      {"lift_levels", nork::page},
      {"backdrop_glass_cards", std::nullopt},
      {"fade_edges", QColor(Qt::white)},
      {"hover_fill_glow", nork::page},
      {"remove_badge", nork::page},
      {"side_glass_pane_shadow", std::nullopt},  // the pane fills the corner
      {"avatars", QColor(Qt::white)},
      {"chips_pills_actions", QColor(Qt::white)},
      {"fit_row_flow_row", QColor(Qt::white)},
      {"fold_heads", QColor(Qt::white)},
      {"popover", std::nullopt},
      {"symbols", QColor(Qt::white)},
      {"ask_name", std::nullopt},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const QImage image(out.filePath(QString(p.name) + ".png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 10);
    const QColor corner = image.pixelColor(1, 1);
    if (p.ground) {
      EXPECT_EQ(corner.rgb(), p.ground->rgb()) << "the corner shows the ground";
    }
    // Text, icons and surfaces stand out from the ground somewhere.
    EXPECT_GT(drawnShare(image, p.ground.value_or(corner)), 0.005);
  }

  // Samples that name what is drawn: the white beside the glass pane, the
  // navy band of the switch and the filled accept button under it.
  const QImage panes(out.filePath("side_glass_pane_shadow.png"));
  EXPECT_EQ(panes.pixelColor(panes.width() - 2, panes.height() / 2).rgb(), QColor(Qt::white).rgb());
  EXPECT_NE(panes.pixelColor(2, panes.height() / 2).rgb(), QColor(Qt::white).rgb());
  const QImage chips(out.filePath("chips_pills_actions.png"));
  EXPECT_EQ(chips.pixelColor(595, 85).rgb(), nork::navy.rgb()) << "the band's right end";
  EXPECT_EQ(chips.pixelColor(24, 158).rgb(), nork::navy.rgb()) << "the filled button's left edge";
}

}  // namespace
