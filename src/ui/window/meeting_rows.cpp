/*
 * Measures and paints the two kinds of meeting row. For a meeting with a transcript, the geometry
 * stacks title, facts, file name and tags downwards with a running y, in coordinates that start at
 * the row's own corner; painting runs the same geometry again for the rectangle's width and shifts
 * the painter there. Both passes take their fonts, texts and chip looks from the same helpers, so
 * a change made in only one of them would put text outside its measured frame. An awaited meeting
 * has a fixed height and is laid out around its vertical centre.
 */
#include "ui/window/meeting_rows.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/constants.h"
#include "library/pending_audio.h"
#include "model/model.h"
#include "ui/kit/chip_layouts.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/in_hub.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/tag_chip.h"
#include "ui/kit/wrapped_text.h"
#include "ui/window/meeting_list.h"

namespace nork {

// The working id is compared first, so an item being recognised shows that state whether or not it
// has a file. After that, a file that is set means queued, and an empty one means still being
// processed.
QString pendingState(const QString& working, const Importing& item) {
  if (item.id == working) return QStringLiteral("Розпізнається…");
  if (!item.file.isEmpty()) return QStringLiteral("У черзі на розпізнавання");
  return QStringLiteral("Обробляю файл…");
}

QString pendingState(const Model& m, const Importing& item) {
  return pendingState(m.working(), item);
}

// The running recognition need not be this item's: with a file set, any non-empty working id keeps
// the wheel turning.
bool pendingMoves(const QString& working, const Importing& item) {
  return item.file.isEmpty() || !working.isEmpty();
}

namespace {

constexpr int padX = 12;
constexpr int padY = 10;
constexpr int pendingPadY = 8;
constexpr int spinner = 16;
constexpr double radius = 6;

// The fonts live in functions because each is used twice, once to measure and once to draw.
QFont titleFont() {
  return kitFont(14, QFont::DemiBold);
}
QFont whenFont() {
  return kitFont(12);
}
QFont fileFont() {
  return kitFont(11);
}
QFont moreFont() {
  return kitFont(11, QFont::Bold);
}
QFont stateFont() {
  return kitFont(13, QFont::DemiBold);
}
QFont nameFont() {
  return kitFont(11);
}

QString moreText() {
  return QStringLiteral("…");
}

QSizeF textSize(const QString& text, const QFont& font) {
  const QFontMetricsF fm(font);
  return {fm.horizontalAdvance(text), fm.height()};
}

}  // namespace

// The unsplit chip takes one of the three places. With 2 issues and tags A, B, C the list holds
// four entries, so unsplit, A and B are shown and more is true; with no issues A, B and C all fit
// and more is false.
RowTags rowTags(const QList<Tag>& tags, int issues) {
  QList<Tag> all;
  if (issues > 0) all << unsplitTag;
  all << tags;
  return {all.mid(0, 3), all.size() > 3};
}

RowGeometry Row::geometry(const ListRow& row, int issues, int width) {
  RowGeometry g;
  // A list narrower than both paddings gives 0 here, not a negative width.
  const double inner = std::max(0, width - 2 * padX);
  // The title and the tags keep to the sidebar's text column, narrower if the list is.
  const double column = std::min(inner, sideWidth - 48);
  double y = padY;

  const QFontMetricsF title(titleFont());
  g.title = wrappedLines(row.text, titleFont(), column, 2);
  for (qsizetype i = 0; i < g.title.size(); ++i) {
    g.titleLines << QRectF(padX, y, column, title.height());
    y += title.lineSpacing();
  }
  // The loop advanced by the line spacing after the last line too; this swaps that step for the
  // plain line height. With height 17 and spacing 19, two lines start at 10 and 29, y reaches 48,
  // and the correction makes it 46, the bottom of the second line.
  y += title.height() - title.lineSpacing();

  // Facts: when, kind, hub mark, in a wrapping row with gap 6.
  QList<QSizeF> sizes;
  // Each size is pushed together with the rectangle it belongs to, so frame i can be written back
  // through target i. A new fact must add to both lists, in the order it should appear.
  QList<QRectF*> targets;
  if (!row.detail.isEmpty()) {
    sizes << textSize(row.detail, whenFont());
    targets << &g.when;
  }
  if (!row.hubKind.isEmpty()) {
    sizes << QSizeF(chipSize(row.hubKind, kindTagLook(row.hubKind, row.on)));
    targets << &g.kind;
  }
  if (row.inHub) {
    sizes << QSizeF(chipSize(inHubText(), inHubLook()));
    targets << &g.inHub;
  }
  // With no facts the row skips the 2 pixel gap as well, so absent parts take no height.
  if (!sizes.isEmpty()) {
    const FlowRowParams params{6, false};
    const QSizeF measured = flowMeasure(sizes, inner, params);
    const QList<QRectF> frames = flowPlace(sizes, QRectF(padX, y + 2, inner, measured.height()), params);
    for (qsizetype i = 0; i < frames.size(); ++i) *targets[i] = frames[i];
    y += 2 + measured.height();
  }

  if (!row.fileLine.isEmpty()) {
    const QSizeF s = textSize(row.fileLine, fileFont());
    g.fileLine = QRectF(padX, y + 2, inner, s.height());
    y += 2 + s.height();
  }

  const RowTags tags = rowTags(row.tags, issues);
  if (!tags.shown.isEmpty()) {
    QList<QSizeF> chips;
    for (const Tag& tag : tags.shown) chips << QSizeF(chipSize(tag.name, tagChipLook(tag, true, true)));
    // The ellipsis is measured as one more item at the end, so it wraps like a chip. Its frame
    // must be taken off again before the rest are stored, which keeps the tag frames matched by
    // index to the shown tags.
    if (tags.more) chips << textSize(moreText(), moreFont());
    const FlowRowParams params{3, false};
    const QSizeF measured = flowMeasure(chips, column, params);
    QList<QRectF> frames = flowPlace(chips, QRectF(padX, y + 2, column, measured.height()), params);
    if (tags.more) g.more = frames.takeLast();
    g.tags = frames;
    y += 2 + measured.height();
  }
  // Font heights can be fractional; rounding up keeps the bottom padding from being cut.
  g.size = QSize(width, int(std::ceil(y + padY)));
  return g;
}

// The taller of the wheel and the two text lines decides. If the texts with their 1 pixel gap come
// to 33.4, the result is 34 + 16 = 50.
int PendingRow::height() {
  const double texts = QFontMetricsF(stateFont()).height() + 1 + QFontMetricsF(nameFont()).height();
  return int(std::ceil(std::max<double>(spinner, texts))) + 2 * pendingPadY;
}

// The issue count must be the one the row's size was computed with, since it can add a chip and so
// change the wrapping and the height.
void Row::paint(QPainter& p, const QRect& rect, const ListRow& row, int issues, bool hover) {
  const RowGeometry g = Row::geometry(row, issues, rect.width());
  const QList<Tag> tags = rowTags(row.tags, issues).shown;
  const QRectF box(rect);
  const QPainterPath shape = continuousRect(box, radius);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The open row's gradient replaces the pale alarm fill, but the alarm stripe below is drawn on
  // either background.
  if (row.on) {
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, navy2);
    fill.setColorAt(1, navy);
    p.fillPath(shape, fill);
  } else if (issues > 0) {
    p.fillPath(shape, faded(alarm, 0.1));
  }
  if (hover && !row.on) p.fillPath(shape, faded(navy, 0.05));
  if (issues > 0) {
    // The clip makes the stripe follow the rounded corners. The inner save and restore drop it
    // again before the text and chips are drawn.
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRectF(box.left(), box.top(), 4, box.height()), alarm);
    p.restore();
  }

  // The backgrounds above use the rectangle's coordinates, the parts below the row's own, so the
  // shift has to come between them.
  p.translate(box.topLeft());
  const QColor text = row.on ? QColor(Qt::white) : ink2;
  p.setPen(text);
  p.setFont(titleFont());
  for (qsizetype i = 0; i < g.title.size(); ++i)
    p.drawText(g.titleLines[i], Qt::AlignLeft | Qt::AlignVCenter, g.title[i]);
  if (!g.when.isEmpty()) {
    p.setFont(whenFont());
    // Fading the row's text colour, not a fixed grey, keeps the secondary lines readable on both
    // the dark open row and the light ones.
    p.setPen(faded(text, 0.72));
    p.drawText(g.when, Qt::AlignLeft | Qt::AlignVCenter, row.detail);
  }
  if (!g.kind.isEmpty()) paintChip(p, g.kind, row.hubKind, kindTagLook(row.hubKind, row.on));
  if (!g.inHub.isEmpty()) paintInHub(p, g.inHub.topLeft());
  if (!g.fileLine.isEmpty()) {
    p.setFont(fileFont());
    p.setPen(faded(text, 0.55));
    p.drawText(g.fileLine, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(fileFont()).elidedText(row.fileLine, Qt::ElideRight, g.fileLine.width()));
  }
  for (qsizetype i = 0; i < g.tags.size(); ++i)
    paintChip(p, g.tags[i], tags[i].name, tagChipLook(tags[i], true, true));
  if (!g.more.isEmpty()) {
    p.setFont(moreFont());
    p.setPen(faded(text, 0.7));
    p.drawText(g.more, Qt::AlignLeft | Qt::AlignVCenter, moreText());
  }
  p.restore();
}

// Centres on the floating-point rectangle as the painting does, because the integer centre would
// round differently. A row 50 high at the origin gives a 16 pixel square at 12, 17, widened to 18
// pixels at 11, 16.
QRect PendingRow::wheelArea(const QRect& rect) {
  // The wheel with its pen's width and the antialiasing around it.
  return QRectF(rect.left() + padX, QRectF(rect).center().y() - spinner / 2.0, spinner, spinner)
      .toAlignedRect()
      .adjusted(-1, -1, 1, 1);
}

void PendingRow::paint(QPainter& p, const QRect& rect, const ListRow& row, bool hover, int turn) {
  const QRectF box(rect);
  const QPainterPath shape = continuousRect(box, radius);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (row.on) p.fillPath(shape, faded(navy, 0.09));
  if (hover && !row.on) p.fillPath(shape, faded(navy, 0.05));

  // An indeterminate spinner: a three-quarter arc that turns; a row that
  // waits with nothing at work shows the empty ring.
  const QRectF wheel(box.left() + padX + 2, box.center().y() - spinner / 2.0 + 2, spinner - 4, spinner - 4);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(faded(muted, 0.25), 2));
  p.drawEllipse(wheel);
  if (row.moving) {
    p.setPen(QPen(muted, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign makes a
    // growing turn run clockwise. A turn of 90 starts at -1440 and spans 4320, three quarters of
    // the circle.
    p.drawArc(wheel, -turn * 16, 270 * 16);
  }

  // The texts start after the padding, the full wheel box and a gap of 8, which is 36 from the
  // row's left edge.
  const double left = box.left() + padX + spinner + 8;
  const double width = std::max(0.0, box.right() - padX - left);
  const QFontMetricsF state(stateFont());
  const QFontMetricsF name(nameFont());
  // Uses the same sum of text heights as the row's height, so the block sits centred beside the
  // wheel.
  const double top = box.center().y() - (state.height() + 1 + name.height()) / 2;
  p.setFont(stateFont());
  p.setPen(ink2);
  p.drawText(QRectF(left, top, width, state.height()), Qt::AlignLeft | Qt::AlignVCenter,
             state.elidedText(row.state, Qt::ElideRight, width));
  p.setFont(nameFont());
  p.setPen(muted);
  p.drawText(QRectF(left, top + state.height() + 1, width, name.height()), Qt::AlignLeft | Qt::AlignVCenter,
             name.elidedText(row.text, Qt::ElideRight, width));
  p.restore();
}

}  // namespace nork
