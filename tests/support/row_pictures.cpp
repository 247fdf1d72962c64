#include "row_pictures.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace nork::test {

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
    if (mine == theirs) continue;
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
  QTest::qWaitFor([&] { return (unlike = rowsUnlike(shown, fresh)).isEmpty(); }, 5000);
  return rowsUnlike(shown, fresh, name);
}

}  // namespace nork::test
