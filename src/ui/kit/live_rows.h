#pragma once

// The live rows of a list that draws its rows with a delegate: a row's
// persistent editor (its live widget) opens only over the row under the
// pointer or a row in use, so a long list costs one widget per row in use.
// A live widget stays while the pointer is on its row, while it is in use
// (focus inside, an open menu or popover), while the owner keeps its row, or
// while the owner's hook holds its key; anything else closes on `settle`.

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class QAbstractItemView;
class QListView;
class QModelIndex;
class QWidget;

namespace nork {

// Lays the rows of `list` out again a moment after any change of its size.
// QListView by itself does so only when its height changes; rows whose height
// follows the width (wrapped titles) then keep the places of the old width,
// and a live row keeps the old layout over its row.
void layOutOnResize(QListView* list);

class LiveRows : public QObject {
 public:
  // The key that names a row of the view's model across changes.
  using KeyOf = std::function<QString(const QModelIndex& index)>;
  // Keys the owner wants live besides those hovered and kept.
  using Held = std::function<bool(const QString& key)>;

  // `view` has its model already; the rows follow the pointer over its viewport.
  LiveRows(QAbstractItemView* view, KeyOf keyOf, Held held = {});

  // Opens the live widget of the row, or finds the one open.
  QWidget* open(int row);
  // The same, and keeps it open until its row leaves the model.
  QWidget* keep(int row);
  // Closes every live widget not wanted any more.
  void settle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The pointer is over this row now (none: over no row).
  void hover(const QModelIndex& index);
  void forget(int first, int last);
  void forgetGone();

  QAbstractItemView* view_;
  KeyOf keyOf_;
  Held held_;
  QString hovered_;     // the key of the row under the pointer
  QSet<QString> kept_;  // rows opened by `keep`
};

}  // namespace nork
