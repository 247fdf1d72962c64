/*
 * Lays out chips in two steps: pure functions turn ideal sizes into frames, and the QLayout
 * classes collect those sizes from their items and apply the frames. FitRow chooses how many
 * leading chips to show and moves the rest far off; FlowRow breaks its items into lines. Measuring
 * and placing in FlowRow both go through flowRows, so the height reported for a width matches the
 * lines later placed in it.
 */
#include "ui/kit/chip_layouts.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace nork {

// Tries the largest allowed count first and returns the first that fits. With gap 6, limit 3, four
// chips of 50, overflow 30 and trailing 40 in width 200, three chips need 244 and two need 188, so
// the result is 2. A result of 0 does not promise that the overflow chip and trailing control fit.
int fitShown(const QList<QSizeF>& sizes, double width, const FitRowParams& params) {
  const qsizetype n = sizes.size();
  if (n <= 1) return 0;
  const int chips = int(n - 2);
  const double overflow = sizes[n - 2].width();
  const double trailing = sizes[n - 1].width();
  const int most = std::min(chips, std::max(0, params.limit));
  // Counting down matters because showing every chip drops the overflow chip and can need less
  // room than showing one fewer. Chips of 50 and 10, with overflow 30 and trailing 40, need 112
  // together, but the first alone needs 132.
  for (int i = most; i >= 1; --i) {
    double needed = trailing;
    for (int c = 0; c < i; ++c) needed += sizes[c].width() + params.gap;
    if (i < chips) needed += params.gap + overflow;
    if (needed <= width) return i;
  }
  return 0;
}

QSizeF fitMeasure(const QList<QSizeF>& sizes, std::optional<double> width, const FitRowParams&) {
  double height = sizes.isEmpty() ? 26 : 0;
  for (const QSizeF& s : sizes) height = std::max(height, s.height());
  return {width.value_or(400), height};
}

QList<QRectF> fitPlace(const QList<QSizeF>& sizes, const QRectF& bounds, const FitRowParams& params) {
  QList<QRectF> frames;
  // Every item starts out of sight, and only the placed ones get a real frame below, so the result
  // always has one frame per item.
  for (const QSizeF& s : sizes) frames << QRectF(outOfSight, s);
  const qsizetype n = sizes.size();
  if (n < 2) return frames;
  const int shown = fitShown(sizes, bounds.width(), params);
  const int chips = int(n - 2);
  QList<int> placed;
  for (int i = 0; i < shown; ++i) placed << i;
  // The overflow chip takes a place only when some chip is left out, the same condition under
  // which fitShown counted its width.
  if (shown < chips) placed << int(n - 2);
  placed << int(n - 1);
  double total = 0;
  for (int i : placed) total += sizes[i].width();
  // Right alignment starts from the full run: placed widths 50, 50, 30 and 40 with three gaps of 6
  // take 188, so in bounds from 0 to 200 the first item starts at 12.
  double x =
      params.trailing ? bounds.right() - (params.gap * double(placed.size() - 1) + total) : bounds.left();
  for (int i : placed) {
    const QSizeF s = sizes[i];
    frames[i] = QRectF(QPointF(x, bounds.center().y() - s.height() / 2), s);
    x += s.width() + params.gap;
  }
  return frames;
}

QList<QList<int>> flowRows(const QList<QSizeF>& sizes, double width, const FlowRowParams& params) {
  QList<QList<int>> lines(1);
  double x = 0;
  for (int i = 0; i < sizes.size(); ++i) {
    const double w = sizes[i].width();
    // x already includes the gap after the previous item. In width 100 with gap 6, items of 40 and
    // 50 end at 96 and share a line; x is then 102, so an item of 30 wraps. The empty-line check
    // keeps an overwide item from leaving a blank line before it.
    if (width < x + w && !lines.last().isEmpty()) {
      lines.append(QList<int>());
      x = 0;
    }
    lines.last() << i;
    x += w + params.gap;
  }
  return lines;
}

namespace {

double lineHeight(const QList<QSizeF>& sizes, const QList<int>& line) {
  double h = 0;
  for (int i : line) h = std::max(h, sizes[i].height());
  return h;
}

}  // namespace

QSizeF flowMeasure(const QList<QSizeF>& sizes, std::optional<double> width, const FlowRowParams& params) {
  const double w = width.value_or(600);
  if (sizes.isEmpty()) return {w, 0};
  const QList<QList<int>> lines = flowRows(sizes, w, params);
  double height = params.gap * double(lines.size() - 1);
  for (const QList<int>& line : lines) height += lineHeight(sizes, line);
  return {w, height};
}

QList<QRectF> flowPlace(const QList<QSizeF>& sizes, const QRectF& bounds, const FlowRowParams& params) {
  QList<QRectF> frames(sizes.size());
  double y = bounds.top();
  for (const QList<int>& line : flowRows(sizes, bounds.width(), params)) {
    // Each line is aligned on its own, so with trailing set every line ends at the right edge.
    double total = 0;
    for (int i : line) total += sizes[i].width();
    double x =
        params.trailing ? bounds.right() - (params.gap * double(line.size() - 1) + total) : bounds.left();
    for (int i : line) {
      frames[i] = QRectF(QPointF(x, y), sizes[i]);
      x += sizes[i].width() + params.gap;
    }
    y += lineHeight(sizes, line) + params.gap;
  }
  return frames;
}

namespace {

QList<QSizeF> idealSizes(const QList<QLayoutItem*>& items) {
  QList<QSizeF> sizes;
  for (QLayoutItem* item : items) sizes << QSizeF(item->sizeHint());
  return sizes;
}

// Position and size are rounded separately, so a chip keeps its pixel size wherever it lands.
QRect rounded(const QRectF& r) {
  return QRect(QPoint(int(std::lround(r.x())), int(std::lround(r.y()))), r.size().toSize());
}

void put(QLayoutItem* item, const QRectF& frame) {
  // QWidgetItem pulls a frame far off to the left or top back to 0, so a
  // widget moved out of sight is moved directly.
  if (frame.topLeft() == outOfSight && item->widget()) {
    item->widget()->setGeometry(rounded(frame));
    return;
  }
  item->setGeometry(rounded(frame));
}

}  // namespace

// ---- FitRow

FitRow::FitRow(QWidget* parent, FitRowParams params) : QLayout(parent), params_(params) {
  setContentsMargins(0, 0, 0, 0);
}

FitRow::~FitRow() {
  // The layout owns the items it was given, but not their widgets; takeAt passes an item's
  // ownership to the caller.
  qDeleteAll(items_);
}

void FitRow::addItem(QLayoutItem* item) {
  items_ << item;
}

QLayoutItem* FitRow::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QSizeF> FitRow::sizes() const {
  return idealSizes(items_);
}

QSize FitRow::sizeHint() const {
  const QMargins m = contentsMargins();
  return fitMeasure(sizes(), std::nullopt, params_).toSize().grownBy(m);
}

QSize FitRow::minimumSize() const {
  const QMargins m = contentsMargins();
  // Asks for no width beyond the margins, so a parent can squeeze the row and setGeometry then
  // shows fewer chips.
  return QSize(0, int(std::ceil(fitMeasure(sizes(), 0, params_).height()))).grownBy(m);
}

void FitRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRectF bounds = QRectF(contentsRect());
  const QList<QSizeF> ideal = sizes();
  // Uses the same sizes and width as fitPlace below, so shown() agrees with the frames. It is only
  // current after a geometry pass.
  shown_ = fitShown(ideal, bounds.width(), params_);
  const QList<QRectF> frames = fitPlace(ideal, bounds, params_);
  for (int i = 0; i < items_.size(); ++i) put(items_[i], frames[i]);
}

// ---- FlowRow

FlowRow::FlowRow(QWidget* parent, FlowRowParams params) : QLayout(parent), params_(params) {
  setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow() {
  qDeleteAll(items_);
}

void FlowRow::addItem(QLayoutItem* item) {
  items_ << item;
}

QLayoutItem* FlowRow::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QSizeF> FlowRow::sizes() const {
  return idealSizes(items_);
}

int FlowRow::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  // Lines break within the width left between the margins, as in setGeometry, which places into
  // contentsRect; the vertical margins are added back afterwards.
  const double inner = width - m.left() - m.right();
  return int(std::ceil(flowMeasure(sizes(), inner, params_).height())) + m.top() + m.bottom();
}

QSize FlowRow::sizeHint() const {
  const QMargins m = contentsMargins();
  const QSizeF size = flowMeasure(sizes(), std::nullopt, params_);
  return QSize(int(size.width()), int(std::ceil(size.height()))).grownBy(m);
}

QSize FlowRow::minimumSize() const {
  // A chip wider than the row overflows it rather than widening the row.
  return QSize(0, 0).grownBy(contentsMargins());
}

void FlowRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QList<QRectF> frames = flowPlace(sizes(), QRectF(contentsRect()), params_);
  for (int i = 0; i < items_.size(); ++i) put(items_[i], frames[i]);
}

}  // namespace nork
