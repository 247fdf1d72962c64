#pragma once

// The clipboard panel's views over a history the test writes into the store,
// with the look set and a dark holder standing in for the panel.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "clipboard/clip_history_fixture.h"
#include "ui/clipboard/clip_card_paint.h"
#include "ui/kit/look.h"

namespace nork::test {

class ClipViews : public ClipHistory {
 protected:
  void SetUp() override {
    ClipHistory::SetUp();
    setLook(*qApp);
    clip->hide = [this] { ++hides; };
  }

  // One card drawn at (10, 10) on a transparent picture with room for its shadow.
  QImage cardImage(const ClipItem& item, ClipCardState state = {}) {
    QImage out(int(cardWidth) + 20, int(cardHeight) + 20, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    paintClipCard(p, {10, 10}, item, state, *clip);
    return out;
  }

  // Waits until the entry's picture is decoded, or known to be none: pictures
  // are made off the main thread.
  bool pictureSettled(const ClipItem& item) {
    return QTest::qWaitFor(
        [&] {
          clip->picture(item);
          return !clip->pictureWaiting(item);
        },
        30000);
  }

  // A PNG picture of one colour, written where the test says.
  static QString writePicture(const QString& path, QColor color, QSize size = {400, 300}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path, "PNG")) << path.toStdString();
    return path;
  }

  // A rendering kept for a person to look at, when NORK_TEST_SNAPSHOTS names a folder.
  static void keep(const QImage& image, const QString& name) {
    if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
      image.save(dir + QLatin1Char('/') + name);
  }

  int hides = 0;
};

// Channels within a small distance: antialiasing and colour rounding aside.
inline bool near(QColor a, QColor b, int by = 6) {
  return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by &&
         std::abs(a.blue() - b.blue()) <= by;
}

inline std::string colorText(QColor c) {
  return c.name(QColor::HexArgb).toStdString();
}

}  // namespace nork::test
