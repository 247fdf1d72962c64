#pragma once

// The clipboard panel's strip of cards: the visible entries side by side in a
// list view whose delegate draws each card, following the selection `sel`
// with a centring scroll. A click selects, a double click pastes, a drag
// carries the entry and a right click opens the entry's menu.

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>

#include "clipboard/clip_records.h"
#include "ui/kit/keyed_list_model.h"

class QPropertyAnimation;
class QTimer;

namespace nork {

class Clip;

struct ClipCardRow {
  QString key;  // the entry's id
  ClipItem item;
  friend bool operator==(const ClipCardRow&, const ClipCardRow&) = default;
};

class ClipCardModel : public KeyedListModel<ClipCardRow> {
 public:
  using KeyedListModel::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
};

// The strip's list view: it keeps the mouse to itself, so the view's own
// selection and drag never run.
class ClipCardList : public QListView {
 public:
  ClipCardList(Clip& clip, ClipCardModel& model, QWidget* parent);
  // A context menu or a drag is open: the panel must not hide meanwhile.
  bool holding() const { return holding_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // The row whose card (not the gap beside it) is under `pos`; -1 for none.
  int cardAt(const QPoint& pos) const;
  const ClipItem* itemAt(const QPoint& pos) const;

  Clip& clip_;
  ClipCardModel& model_;
  QPoint pressAt_;
  QString pressed_;  // id of the card the left button went down on
  bool holding_ = false;
};

class ClipCards : public QWidget {
 public:
  ClipCards(Clip& clip, QWidget* parent);

  QSize sizeHint() const override;
  ClipCardList* list() const { return list_; }
  ClipCardModel* model() const { return model_; }
  // A context menu or a drag of a card is open.
  bool holding() const { return list_->holding(); }
  // The card's rectangle in the strip's viewport, for tests and the drag image.
  QRect cardRect(int index) const;
  // Brings the strip up to the controller's visible list now.
  void refresh();

 private:
  void follow();
  void tick();

  Clip& clip_;
  ClipCardModel* model_;
  ClipCardList* list_;
  QPropertyAnimation* scroll_;
  QTimer* spinner_;
  int spin_ = 0;
  int sel_;
};

// Height of the strip: cards with their padding above and below.
inline constexpr int clipStripHeight = 2 + 109 + 14;

}  // namespace nork
