/*
 * Runs the gallery program as a separate process with a temporary folder as its one argument, then
 * checks that it exits with 0 and leaves a readable PNG wider than 10 pixels for each name in a
 * fixed list.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(Gallery, RendersEveryKitElementToAPicture) {
  QTemporaryDir out;
  QProcess gallery;
  gallery.setProcessChannelMode(QProcess::ForwardedChannels);
  gallery.start(NORK_KIT_GALLERY, {out.path()});
  // Asserted, because the exit code means nothing until the process has ended.
  ASSERT_TRUE(gallery.waitForFinished(120000));
  EXPECT_EQ(gallery.exitCode(), 0) << "a missing icon or a failed write";
  const QStringList pictures = {"lift_levels",      "backdrop_glass_cards",
                                "fade_edges",       "hover_fill_glow",
                                "remove_badge",     "side_glass_pane_shadow",
                                "avatars",          "chips_pills_actions",
                                "fit_row_flow_row", "fold_heads",
                                "popover",          "symbols",
                                "ask_name"};
  for (const QString& name : pictures) {
    const QImage image(out.filePath(name + ".png"));
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_GT(image.width(), 10) << name.toStdString();
  }
}

}  // namespace
