// A screenshot during a meeting recording, taken by the bar controller on a
// private X server: the picture is the whole screen at its own size, the
// program's own bar and toast are not in it, and it is filed and announced
// under the recording's second.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstring>

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>

#include "child_guard.h"
#include "core/globals.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

constexpr quint32 backdrop = 0x336699;

struct FreeReply {
  void operator()(void* p) const { std::free(p); }
};

// The colour of one pixel of the screen as the X server has it now.
quint32 screenPixel(xcb_connection_t* x, xcb_window_t root, QPoint at) {
  std::unique_ptr<xcb_get_image_reply_t, FreeReply> image(xcb_get_image_reply(
      x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(at.x()), int16_t(at.y()), 1, 1, ~0u),
      nullptr));
  if (!image || xcb_get_image_data_length(image.get()) < 4) return 0;
  quint32 pixel;
  std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
  return pixel & 0xffffff;
}

TEST(RecordingShotX11, WholeScreenWithoutOwnPanelsFiledUnderTheSecond) {
  test::TempHome home;
  home.installGlobals();
  test::Xvfb xvfb;
  // Odd sides: the picture keeps them.
  ASSERT_TRUE(xvfb.start("1001x601x24")) << "Xvfb did not start";
  xcb_connection_t* x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(x));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  // One plain colour behind everything, so any pixel of ours shows.
  xcb_change_window_attributes(x, root, XCB_CW_BACK_PIXEL, &backdrop);
  xcb_clear_area(x, 0, root, 0, 0, 0, 0);
  xcb_flush(x);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess probe;
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test::dieWithTest(probe);
  probe.start(NORK_SHOT_REC_PROBE, {});
  const QStringList toast = test::waitForLine(probe, "toast ", 30000).split(' ');
  ASSERT_EQ(toast.size(), 5);
  const QRect tip(toast[1].toInt(), toast[2].toInt(), toast[3].toInt(), toast[4].toInt());
  ASSERT_TRUE(QRect(0, 0, 1001, 601).contains(tip.center()));
  // The toast is on the screen before the shot.
  QDeadlineTimer shown(20000);
  while (screenPixel(x, root, tip.center()) == backdrop && !shown.hasExpired()) QThread::msleep(50);
  ASSERT_NE(screenPixel(x, root, tip.center()), backdrop) << "the toast never showed";

  probe.write("shot\n");
  QStringList lines;
  for (int i = 0; i < 5; ++i) lines << test::waitForLine(probe, "", 30000);
  EXPECT_EQ(lines, (QStringList{"file Скріншот 0-59.png", "at 59.9", "file Скріншот 0-59 (2).png", "at 59.9",
                                "tip Скріншот 0:59 — у розділі наради"}));

  const QStringList stems = QDir(globals().attachDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(stems.size(), 1);
  for (const QString name : {"Скріншот 0-59.png", "Скріншот 0-59 (2).png"}) {
    SCOPED_TRACE(name.toStdString());
    const QImage shot(globals().attachDir + "/" + stems.first() + "/" + name, "PNG");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1001, 601));
    // Nothing but the backdrop: neither the bar nor the toast is in the picture.
    const QImage plain = shot.convertToFormat(QImage::Format_RGB32);
    int ours = 0;
    for (int y = 0; y < plain.height(); ++y)
      for (int px = 0; px < plain.width(); ++px)
        if ((plain.pixel(px, y) & 0xffffff) != backdrop) ++ours;
    EXPECT_EQ(ours, 0);
  }
  test::stopProbe(probe);
  xcb_disconnect(x);
}

}  // namespace
}  // namespace nork
