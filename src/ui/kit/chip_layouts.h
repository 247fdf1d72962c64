#pragma once

// Rows of small chips. FitRow keeps one line: as many leading chips as fit
// beside an overflow chip and a trailing control, the rest moved out of sight.
// FlowRow wraps its chips onto as many lines as needed. Chips are always laid
// out at their ideal size: they never shrink or truncate.
//
// The pure functions take the ideal sizes in item order and return sizes and
// frames; the QLayouts apply them to widgets.

#include <QLayout>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace nork {

// Where FitRow puts what it does not show.
inline constexpr QPointF outOfSight{-20000, -20000};

struct FitRowParams {
  double gap = 6;
  int limit = 3;  // most leading chips shown; a negative limit counts as 0
  bool trailing = false;
};

// The number of leading chips shown in `width`. Items: the chips, then the
// overflow chip, then the trailing control.
int fitShown(const QList<QSizeF>& sizes, double width, const FitRowParams& params = {});
// The row's size: the whole width offered (400 when none) by the tallest item
// (26 when there are none).
QSizeF fitMeasure(const QList<QSizeF>& sizes, std::optional<double> width, const FitRowParams& params = {});
// Every item's frame in `bounds`, in item order; hidden items lie out of sight.
QList<QRectF> fitPlace(const QList<QSizeF>& sizes, const QRectF& bounds, const FitRowParams& params = {});

struct FlowRowParams {
  double gap = 6;
  bool trailing = false;
};

// The lines of item indices in `width`; at least one line, possibly empty. An
// item wider than `width` stands alone on its line.
QList<QList<int>> flowRows(const QList<QSizeF>& sizes, double width, const FlowRowParams& params = {});
// The whole width offered (600 when none) by the lines' heights and gaps.
QSizeF flowMeasure(const QList<QSizeF>& sizes, std::optional<double> width, const FlowRowParams& params = {});
QList<QRectF> flowPlace(const QList<QSizeF>& sizes, const QRectF& bounds, const FlowRowParams& params = {});

// The layout of a one-line chip row. The caller always adds the overflow chip
// and the trailing control last; the row decides whether the overflow shows.
class FitRow : public QLayout {
 public:
  explicit FitRow(QWidget* parent = nullptr, FitRowParams params = {});
  ~FitRow() override;
  // How many leading chips the last placing showed.
  int shown() const { return shown_; }

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

 private:
  QList<QSizeF> sizes() const;
  QList<QLayoutItem*> items_;
  FitRowParams params_;
  int shown_ = 0;
};

// The layout of a wrapping chip row; its height follows its width.
class FlowRow : public QLayout {
 public:
  explicit FlowRow(QWidget* parent = nullptr, FlowRowParams params = {});
  ~FlowRow() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

 private:
  QList<QSizeF> sizes() const;
  QList<QLayoutItem*> items_;
  FlowRowParams params_;
};

}  // namespace nork
