#pragma once

// Hover feedback that follows the pointer only: a tinted fill behind a row or
// an icon button, a brightness glow on buttons over coloured surfaces, and the
// red remove badge of removable chips.

#include <QColor>
#include <QGraphicsEffect>
#include <QObject>
#include <functional>

class QVariantAnimation;
class QWidget;
class QToolButton;

namespace nork {

// Eases the hover level between 0 and 1 over 0.14 s when the pointer enters or
// leaves the watched widget.
class HoverLevel : public QObject {
 public:
  explicit HoverLevel(QWidget* widget);
  double level() const { return level_; }
  bool on() const { return on_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;
  virtual void changed() {}

  QWidget* widget_;

 private:
  void go(bool on);
  QVariantAnimation* animation_;
  double level_ = 0;
  bool on_ = false;
};

// Paints `fill` behind the widget, clipped to radius corner, while the pointer
// is over it. The widget's own content is not clipped: rows and icon buttons
// keep their content clear of the corners.
class HoverFill : public HoverLevel {
 public:
  HoverFill(QWidget* widget, const QColor& fill);
  QColor fill() const { return fill_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;
  void changed() override;

 private:
  QColor fill_;
};

// The default hover fill: navy at 5 %.
QColor defaultHoverFill();
HoverFill* hoverFill(QWidget* widget, const QColor& fill = defaultHoverFill());

// Brightens the widget's pixels by `amount` (of full scale) at hover level 1.
class HoverGlow : public QGraphicsEffect {
 public:
  explicit HoverGlow(QWidget* widget);
  static constexpr double amount = 0.07;
  double level() const;

 protected:
  void draw(QPainter* painter) override;

 private:
  class Tracker;
  Tracker* tracker_;
};
HoverGlow* hoverGlow(QWidget* widget);

// Adds `amount` of full scale to every colour channel of premultiplied pixels,
// in proportion to each pixel's opacity, so transparent pixels stay clear.
void brighten(QImage& image, double amount);

// The remove badge of a chip: a 14 × 14 red button with a white cross at the
// chip's top-right corner, half outside it, shown only while the pointer is
// over the chip (or the badge); its click runs `remove` once. The badge is the
// chip's sibling, so the chip must have its parent when the badge is added.
class RemoveX : public QObject {
 public:
  RemoveX(QWidget* chip, std::function<void()> remove);
  QToolButton* badge() const { return badge_; }
  bool on() const { return on_; }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void place();
  void show(bool on);

  QWidget* chip_;
  QToolButton* badge_ = nullptr;
  std::function<void()> remove_;
  bool on_ = false;
};

}  // namespace nork
