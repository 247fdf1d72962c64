#pragma once

// A one-line plain-text label on a rounded fill with its own padding.

#include <QLabel>

namespace nork {

class PillLabel : public QLabel {
  Q_OBJECT
 public:
  explicit PillLabel(QWidget* parent = nullptr);
  void setPill(const QColor& fg, const QColor& fill, const QMargins& padding);
  QColor fg() const { return fg_; }
  QColor fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fg_;
  QColor fill_;
};

}  // namespace nork

namespace nork {

// A box on a rounded fill; its layout holds the content.
class FillBox : public QWidget {
  Q_OBJECT
 public:
  explicit FillBox(const QColor& fill, QWidget* parent = nullptr);
  void setFill(const QColor& fill);
  QColor fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor fill_;
};

}  // namespace nork
