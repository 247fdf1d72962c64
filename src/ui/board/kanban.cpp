/*
 * Shows the tasks of one state as a column of cards and moves a task between states by drag and
 * drop. setRows() fills the model, and the delegate paints each line as a picture of one hidden
 * KanbanCard that it refills each time. Since no card in the list is a live widget, the column
 * filters the viewport's mouse events and works out itself whether a press becomes a click or a
 * drag. A drag carries just the meeting and id; the receiving column looks the task up in the
 * board's rows and asks the model to set its own state.
 */
#include "ui/board/kanban.h"
#include "ui/kit/stamp.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/constants.h"
#include "core/globals.h"
#include "core/kinds.h"
#include "model/model.h"
#include "tasks/parse_due.h"
#include "tasks/task_states.h"
#include "ui/kit/colors.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/in_hub.h"
#include "ui/kit/live_rows.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"
#include "ui/meeting/task_merge.h"

namespace nork {

namespace {

// The meeting is part of the key, so equal ids in two meetings stay two lines: id "7" in "a" and
// in "b" gives "a\n7" and "b\n7".
QString lineKey(const ItemAt& row) {
  return row.t + QLatin1Char('\n') + row.item.id;
}

void setColor(QLabel* label, const QColor& color) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
}

// The state's dot in the column's head.
class Dot : public QWidget {
 public:
  Dot(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) { setFixedSize(9, 9); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(QRectF(rect()));
  }

 private:
  QColor color_;
};

}  // namespace

QMimeData* taskMime(const ItemAt& row) {
  auto* mime = new QMimeData;
  const QJsonObject task{{QStringLiteral("t"), row.t}, {QStringLiteral("id"), row.item.id}};
  mime->setData(QString::fromLatin1(taskMimeType), QJsonDocument(task).toJson(QJsonDocument::Compact));
  mime->setText(row.item.id);
  return mime;
}

// Fills in only t and item.id; the rest of the row keeps its defaults, so take() must find the
// real row before using it. An empty t passes, and dropTarget() then matches by id alone.
std::optional<ItemAt> taskFromMime(const QMimeData* mime) {
  if (!mime || !mime->hasFormat(QString::fromLatin1(taskMimeType))) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(mime->data(QString::fromLatin1(taskMimeType)));
  if (!doc.isObject()) return std::nullopt;
  const QJsonValue t = doc.object().value(QLatin1String("t"));
  const QJsonValue id = doc.object().value(QLatin1String("id"));
  if (!t.isString() || !id.isString()) return std::nullopt;
  ItemAt row;
  row.t = t.toString();
  row.item.id = id.toString();
  return row;
}

std::optional<ItemAt> dropTarget(const QList<ItemAt>& rows, const QString& t, const QString& id) {
  for (const ItemAt& row : rows)
    if (row.item.id == id && (t.isEmpty() || row.t == t)) return row;
  return std::nullopt;
}

// ---- card

KanbanCard::KanbanCard(Model& m, const ItemAt& row, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("kanbanCard"));
  title_ = plainLabel(QString(), kitFont(13, QFont::DemiBold), ink, this);
  title_->setWordWrap(true);
  title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  pick_ = new PickBox(m_, row.item.id, this);
  // A long name gives way to the due date beside it and ends in "…".
  who_ = new ElidedLabel(kitFont(11, QFont::DemiBold), navy, this);
  due_ = plainLabel(QString(), kitFont(11), muted, this);
  meeting_ = new ElidedLabel(kitFont(11), muted, this);
  inHub_ = new InHub(this);

  auto* second = new QHBoxLayout;
  second->setSpacing(6);
  second->addWidget(pick_);
  second->addWidget(who_);
  second->addWidget(due_);
  second->addStretch(1);
  auto* third = new QHBoxLayout;
  third->setSpacing(6);
  third->addWidget(meeting_, 1);
  third->addWidget(inHub_);
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(pad, pad, pad, pad);
  box->setSpacing(4);
  box->addWidget(title_);
  box->addLayout(second);
  box->addLayout(third);
  set(row);
}

void KanbanCard::set(const ItemAt& row) {
  row_ = row;
  const MeetItem& item = row.item;
  title_->setText(item.title);
  pick_->setId(item.id);
  who_->setText(item.who);
  who_->setVisible(!item.who.isEmpty());
  due_->setText(dueShown(item.due));
  due_->setVisible(!item.due.isEmpty());
  setColor(due_, overdue(item.due) && item.state() != state::done ? alarm : muted);
  const QString meeting = row.t == globals().looseTasks ? QStringLiteral("Без зустрічі") : m_.name(row.t);
  meeting_->setText(meeting);
  inHub_->setVisible(item.hubRow.has_value());
  // Drops the cached sizes at once: cardHeight() measures right after set(), before a posted
  // layout request would be handled.
  if (layout()) layout()->invalidate();
}

void KanbanCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), faded(page, 0.7));
}

// ---- list

QVariant KanbanModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows().size()) return {};
  if (role == Qt::DisplayRole) return rows().at(index.row()).row.item.title;
  return {};
}

// One card serves painting, measuring and clicks, so it holds whichever line was stamped last; set
// it before reading from it. The view is its parent and deletes it.
KanbanDelegate::KanbanDelegate(Model& m, const KanbanModel& lines, QAbstractItemView& view)
    : QStyledItemDelegate(&view), lines_(lines), view_(view), card_(new KanbanCard(m, ItemAt{}, &view)) {
  card_->hide();
}

KanbanCard* KanbanDelegate::stamp(const KanbanLine& line, int width) const {
  card_->set(line.row);
  card_->resize(width, cardHeight(line, width));
  // The card is never shown, so its layout has to be run by hand; press() needs the children's
  // positions and paint() their sizes. The resize comes first, as the layout fills the size it
  // finds.
  card_->layout()->activate();
  return card_;
}

int KanbanDelegate::cardHeight(const KanbanLine& line, int width) const {
  const auto known = heights_.constFind(line.key);
  // A remembered height holds while both the width and the line are unchanged; an edited item or a
  // resized column measures again and overwrites the entry. The line's meeting is compared through
  // its key.
  if (known != heights_.cend() && known->width == width && known->line == line) return known->height;
  card_->set(line.row);
  const int height = card_->layout()->totalHeightForWidth(width);
  heights_.insert(line.key, {line, width, height});
  return height;
}

void KanbanDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The bottom gap is part of the line's rectangle but not of the card: a card 80 high gets a line
  // of 88 from sizeHint(), and the 8 are taken off again here.
  const QRect r = option.rect.adjusted(0, 0, 0, -gap);
  KanbanCard* card = stamp(lines_.rows().at(index.row()), r.width());
  p->drawPixmap(r.topLeft(), stampPixmap(card, view_.devicePixelRatioF(),
                                         QWidget::DrawWindowBackground | QWidget::DrawChildren));
}

QSize KanbanDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const int width = std::max(1, view_.viewport()->width());
  return {width, cardHeight(lines_.rows().at(index.row()), width) + gap};
}

// ---- column

KanbanColumn::KanbanColumn(Model& m, const QString& state, std::function<QList<ItemAt>()> all,
                           QWidget* parent)
    : QWidget(parent), m_(m), state_(state), all_(std::move(all)) {
  setObjectName(QStringLiteral("column-") + state);
  setAcceptDrops(true);
  auto* title = plainLabel(stateTitle(state), kitFont(13, QFont::DemiBold), ink, this);
  count_ = plainLabel(QStringLiteral("0"), kitFont(12, QFont::DemiBold), muted, this);
  count_->setObjectName(QStringLiteral("count"));
  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  head->addWidget(new Dot(stateColor(state), this));
  head->addWidget(title);
  head->addStretch(1);
  head->addWidget(count_);

  list_ = new KanbanCards(this);
  list_->setObjectName(QStringLiteral("cards"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Kept on so the viewport's width does not change with the number of cards, which would make the
  // remembered heights stale.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  layOutOnResize(list_);
  // Lays out 50 lines at a time, so 120 cards take three passes with the event loop running
  // between them.
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(50);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFocusPolicy(Qt::NoFocus);
  // Drops land on the column, wherever over it they are let go.
  list_->setAcceptDrops(false);
  list_->viewport()->setAcceptDrops(false);
  list_->viewport()->setAutoFillBackground(false);
  list_->viewport()->setCursor(Qt::PointingHandCursor);
  QPalette clear = list_->palette();
  // A clear base lets the white rounded shape from paintEvent() show behind the cards.
  clear.setColor(QPalette::Base, Qt::transparent);
  list_->setPalette(clear);
  slimScrollBar(list_);
  lines_ = new KanbanModel(list_);
  list_->setModel(lines_);
  delegate_ = new KanbanDelegate(m_, *lines_, *list_);
  list_->setItemDelegate(delegate_);
  list_->viewport()->installEventFilter(this);
  // The pick boxes are painted, not live, so a changed pick shows only after a repaint.
  observe(&m_, {ModelField::picked}, this, [this] { list_->viewport()->update(); });

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(10, 10, 10, 10);
  box->setSpacing(8);
  box->addLayout(head);
  box->addWidget(list_, 1);
}

void KanbanColumn::setRows(const QList<ItemAt>& rows) {
  QList<KanbanLine> lines;
  lines.reserve(rows.size());
  for (const ItemAt& row : rows) lines.append({lineKey(row), row});
  lines_->updateRows(lines);
  count_->setText(QString::number(rows.size()));
  // The first batch only; the rest follows batch by batch.
  if (list_->isVisible()) list_->layOutNow();
}

bool KanbanColumn::acceptable(const QMimeData* mime, const QObject* source) {
  // Another program's drag has no source here; its text is never taken as a task.
  return source && taskFromMime(mime).has_value();
}

void KanbanColumn::take(const QMimeData* mime) {
  const std::optional<ItemAt> dragged = taskFromMime(mime);
  if (!dragged) return;
  // Looked up among the board's rows rather than this column's, as the task usually comes from
  // another column. The row found supplies the meeting, even when the drag named none.
  const std::optional<ItemAt> row = dropTarget(all_ ? all_() : QList<ItemAt>{}, dragged->t, dragged->item.id);
  if (!row) return;
  m_.setState(row->t, row->item.id, state_);
}

void KanbanColumn::dragEnterEvent(QDragEnterEvent* event) {
  if (acceptable(event->mimeData(), event->source())) event->acceptProposedAction();
}

void KanbanColumn::dragMoveEvent(QDragMoveEvent* event) {
  if (acceptable(event->mimeData(), event->source())) event->acceptProposedAction();
}

void KanbanColumn::dropEvent(QDropEvent* event) {
  if (!acceptable(event->mimeData(), event->source())) return;
  // The drop counts as taken whether or not the task is still there.
  event->acceptProposedAction();
  take(event->mimeData());
}

void KanbanColumn::press(int line, const QPoint& inCard) {
  if (line < 0 || line >= lines_->rowCount()) return;
  const KanbanLine& at = lines_->rows().at(line);
  // Stamping refills the shared card for this line, so the pick box has this line's id and sits
  // where it was painted.
  KanbanCard* card = delegate_->stamp(at, list_->viewport()->width());
  PickBox* pick = card->pickBox();
  // With the box at (9, 30) and 16 by 16 in size, a click at (12, 40) hits it and one at (40, 40)
  // opens the task's card.
  if (QRect(pick->mapTo(card, QPoint(0, 0)), pick->size()).contains(inCard)) {
    pick->click();
    return;
  }
  m_.card.set(CardRef{at.row.t, at.row.item.id});
}

void KanbanColumn::startDrag(int line) {
  const ItemAt row = lines_->rows().at(line).row;
  // This column becomes the event's source(), without which acceptable() would turn the drag down.
  auto* drag = new QDrag(this);
  drag->setMimeData(taskMime(row));
  const QRect rect = list_->visualRect(lines_->index(line)).adjusted(0, 0, 0, -KanbanDelegate::gap);
  QPixmap face = list_->viewport()->grab(rect);
  drag->setPixmap(face);
  // Keeps the picture under the pointer where it was gripped: a card at (0, 176) pressed at (30,
  // 190) gives (30, 14).
  drag->setHotSpot(pressAt_ - rect.topLeft());
  drag->exec(Qt::MoveAction);
}

// Runs a small state machine on pressLine_: a left press stores the line (-1 over empty space), a
// move far enough turns it into a drag, a release into a click. Events handled here return true
// and do not reach the list.
bool KanbanColumn::eventFilter(QObject* watched, QEvent* event) {
  if (watched != list_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) break;
      pressAt_ = e->position().toPoint();
      pressLine_ = list_->indexAt(pressAt_).row();
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (pressLine_ < 0 || !(e->buttons() & Qt::LeftButton)) break;
      // With a start distance of 10, moving from (20, 20) to (24, 25) is 9 and still a click; (26,
      // 25) is 11 and drags.
      if ((e->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
        return true;
      const int line = pressLine_;
      // Cleared before the drag, whose exec() runs its own event loop until the drop; a later
      // release then finds no pressed line and opens nothing.
      pressLine_ = -1;
      startDrag(line);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton || pressLine_ < 0) break;
      const int line = pressLine_;
      pressLine_ = -1;
      // Letting go over another line, or over none, cancels the click.
      if (list_->indexAt(e->position().toPoint()).row() != line) return true;
      const QRect rect = list_->visualRect(lines_->index(line));
      press(line, e->position().toPoint() - rect.topLeft());
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void KanbanColumn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), Qt::white);
}

}  // namespace nork
