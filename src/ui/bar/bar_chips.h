#pragma once

// The small painted pieces of the panels beside the bar: a button or cap on a
// rounded fill with an inner border, and a rounded card that holds a layout.

#include <QAbstractButton>
#include <QColor>
#include <QMargins>
#include <QWidget>

namespace nork {

class BarChip : public QAbstractButton {
  Q_OBJECT
 public:
  BarChip(const QString& text, const QFont& font, const QColor& ink, QWidget* parent = nullptr);

  void setFill(const QColor& fill, double radius) {
    fill_ = fill;
    radius_ = radius;
  }
  void setBorder(const QColor& color, double width) {
    border_ = color;
    borderWidth_ = width;
  }
  void setPadding(const QMargins& padding) { padding_ = padding; }
  void setMinWidth(int width) { minWidth_ = width; }
  // A symbol after the text, `pixels` square, in its own colour.
  void setTrailingSymbol(const QString& name, int pixels, const QColor& color);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor ink_;
  QColor fill_ = Qt::transparent;
  QColor border_ = Qt::transparent;
  double radius_ = 0;
  double borderWidth_ = 0;
  QMargins padding_;
  int minWidth_ = 0;
  QString symbol_;
  int symbolPixels_ = 0;
  QColor symbolColor_;
};

class BarCard : public QWidget {
  Q_OBJECT
 public:
  BarCard(const QColor& fill, const QColor& border, double borderWidth, double radius,
          QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  // Tells a panel of the bar that holds the card what it draws.
  void keepShape();

  QColor fill_, border_;
  double borderWidth_, radius_;
};

}  // namespace nork
