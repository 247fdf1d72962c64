#pragma once

// A small filled circle that tells a state by its colour (the hub's reach, a
// running recording).

#include <QColor>
#include <QWidget>

namespace nork {

class Dot : public QWidget {
 public:
  Dot(int size, const QColor& color, QWidget* parent = nullptr);
  void setColor(const QColor& color);
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
};

}  // namespace nork
