#include "ui/kit/live_rows.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QListView>

#include "ui/kit/stamp.h"

namespace nork {

void layOutOnResize(QListView* list) {
  list->setResizeMode(QListView::Adjust);
  // A list that wraps its items' text lays them out after every resize. The
  // delegates here draw their rows themselves, so the flag changes no text.
  list->setWordWrap(true);
}

LiveRows::LiveRows(QAbstractItemView* view, KeyOf keyOf, Held held)
    : QObject(view), view_(view), keyOf_(std::move(keyOf)), held_(std::move(held)) {
  view_->setMouseTracking(true);
  connect(view_, &QAbstractItemView::entered, this, [this](const QModelIndex& index) { hover(index); });
  // The list tells only rows it enters; leaving it is the viewport's to tell.
  view_->viewport()->installEventFilter(this);
  QAbstractItemModel* model = view_->model();
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex& parent, int first, int last) {
            if (!parent.isValid()) forget(first, last);
          });
  connect(model, &QAbstractItemModel::modelReset, this, [this] { forgetGone(); });
  // The view tells it goes before its children do, and a child going from
  // under the pointer still sends the viewport a Leave: no view to settle then.
  connect(view_, &QObject::destroyed, this, [this] { view_ = nullptr; });
}

QWidget* LiveRows::open(int row) {
  const QModelIndex index = view_->model()->index(row, 0);
  if (!view_->isPersistentEditorOpen(index)) view_->openPersistentEditor(index);
  return view_->indexWidget(index);
}

QWidget* LiveRows::keep(int row) {
  kept_.insert(keyOf_(view_->model()->index(row, 0)));
  return open(row);
}

void LiveRows::hover(const QModelIndex& index) {
  if (!view_) return;
  const QString key = index.isValid() ? keyOf_(index) : QString();
  if (key == hovered_) return;
  hovered_ = key;
  if (index.isValid()) open(index.row());
  settle();
}

void LiveRows::settle() {
  const QAbstractItemModel* model = view_->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    QWidget* live = view_->indexWidget(index);
    if (!live) continue;
    const QString key = keyOf_(index);
    if (key == hovered_ || kept_.contains(key) || (held_ && held_(key))) continue;
    // The view deletes a closed editor later, so a live widget whose own
    // button led here outlives its click.
    if (!liveRowInUse(live)) view_->closePersistentEditor(index);
  }
}

// Kept rows whose row left the model go with it.
void LiveRows::forget(int first, int last) {
  if (kept_.isEmpty()) return;
  const QAbstractItemModel* model = view_->model();
  for (int row = first; row <= last; ++row) kept_.remove(keyOf_(model->index(row, 0)));
}

void LiveRows::forgetGone() {
  if (kept_.isEmpty()) return;
  QSet<QString> present;
  const QAbstractItemModel* model = view_->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QString key = keyOf_(model->index(row, 0));
    if (kept_.contains(key)) present.insert(key);
  }
  kept_ = present;
}

bool LiveRows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Leave && view_ && watched == view_->viewport()) hover({});
  return QObject::eventFilter(watched, event);
}

}  // namespace nork
