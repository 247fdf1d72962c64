/*
 * Shows grouped tasks as one scrolling list under fixed column heads. setGroups() flattens the
 * groups into lines for the model, and the delegate measures and paints them with just two hidden
 * widgets, refilled for one line after another. Where a persistent editor is open, a real AllRow
 * or FoldHead stands in place of the picture. A line's key ties it to its cached height and its
 * live widget, so keys must not repeat within the list.
 */
#include "ui/board/board_table.h"
#include "ui/kit/stamp.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "model/model.h"
#include "ui/board/all_row.h"
#include "ui/kit/colors.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/live_rows.h"
#include "ui/kit/look.h"
#include "ui/kit/surfaces.h"

namespace nork {

namespace {

constexpr int scrollWidth = 8;  // the slim scroll bar, always shown

}  // namespace

namespace {

// The meeting is part of the key, so equal ids in two meetings stay apart. BoardTable::row()
// builds the same string itself, and the two must stay alike.
QString taskKey(const ItemAt& row) {
  return row.t + QLatin1Char('\n') + row.item.id;
}

// A column heading: 11 points, semibold, muted.
QLabel* heading(const QString& text, QWidget* parent) {
  return plainLabel(text, kitFont(11, QFont::DemiBold), muted, parent);
}

}  // namespace

// Each kind compares only the fields it uses: a head ignores its shared empty row, a task its
// unused title, count and open flag. contentHeight() relies on this to tell whether a cached
// height still fits.
bool BoardLine::operator==(const BoardLine& other) const {
  if (kind != other.kind || key != other.key) return false;
  if (kind == Kind::head) return title == other.title && count == other.count && open == other.open;
  return row.t == other.row.t && row.item == other.row.item;
}

QList<BoardLine> boardLines(const QList<BoardGroup>& groups, const TextSet& flipped) {
  // A MeetItem made afresh draws a new id; heads share one empty row instead.
  static const ItemAt noRow;
  // An upper bound for the reserve: two groups of 3 and 4 rows give 9 lines, fewer when a group is
  // folded.
  qsizetype total = groups.size();
  for (const BoardGroup& group : groups) total += group.rows.size();
  QList<BoardLine> lines;
  lines.reserve(total);
  QSet<QString> seen;
  seen.reserve(total);
  for (const BoardGroup& group : groups) {
    const QString headKey = QStringLiteral("task") + group.key;
    // The flipped set holds the folded groups, so a group it does not name is open. A folded one
    // still gets its head line, with the count of its rows.
    const bool open = !flipped.contains(headKey);
    lines.append({BoardLine::Kind::head, headKey, group.title, int(group.rows.size()), open, noRow});
    if (!open) continue;
    for (const ItemAt& row : group.rows) {
      QString key = taskKey(row);
      // A task copied twice into one file shows once.
      if (seen.contains(key)) continue;
      // The set spans all groups, because find() and the height cache go by key alone. The insert
      // comes before the append, which moves the key away.
      seen.insert(key);
      lines.append({BoardLine::Kind::task, std::move(key), QString(), 0, true, row});
    }
  }
  return lines;
}

QVariant BoardLineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows().size()) return {};
  const BoardLine& line = rows().at(index.row());
  if (role == Qt::DisplayRole) return line.kind == BoardLine::Kind::head ? line.title : line.row.item.title;
  return {};
}

// ---- delegate

BoardLineDelegate::BoardLineDelegate(Model& m, const BoardLineModel& lines, QAbstractItemView& view)
    : QStyledItemDelegate(&view),
      m_(m),
      lines_(lines),
      view_(view),
      row_(new AllRow(m, QString(), MeetItem(), &view)),
      head_(new FoldHead(m, QString(), QString(), 0, true, 0, &view)) {
  // As children of the view the two widgets take on its font and palette. They stay hidden and
  // serve only for measuring and for taking pictures.
  for (QWidget* w : {static_cast<QWidget*>(row_), static_cast<QWidget*>(head_)}) {
    w->setBackgroundRole(QPalette::Window);
    w->hide();
  }
}

// Measuring, painting and placing an editor all go through here, so a line sits in the same spot
// in each. A head starts 14 - 8 = 6 pixels in and headTop down; a task fills the whole rectangle.
QRect BoardLineDelegate::content(const QRect& rect, const BoardLine& line) const {
  if (line.kind == BoardLine::Kind::head) return rect.adjusted(AllRow::padX - 8, headTop, 0, 0);
  return rect;
}

// The returned widget is shared, so its picture must be taken before the next line is stamped.
QWidget* BoardLineDelegate::stamp(const BoardLine& line, int width) const {
  QWidget* w;
  if (line.kind == BoardLine::Kind::head) {
    head_->set(line.title, line.count, line.open, 0);
    w = head_;
  } else {
    row_->set(line.row.t, line.row.item);
    w = row_;
  }
  w->resize(width, contentHeight(line, width));
  // A hidden widget's layout does not run by itself, so it is activated here to put the children
  // in place for the new size.
  if (w->layout()) w->layout()->activate();
  return w;
}

// A cached height counts only for the same width and an equal line, so a resized list or an edited
// task is measured again and replaces its entry. Measuring a head refills head_, which does no
// harm in stamp(), as it is the same line.
int BoardLineDelegate::contentHeight(const BoardLine& line, int width) const {
  const auto known = heights_.constFind(line.key);
  if (known != heights_.cend() && known->width == width && known->line == line) return known->height;
  int height;
  if (line.kind == BoardLine::Kind::head) {
    head_->set(line.title, line.count, line.open, 0);
    height = head_->sizeHint().height();
  } else {
    height = row_->heightFor(line.row.item, width);
  }
  heights_.insert(line.key, {line, width, height});
  return height;
}

void BoardLineDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // The live widget already covers this line, and a picture beneath it would draw the line twice.
  if (view_.isPersistentEditorOpen(index)) return;
  const BoardLine& line = lines_.rows().at(index.row());
  const QRect r = content(option.rect, line);
  QWidget* w = stamp(line, r.width());
  p->drawPixmap(r.topLeft(), stampPixmap(w, view_.devicePixelRatioF()));
}

QSize BoardLineDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const BoardLine& line = lines_.rows().at(index.row());
  // The viewport may have no width before the first layout, hence the minimum of 1.
  const int width = std::max(1, view_.viewport()->width());
  const QRect r = content(QRect(0, 0, width, 0), line);
  const int extra = line.kind == BoardLine::Kind::head ? headTop : 0;
  // A head is measured at its narrowed width, 594 in a viewport of 600, and gets back the headTop
  // that content() takes off above it.
  return {width, contentHeight(line, r.width()) + extra};
}

QWidget* BoardLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                         const QModelIndex& index) const {
  const BoardLine& line = lines_.rows().at(index.row());
  QWidget* live;
  // The live head is given the line's key, which the head used for pictures lacks.
  if (line.kind == BoardLine::Kind::head)
    live = new FoldHead(m_, line.key, line.title, line.count, line.open, 0, parent);
  else
    live = new AllRow(m_, line.row.t, line.row.item, parent);
  live->setBackgroundRole(QPalette::Window);
  return live;
}

// Refills an open editor in place. The cast follows the line's present kind, so an editor must
// stay on a line of the kind it was made for.
void BoardLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const BoardLine& line = lines_.rows().at(index.row());
  if (line.kind == BoardLine::Kind::head)
    static_cast<FoldHead*>(editor)->set(line.title, line.count, line.open, 0);
  else
    static_cast<AllRow*>(editor)->set(line.row.t, line.row.item);
}

void BoardLineDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const {
  editor->setGeometry(content(option.rect, lines_.rows().at(index.row())));
}

// ---- table

BoardTable::BoardTable(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  setObjectName(QStringLiteral("table"));
  auto* heads = new QWidget(this);
  heads->setObjectName(QStringLiteral("heads"));
  auto* headRow = new QHBoxLayout(heads);
  // The list's scroll bar is always on and takes 8 pixels from the rows, so the right margin is 14
  // + 8 = 22 to keep the heads above their columns.
  headRow->setContentsMargins(AllRow::padX, AllRow::padY, AllRow::padX + scrollWidth, AllRow::padY);
  headRow->setSpacing(AllRow::spacing);
  headRow->addWidget(heading(QStringLiteral("Задача"), heads), 1);
  const QList<QPair<QString, int>> columns{{QStringLiteral("Відповідальний"), AllRow::whoWidth},
                                           {QStringLiteral("Термін"), AllRow::dueWidth},
                                           {QStringLiteral("Статус"), AllRow::stateWidth},
                                           {QStringLiteral("Зустріч"), AllRow::meetingWidth}};
  for (const auto& [text, width] : columns) {
    QLabel* h = heading(text, heads);
    h->setFixedWidth(width);
    headRow->addWidget(h);
  }

  body_ = new QStackedWidget(this);
  list_ = new QListView(body_);
  list_->setObjectName(QStringLiteral("list"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  layOutOnResize(list_);
  // Heads and tasks differ in height, so the view has to ask sizeHint() for each line.
  list_->setUniformItemSizes(false);
  // A long table is laid out a batch at a time, so the first rows show at once.
  list_->setLayoutMode(QListView::Batched);
  list_->setBatchSize(100);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFocusPolicy(Qt::NoFocus);
  // The viewport and the base colour are both cleared so the card drawn in paintEvent() shows
  // through behind the rows.
  list_->viewport()->setAutoFillBackground(false);
  QPalette clear = list_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  list_->setPalette(clear);
  slimScrollBar(list_);
  lines_ = new BoardLineModel(list_);
  list_->setModel(lines_);
  // The view does not take ownership of a delegate set on it; this one is freed with the list
  // because its constructor makes the view its parent.
  list_->setItemDelegate(new BoardLineDelegate(m_, *lines_, *list_));
  live_ =
      new LiveRows(list_, [this](const QModelIndex& index) { return lines_->rows().at(index.row()).key; });
  body_->addWidget(list_);

  empty_ = new QWidget(body_);
  empty_->setObjectName(QStringLiteral("empty"));
  auto* none = plainLabel(QStringLiteral("Задач немає"), kitFont(13), muted, empty_);
  auto* emptyBox = new QVBoxLayout(empty_);
  emptyBox->setContentsMargins(30, 30, 30, 30);
  emptyBox->addWidget(none, 0, Qt::AlignLeft | Qt::AlignTop);
  emptyBox->addStretch(1);
  body_->addWidget(empty_);

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  box->addWidget(heads);
  box->addWidget(hairline(Qt::Horizontal, this, 0.08));
  box->addWidget(body_, 1);
}

// The model gets its rows first, so live_ settles on the new lines. The empty page depends on the
// groups, not on open rows: with every group folded the heads still show.
void BoardTable::setGroups(const QList<BoardGroup>& groups) {
  lines_->updateRows(boardLines(groups, m_.flipped()));
  body_->setCurrentWidget(groups.isEmpty() ? empty_ : static_cast<QWidget*>(list_));
  live_->settle();
  list_->viewport()->update();
}

bool BoardTable::showsList() const {
  return body_->currentWidget() == list_;
}

// Null when the task has no line, which is also the case while its group is folded.
AllRow* BoardTable::row(const QString& t, const QString& id) {
  const QString key = t + QLatin1Char('\n') + id;
  const int line = lines_->find(key);
  if (line < 0) return nullptr;
  return static_cast<AllRow*>(live_->keep(line));
}

FoldHead* BoardTable::head(const QString& groupKey) {
  const QString key = QStringLiteral("task") + groupKey;
  const int line = lines_->find(key);
  // The lookup goes by key alone, so the kind is checked before the cast to FoldHead.
  if (line < 0 || lines_->rows().at(line).kind != BoardLine::Kind::head) return nullptr;
  return static_cast<FoldHead*>(live_->keep(line));
}

void BoardTable::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintCard(p, QRectF(rect()));
}

}  // namespace nork
