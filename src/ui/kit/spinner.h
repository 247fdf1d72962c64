#pragma once

// The small progress indicator: an arc that turns while it is shown.

#include <QWidget>

class QTimer;

namespace nork {

class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent = nullptr, int size = 16);
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int size_;
  int angle_ = 0;
  QTimer* timer_;
};

}  // namespace nork
