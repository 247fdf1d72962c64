#pragma once

// A flat list model whose rows each have a unique key. A new list of rows is
// told to the views as the least it takes: rows whose key went are removed,
// rows that changed place are moved, new rows are inserted, and rows whose
// content changed get dataChanged. A row keeps its persistent index (and an
// editor open over it) while its key stays, wherever it moves.

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <algorithm>

namespace nork {

template <typename Row>
class KeyedListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // Replaces the rows; a repeated key is the caller's fault and keeps its first row.
  void setRows(const QList<Row>& next) {
    QList<Row> rows;
    QSet<QString> keys;
    for (const Row& row : next)
      if (!keys.contains(row.key)) {
        keys.insert(row.key);
        rows.append(row);
      }
    for (qsizetype i = rows_.size() - 1; i >= 0; --i) {
      if (keys.contains(rows_[i].key)) continue;
      qsizetype first = i;
      while (first > 0 && !keys.contains(rows_[first - 1].key)) --first;
      beginRemoveRows({}, int(first), int(i));
      rows_.remove(first, i - first + 1);
      endRemoveRows();
      i = first;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
      if (i < rows_.size() && rows_[i].key == rows[i].key) {
        if (!(rows_[i] == rows[i])) {
          rows_[i] = rows[i];
          Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
        continue;
      }
      qsizetype from = i + 1;
      while (from < rows_.size() && rows_[from].key != rows[i].key) ++from;
      if (from < rows_.size()) {
        beginMoveRows({}, int(from), int(from), {}, int(i));
        rows_.move(from, i);
        endMoveRows();
        if (!(rows_[i] == rows[i])) {
          rows_[i] = rows[i];
          Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
      } else {
        beginInsertRows({}, int(i), int(i));
        rows_.insert(i, rows[i]);
        endInsertRows();
      }
    }
  }

  // Replaces the rows at once, telling the views to start over: for a list
  // that changed wholesale, where row-by-row news would cost more than a
  // fresh layout (open editors over the rows close).
  void resetRows(const QList<Row>& next) {
    QSet<QString> keys;
    keys.reserve(next.size());
    bool repeated = false;
    for (const Row& row : next) {
      const qsizetype before = keys.size();
      keys.insert(row.key);
      repeated = repeated || keys.size() == before;
    }
    beginResetModel();
    if (!repeated) {
      rows_ = next;  // shared, not copied row by row
    } else {
      rows_.clear();
      keys.clear();
      for (const Row& row : next)
        if (!keys.contains(row.key)) {
          keys.insert(row.key);
          rows_.append(row);
        }
    }
    endResetModel();
  }

  // setRows, or resetRows when a long list changed order or membership.
  void updateRows(const QList<Row>& next, qsizetype longList = 300) {
    bool sameKeys = next.size() == rows_.size();
    for (qsizetype i = 0; sameKeys && i < next.size(); ++i) sameKeys = next[i].key == rows_[i].key;
    if (sameKeys) {
      // The same rows in the same places: only changed content is told.
      for (qsizetype i = 0; i < next.size(); ++i)
        if (!(rows_[i] == next[i])) {
          rows_[i] = next[i];
          Q_EMIT dataChanged(index(int(i)), index(int(i)));
        }
      return;
    }
    if (std::max(next.size(), rows_.size()) < longList)
      setRows(next);
    else
      resetRows(next);
  }

  const QList<Row>& rows() const { return rows_; }
  // The row of a key, -1 when none has it.
  int find(const QString& key) const {
    for (qsizetype i = 0; i < rows_.size(); ++i)
      if (rows_[i].key == key) return int(i);
    return -1;
  }
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(rows_.size());
  }

 private:
  QList<Row> rows_;
};

}  // namespace nork
