#pragma once

// Rows and columns written as one expression, their items in order, in place
// of a box layout filled line by line:
//   column(card, {title, row({who, due, Stretch{}}, 8), list}, 6, {16, 0, 16, 12});

#include <QBoxLayout>
#include <QMargins>
#include <initializer_list>

namespace nork {

struct Stretch {
  int factor = 1;
};
struct Space {
  int size = 0;
};

// One item of a row or column: a widget with its stretch and alignment, a
// nested layout, a stretch or a fixed space.
class BoxItem {
 public:
  BoxItem(QWidget* widget, int stretch = 0, Qt::Alignment alignment = {})
      : widget_(widget), stretch_(stretch), alignment_(alignment) {}
  BoxItem(QLayout* layout, int stretch = 0) : layout_(layout), stretch_(stretch) {}
  BoxItem(Stretch stretch) : stretch_(stretch.factor), isStretch_(true) {}
  BoxItem(Space space) : space_(space.size) {}

  void addTo(QBoxLayout* box) const;

 private:
  QWidget* widget_ = nullptr;
  QLayout* layout_ = nullptr;
  int stretch_ = 0;
  Qt::Alignment alignment_;
  bool isStretch_ = false;
  int space_ = -1;
};

// Unparented boxes, for nesting or for adding to another layout.
QHBoxLayout* row(std::initializer_list<BoxItem> items, int spacing = 0, const QMargins& margins = {});
QVBoxLayout* column(std::initializer_list<BoxItem> items, int spacing = 0, const QMargins& margins = {});
// The same, set as `owner`'s layout.
QHBoxLayout* row(QWidget* owner, std::initializer_list<BoxItem> items, int spacing = 0,
                 const QMargins& margins = {});
QVBoxLayout* column(QWidget* owner, std::initializer_list<BoxItem> items, int spacing = 0,
                    const QMargins& margins = {});

}  // namespace nork
