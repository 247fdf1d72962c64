#pragma once

// The small progress spinner shown beside a running job: twelve spokes in
// muted grey, turning while the spinner is visible.

#include <QColor>
#include <QWidget>

class QLabel;
class QTimer;

namespace nork {

class SmallSpinner : public QWidget {
 public:
  // Grey by default; white on a navy button.
  explicit SmallSpinner(QWidget* parent = nullptr, const QColor& color = QColor());
  QSize sizeHint() const override { return {16, 16}; }
  QSize minimumSizeHint() const override { return sizeHint(); }
  // A spinner for a job that waits on something absent stands still.
  void setTurning(bool turning);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  QTimer* timer_;
  int step_ = 0;
  bool turning_ = true;
};

// What a view shows while a job runs: the spinner and a one-line text beside
// it, `spacing` apart, in a margin-free row. The spinner is grey unless given
// a colour; `label`, when asked for, receives the text's label.
QWidget* busyLine(const QString& text, const QFont& font, const QColor& color, int spacing, QWidget* parent,
                  const QColor& spinner = QColor(), QLabel** label = nullptr);

}  // namespace nork
