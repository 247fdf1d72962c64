#pragma once

// The small indeterminate progress indicator of the meeting page: an arc that
// turns while it is shown.

#include <QColor>
#include <QWidget>

class QTimer;

namespace nork {

class BusySpinner : public QWidget {
 public:
  explicit BusySpinner(const QColor& color, QWidget* parent = nullptr, int size = 16);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  QTimer* timer_;
  int angle_ = 0;
};

}  // namespace nork
