#include "row_pictures.h"

#include <algorithm>
#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QTest>

namespace nork::test {

namespace {

// A live row draws its text through its own labels, a painted row through the
// delegate: the same words land with other edge shades. A missing or moved
// cell changes whole strokes, so only strong differences count, and more
// than a few of them.
bool alike(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  qsizetype strong = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const int d = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                              std::abs(qBlue(p[x]) - qBlue(q[x]))});
      if (d > 96) ++strong;
    }
  }
  return strong * 200 <= qsizetype(a.width()) * a.height();
}

}  // namespace

QStringList rowsUnlike(QListView& shown, QListView& fresh, const QString& name) {
  QStringList unlike;
  const int rows = shown.model()->rowCount();
  if (rows != fresh.model()->rowCount())
    return {QStringLiteral("%1 rows, afresh %2").arg(rows).arg(fresh.model()->rowCount())};
  if (shown.viewport()->size() != fresh.viewport()->size())
    return {QStringLiteral("the viewports differ in size")};
  const QImage a = shown.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QImage b = fresh.viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const qreal ratio = a.devicePixelRatio();
  const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS");
  for (int row = 0; row < rows; ++row) {
    const QRect place = shown.visualRect(shown.model()->index(row, 0));
    const QRect freshPlace = fresh.visualRect(fresh.model()->index(row, 0));
    if (place != freshPlace) {
      unlike << QStringLiteral("%1: at (%2, %3) %4×%5, afresh at (%6, %7) %8×%9")
                    .arg(row)
                    .arg(place.x())
                    .arg(place.y())
                    .arg(place.width())
                    .arg(place.height())
                    .arg(freshPlace.x())
                    .arg(freshPlace.y())
                    .arg(freshPlace.width())
                    .arg(freshPlace.height());
      continue;
    }
    const QRect pixels(place.topLeft() * ratio, place.size() * ratio);
    const QImage mine = a.copy(pixels);
    const QImage theirs = b.copy(pixels);
    if (alike(mine, theirs)) continue;
    unlike << QStringLiteral("%1: drawn otherwise").arg(row);
    if (!dir.isEmpty()) {
      mine.save(QStringLiteral("%1/%2-row%3-shown.png").arg(dir, name).arg(row));
      theirs.save(QStringLiteral("%1/%2-row%3-afresh.png").arg(dir, name).arg(row));
    }
  }
  return unlike;
}

QStringList rowsUnlikeAfterLayout(QListView& shown, QListView& fresh, const QString& name) {
  // A list lays its rows out anew a moment after a resize; wait for it, not
  // for a time.
  QStringList unlike;
  (void)QTest::qWaitFor([&] { return (unlike = rowsUnlike(shown, fresh)).isEmpty(); }, 5000);
  return rowsUnlike(shown, fresh, name);
}

}  // namespace nork::test
