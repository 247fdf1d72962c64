#pragma once

// Widgets kept by a key across refreshes, one per key, in a box layout. A
// refresh makes the missing rows, moves only the rows out of place (so a row
// being edited keeps its focus and an open menu stays open) and drops the
// rows whose key went: out of the layout and hidden at once, deleted once
// the current event is handled, since a row's own button or menu may be what
// took its key away.

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

namespace nork {

template <typename Key, typename Row>
class KeyedRows {
 public:
  KeyedRows() = default;
  // The rows stand in `box` from index `first` on, each with `alignment`;
  // what comes before them stays.
  explicit KeyedRows(QBoxLayout* box, int first = 0, Qt::Alignment alignment = {})
      : box_(box), first_(first), alignment_(alignment) {}

  // Brings the rows to `keys` in their order, a repeated key counting once;
  // `make(key)` builds a missing row. Returns the keys as placed.
  template <typename Make>
  const QList<Key>& sync(const QList<Key>& keys, Make make) {
    QList<Key> order;
    QSet<Key> wanted;
    for (const Key& key : keys)
      if (!wanted.contains(key)) {
        wanted.insert(key);
        order.append(key);
      }
    if (order == keys_) return keys_;
    for (auto it = rows_.begin(); it != rows_.end();) {
      if (wanted.contains(it.key())) {
        ++it;
        continue;
      }
      release(it.value());
      it = rows_.erase(it);
    }
    for (int i = 0; i < order.size(); ++i) {
      Row*& row = rows_[order[i]];
      const bool made = !row;
      if (made) row = make(order[i]);
      if (box_->indexOf(row) != first_ + i) {
        box_->removeWidget(row);
        box_->insertWidget(first_ + i, row, 0, alignment_);
      }
      if (made) row->show();
    }
    keys_ = order;
    return keys_;
  }

  // Drops one row now, so the next sync makes it anew.
  void drop(const Key& key) {
    if (Row* row = rows_.take(key)) release(row);
    keys_.removeAll(key);
  }

  Row* row(const Key& key) const { return rows_.value(key); }
  const QList<Key>& keys() const { return keys_; }
  QList<Row*> rows() const {
    QList<Row*> out;
    for (const Key& key : keys_) out.append(rows_.value(key));
    return out;
  }

 private:
  void release(Row* row) {
    box_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }

  QBoxLayout* box_ = nullptr;
  int first_ = 0;
  Qt::Alignment alignment_;
  QHash<Key, Row*> rows_;
  QList<Key> keys_;
};

}  // namespace nork
