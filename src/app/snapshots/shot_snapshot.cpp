/*
 * Paints a sample picture in memory, opens the screenshot editor over it with a selection and
 * marks already made, and saves two files from that one model. The first is a grab of the editor
 * window, the second is what the model renders by itself. Model and view are children of the
 * window, which therefore has to last until the timer fires.
 */
#include "app/snapshots/shot_snapshot.h"

#include <QCoreApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "core/log.h"
#include "screenshot/shot_model.h"
#include "ui/kit/look.h"
#include "ui/screenshot/shot_view.h"

namespace nork {

namespace {

// The size is in logical units; at scale 2 the image has 2400 by 1520 pixels.
constexpr QSize kSample(1200, 760);
constexpr qreal kScale = 2;

// Draws a gradient with a white card of text on it. The card is measured from its text first,
// because font widths differ between machines. A null image, when its memory cannot be had, is
// handed back for the caller to test.
QImage samplePicture() {
  QImage image(kSample * kScale, QImage::Format_RGB32);
  if (image.isNull()) return image;
  // With the ratio set, the painter works in logical units, so the coordinates below stay within
  // 1200 by 760.
  image.setDevicePixelRatio(kScale);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient gradient(QPointF(0, 0), QPointF(kSample.width(), kSample.height()));
  gradient.setColorAt(0, QColor::fromRgbF(0.2f, 0.4f, 0.75f));
  gradient.setColorAt(1, QColor::fromRgbF(0.85f, 0.9f, 0.97f));
  p.fillRect(QRectF(QPointF(0, 0), QSizeF(kSample)), gradient);

  const QFont title = kitFont(28, QFont::Bold);
  const QFont body = kitFont(16);
  QStringList lines;
  for (int n = 1; n <= 8; ++n)
    lines << QStringLiteral("Рядок %1 · договір № 2026-%2 · 12 400 грн").arg(n).arg(n + 99);
  const QFontMetricsF titleMetrics(title), bodyMetrics(body);
  // The widest of the title and the rows sets the text width, so no row is cut.
  qreal width = titleMetrics.horizontalAdvance(QStringLiteral("Таблиця контрактів"));
  for (const QString& line : lines) width = std::max(width, bodyMetrics.horizontalAdvance(line));
  // A row takes a gap of 10 plus its text height, the same steps y makes below. With the 30 left
  // on each side of the card, the last row ends 30 above the bottom edge.
  const qreal height = titleMetrics.height() + lines.size() * (10 + bodyMetrics.height());
  const QSizeF card(width + 60, height + 60);
  // The card sits off the middle, centred on (540, 390) instead of (600, 380).
  const QPointF centre(kSample.width() / 2.0 - 60, kSample.height() / 2.0 + 10);
  const QRectF box(centre - QPointF(card.width() / 2, card.height() / 2), card);
  QPainterPath shape;
  shape.addRoundedRect(box, 12, 12);
  p.fillPath(shape, Qt::white);

  qreal y = box.top() + 30;
  p.setPen(Qt::black);
  p.setFont(title);
  p.drawText(QRectF(box.left() + 30, y, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
             QStringLiteral("Таблиця контрактів"));
  y += titleMetrics.height();
  p.setFont(body);
  for (const QString& line : lines) {
    y += 10;
    p.drawText(QRectF(box.left() + 30, y, width, bodyMetrics.height()), Qt::AlignLeft | Qt::AlignTop, line);
    y += bodyMetrics.height();
  }
  p.end();
  // The ratio goes back to 1, so the image reports its size in real pixels; the model is given the
  // logical size and the scale separately.
  image.setDevicePixelRatio(1);
  return image;
}

struct ShotSnapshotPaths {
  QString editor;
  QString result;
};

void endWith(int status) {
  QTimer::singleShot(0, [status] { QCoreApplication::exit(status); });
}

}  // namespace

void shotSnapshot(const SwitchScene&, const QStringList& values) {
  // value() gives an empty string past the end of the list, so a missing path and an empty one are
  // refused alike.
  const ShotSnapshotPaths paths{values.value(0), values.value(1)};
  if (paths.editor.isEmpty() || paths.result.isEmpty()) {
    std::fputs("--shot-snapshot: потрібні два шляхи до файлів PNG\n", stderr);
    endWith(2);
    return;
  }
  const QImage picture = samplePicture();
  if (picture.isNull()) {
    endWith(1);
    return;
  }

  auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* m = new ShotModel(picture, QSizeF(kSample), kScale, {}, window);
  // The selection spans 300 to 780 across and 180 to 480 down; the points of the marks below lie
  // inside it.
  m->setSel(QRectF(300, 180, 480, 300));
  m->pick(ShotTool::arrow);
  const QList<QColor>& colors = shotColors();
  // The list is assigned straight to the member, so publish() follows once it is complete.
  m->marks = {
      ShotMark(ShotTool::arrow, colors.at(0), {{360, 440}, {520, 300}}),
      ShotMark(ShotTool::rect, colors.at(1), {{540, 260}, {740, 320}}),
      ShotMark(ShotTool::marker, colors.at(2), {{330, 230}, {500, 232}}),
      ShotMark(ShotTool::text, colors.at(0), {{560, 400}}, QStringLiteral("Перевірити суму")),
  };
  m->publish();
  new ShotView(*m, window);
  window->setFixedSize(kSample);
  window->move(-5000, 0);
  window->show();

  const ShotSnapshotPaths out = paths;
  // Model and window are captured as plain pointers: the window is the timer's context and the
  // model's parent, so both exist when this runs. The two writes are independent, and a failure of
  // either still ends with status 0.
  QTimer::singleShot(1000, window, [window, m, out] {
    if (!window->grab().save(out.editor, "PNG")) qCDebug(lcApp) << "the editor picture was not written";
    const std::optional<QImage> result = m->render();
    if (!result || !result->save(out.result, "PNG")) qCDebug(lcApp) << "the finished picture was not written";
    QCoreApplication::exit(0);
  });
}

}  // namespace nork
