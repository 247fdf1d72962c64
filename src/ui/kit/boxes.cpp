/*
 * Builds box layouts from a braced list of items. Each row or column overload creates its box,
 * with or without an owner, and passes it to fill, which sets spacing and margins and lets the
 * items add themselves in list order.
 */
#include "ui/kit/boxes.h"

namespace nork {

// The first matching kind wins. An item made from a null widget or layout pointer matches none,
// since space_ stays -1, and adds nothing; Space{0} still adds a spacing item.
void BoxItem::addTo(QBoxLayout* box) const {
  if (widget_)
    box->addWidget(widget_, stretch_, alignment_);
  else if (layout_)
    box->addLayout(layout_, stretch_);
  else if (isStretch_)
    box->addStretch(stretch_);
  else if (space_ >= 0)
    box->addSpacing(space_);
}

namespace {

template <typename Box>
Box* fill(Box* box, std::initializer_list<BoxItem> items, int spacing, const QMargins& margins) {
  box->setSpacing(spacing);
  box->setContentsMargins(margins);
  for (const BoxItem& item : items) item.addTo(box);
  return box;
}

}  // namespace

QHBoxLayout* row(std::initializer_list<BoxItem> items, int spacing, const QMargins& margins) {
  return fill(new QHBoxLayout, items, spacing, margins);
}

QVBoxLayout* column(std::initializer_list<BoxItem> items, int spacing, const QMargins& margins) {
  return fill(new QVBoxLayout, items, spacing, margins);
}

QHBoxLayout* row(QWidget* owner, std::initializer_list<BoxItem> items, int spacing, const QMargins& margins) {
  return fill(new QHBoxLayout(owner), items, spacing, margins);
}

QVBoxLayout* column(QWidget* owner, std::initializer_list<BoxItem> items, int spacing,
                    const QMargins& margins) {
  return fill(new QVBoxLayout(owner), items, spacing, margins);
}

}  // namespace nork
