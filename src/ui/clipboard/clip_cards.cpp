/*
 * Shows the clipboard entries that Clip reports as visible in a strip of cards scrolling sideways,
 * and turns mouse actions on them into selection, drags, use and a menu. ClipCards observes Clip:
 * changed entries or filters rebuild the rows, a changed selection scrolls to its card, and a
 * running recognition drives the spinner timer. A click only writes clip_.sel; the scrolling
 * follows from the observer. Cards sit inside wider rows, so painting, hit testing and scrolling
 * must all take the offset from leadOf.
 */
#include "ui/clipboard/clip_cards.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "clipboard/clip.h"
#include "ui/clipboard/clip_card_paint.h"
#include "ui/clipboard/clip_entry_menu.h"

namespace nork {

namespace {

constexpr int gap = 10;
constexpr int sidePad = 16;
constexpr int topPad = 2;
// From one card's left edge to the next: 220 + 10 = 230.
constexpr int step = int(cardWidth) + gap;

// Where a card starts inside its row's rectangle: the strip's side padding
// belongs to the first and last rows, the gap is split between neighbours.
int leadOf(int row) {
  return row == 0 ? sidePad : gap / 2;
}
int trailOf(int row, int count) {
  return row == count - 1 ? sidePad : gap / 2;
}

// Draws from references instead of copies: selection, running job and spinner step are read at
// each paint, so changing them needs only a viewport update. `spin_` is the counter that
// ClipCards::tick advances.
class ClipCardDelegate : public QStyledItemDelegate {
 public:
  ClipCardDelegate(Clip& clip, ClipCardModel& model, const int& spin, QObject* parent)
      : QStyledItemDelegate(parent), clip_(clip), model_(model), spin_(spin) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    if (row < 0 || row >= model_.rowCount()) return;
    const ClipItem& item = model_.rows()[row].item;
    ClipCardState state;
    state.index = row;
    state.selected = clip_.sel() == row;
    // ocrBusy holds the id of the entry being recognised, or nothing, so it is tested before it is
    // read.
    state.busy = clip_.ocrBusy() && *clip_.ocrBusy() == item.id;
    state.spin = spin_;
    paintClipCard(*p, option.rect.topLeft() + QPoint(leadOf(row), topPad), item, state, clip_);
  }

  // With several cards the first and last rows are 16 + 220 + 5 = 241 wide and the others 230; a
  // single card takes 252. paint must use the same lead, or cards drift from their rows.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    const int row = index.row();
    return {leadOf(row) + int(cardWidth) + trailOf(row, model_.rowCount()), clipStripHeight};
  }

 private:
  Clip& clip_;
  ClipCardModel& model_;
  const int& spin_;
};

}  // namespace

// Serves only plain text, the first 200 units of it; the delegate takes the entry straight from
// rows().
QVariant ClipCardModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ClipItem& item = rows()[index.row()].item;
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return item.text.left(200);
  return {};
}

// ---- the list view

ClipCardList::ClipCardList(Clip& clip, ClipCardModel& model, QWidget* parent)
    : QListView(parent), clip_(clip), model_(model) {
  setFlow(QListView::LeftToRight);
  setWrapping(false);
  setMovement(QListView::Static);
  // The gaps are part of the row widths, so the view adds none.
  setSpacing(0);
  // The selection lives in clip_.sel and is drawn by the delegate; the view keeps none of its own.
  setSelectionMode(QAbstractItemView::NoSelection);
  // Makes the scroll bar count in pixels, which follow() and wheelEvent rely on in their sums.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  // The panel's keys drive the selection; the strip never takes the keyboard.
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(false);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
  setModel(&model);
}

// Positions are in viewport coordinates. The padding and the gaps between cards belong to a row
// but give -1; the footer counts as part of the card.
int ClipCardList::cardAt(const QPoint& pos) const {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid() || index.row() >= model_.rowCount()) return -1;
  const QRect card(visualRect(index).topLeft() + QPoint(leadOf(index.row()), topPad),
                   QSize(int(cardWidth), int(cardHeight)));
  return card.contains(pos) ? index.row() : -1;
}

// The pointer leads into the model's rows and holds only until they are next updated, so a caller
// copies the entry before doing anything that may refresh the strip.
const ClipItem* ClipCardList::itemAt(const QPoint& pos) const {
  const int row = cardAt(pos);
  return row < 0 ? nullptr : &model_.rows()[row].item;
}

void ClipCardList::mousePressEvent(QMouseEvent* event) {
  pressed_.clear();
  if (event->button() != Qt::LeftButton) return;
  const int row = cardAt(event->position().toPoint());
  if (row < 0) return;
  // The key and not the row: the list may be rebuilt before the drag begins, and mouseMoveEvent
  // looks the row up again.
  pressed_ = model_.rows()[row].key;
  pressAt_ = event->position().toPoint();
  clip_.sel.set(row);
}

void ClipCardList::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton) || pressed_.isEmpty()) return;
  if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
  const int row = model_.find(pressed_);
  // Cleared at once, so one press starts at most one drag.
  pressed_.clear();
  if (row < 0) return;
  // A copy, because exec() below runs its own event loop, in which the rows may be replaced.
  const ClipItem item = model_.rows()[row].item;
  const QRect card = visualRect(model_.index(row)).translated(leadOf(row), topPad);
  QPointer<ClipCardList> self(this);
  auto* drag = new QDrag(this);
  drag->setMimeData(Clip::drag(item));
  // Only the body's height is grabbed, so the footer does not travel with the pointer.
  const QPixmap image = viewport()->grab(QRect(card.topLeft(), QSize(int(cardWidth), int(cardBodyHeight))));
  drag->setPixmap(image);
  drag->setHotSpot(pressAt_ - card.topLeft());
  holding_ = true;
  drag->exec(Qt::CopyAction);
  // The list may be deleted while the drag runs; then its members must not be touched.
  if (self) holding_ = false;
}

void ClipCardList::mouseReleaseEvent(QMouseEvent*) {
  pressed_.clear();
}

void ClipCardList::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (const ClipItem* item = itemAt(event->position().toPoint())) {
    // Copied first, so that the entry stays whole even if using it changes the rows it came from.
    const ClipItem chosen = *item;
    clip_.use(chosen, true);
  }
}

// A right press leaves the selection alone, so the menu acts on the card under the pointer, which
// need not be the selected one.
void ClipCardList::contextMenuEvent(QContextMenuEvent* event) {
  const ClipItem* item = itemAt(event->pos());
  if (!item) return;
  QPointer<ClipCardList> self(this);
  QMenu* menu = clipEntryMenu(clip_, *item, this);
  holding_ = true;
  menu->exec(event->globalPos());
  if (!self) return;
  holding_ = false;
  menu->deleteLater();
}

void ClipCardList::wheelEvent(QWheelEvent* event) {
  // The strip scrolls sideways, whichever way the wheel turns.
  const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
  const int along = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
  QScrollBar* bar = horizontalScrollBar();
  // One notch of 120 gives 120 × 230 / 120 / 2 = 115, half a card; pixel deltas from a touchpad
  // move the strip one to one. The bar itself holds the value within its range.
  bar->setValue(bar->value() - (event->pixelDelta().isNull() ? along * step / 120 / 2 : along));
  event->accept();
}

// ---- the strip

ClipCards::ClipCards(Clip& clip, QWidget* parent)
    : QWidget(parent),
      clip_(clip),
      model_(new ClipCardModel(this)),
      list_(new ClipCardList(clip, *model_, this)),
      scroll_(new QPropertyAnimation(list_->horizontalScrollBar(), "value", this)),
      spinner_(new QTimer(this)),
      sel_(clip.sel()) {
  // The initialisers above build on one another: list_ reads model_ and scroll_ reads list_, so
  // the class must declare them in that order.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(list_);
  list_->setItemDelegate(new ClipCardDelegate(clip, *model_, spin_, list_));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(clipStripHeight);

  scroll_->setDuration(140);
  scroll_->setEasingCurve(QEasingCurve::OutCubic);
  // Twelve steps of 80 ms make a full turn in just under a second.
  spinner_->setInterval(80);
  connect(spinner_, &QTimer::timeout, this, [this] { tick(); });

  observe(&clip, {ClipField::db, ClipField::query, ClipField::filter, ClipField::kinds, ClipField::app}, this,
          [this] { refresh(); });
  observe(&clip, {ClipField::sel}, this, [this] { follow(); });
  // New pictures and icons leave the rows as they are, since paint asks Clip for them; a repaint
  // is enough.
  observe(&clip, {ClipField::pictures, ClipField::icons}, this, [this] { list_->viewport()->update(); });
  observe(&clip, {ClipField::ocrBusy}, this, [this] {
    if (clip_.ocrBusy())
      spinner_->start();
    else
      spinner_->stop();
    list_->viewport()->update();
  });
  refresh();
}

QSize ClipCards::sizeHint() const {
  // Room for four cards: 32 + 4 × 230 = 952.
  return {sidePad * 2 + 4 * step, clipStripHeight};
}

// In viewport coordinates, and empty for an index outside the list.
QRect ClipCards::cardRect(int index) const {
  if (index < 0 || index >= model_->rowCount()) return {};
  const QRect row = list_->visualRect(model_->index(index));
  return {row.topLeft() + QPoint(leadOf(index), topPad), QSize(int(cardWidth), int(cardHeight))};
}

void ClipCards::refresh() {
  QList<ClipCardRow> rows;
  // The entry's id is the row's key, by which a pressed card and the entry under recognition are
  // found again.
  for (const ClipItem& item : clip_.visible()) rows.append({item.id, item});
  model_->updateRows(rows);
  // The neighbours of a row that came or went change their padding.
  list_->doItemsLayout();
  list_->viewport()->update();
}

void ClipCards::follow() {
  const int sel = clip_.sel();
  // Only a change of the selection scrolls, not a new list under the same one.
  if (sel == sel_) {
    list_->viewport()->update();
    return;
  }
  sel_ = sel;
  list_->viewport()->update();
  if (sel < 0 || sel >= model_->rowCount()) return;
  // Brings the rows' places up to date before visualRect is asked for them.
  list_->doItemsLayout();
  QScrollBar* bar = list_->horizontalScrollBar();
  // visualRect counts from the viewport's left edge, so the bar's value is added next: at 460, a
  // centre of 800 in a viewport 1000 wide gives 460 + 800 - 500 = 760, held between 0 and the
  // maximum.
  const int centre = list_->visualRect(model_->index(sel)).left() + leadOf(sel) + int(cardWidth) / 2;
  const int target = std::clamp(bar->value() + centre - list_->viewport()->width() / 2, 0, bar->maximum());
  scroll_->stop();
  if (!isVisible()) {
    bar->setValue(target);
    return;
  }
  // Starts from where the bar is now, even in the middle of an earlier scroll, so quick moves of
  // the selection run on without a jump.
  scroll_->setStartValue(bar->value());
  scroll_->setEndValue(target);
  scroll_->start();
}

void ClipCards::tick() {
  // Wraps at 12, the number of spokes in paintCardSpinner.
  spin_ = (spin_ + 1) % 12;
  if (!clip_.ocrBusy()) return;
  const int row = model_->find(*clip_.ocrBusy());
  // Repaints only the busy card; its row is negative when the entry is not among those shown.
  if (row >= 0) list_->viewport()->update(cardRect(row));
}

}  // namespace nork
