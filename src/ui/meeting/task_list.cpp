#include "ui/meeting/task_list.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QPainter>
#include <algorithm>

#include "model/model.h"
#include "ui/kit/fold_head.h"
#include "ui/meeting/item_card.h"

namespace nork {

QString groupName(const MeetItem& item) {
  const QString name = item.who.isEmpty() ? QStringLiteral("Без відповідального") : item.who;
  return name.normalized(QString::NormalizationForm_C);
}

QStringList groupOrder(const QList<MeetItem>& items) {
  QStringList names;
  for (const MeetItem& item : items) {
    const QString name = groupName(item);
    if (!names.contains(name)) names << name;
  }
  // By Unicode scalars: UTF-16 units would put a character beyond the basic
  // plane before U+E000…U+FFFF.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const auto ua = a.toUcs4();
    const auto ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
  });
  return names;
}

QString foldKey(const MeetingStem& stem, const QString& group) {
  return QStringLiteral("who") + stem + group;
}

bool TaskRow::operator==(const TaskRow& other) const {
  if (kind != other.kind || key != other.key || group != other.group) return false;
  if (kind == Kind::head) return count == other.count && open == other.open;
  return item == other.item && attached == other.attached;
}

QList<TaskRow> taskRows(const QList<MeetItem>& items, const MeetingStem& stem, const TextSet& flipped,
                        const QHash<QString, int>& attached) {
  QList<TaskRow> rows;
  QSet<QString> seen;
  for (const QString& group : groupOrder(items)) {
    TaskRow head;
    head.kind = TaskRow::Kind::head;
    head.key = foldKey(stem, group);
    head.group = group;
    head.open = !flipped.contains(head.key);
    const qsizetype at = rows.size();
    rows << head;
    for (const MeetItem& item : items) {
      if (groupName(item) != group) continue;
      ++rows[at].count;
      if (!head.open || seen.contains(item.id)) continue;
      seen.insert(item.id);
      TaskRow row;
      row.key = item.id;
      row.group = group;
      row.item = item;
      row.attached = attached.value(item.id);
      rows << row;
    }
  }
  return rows;
}

QVariant TaskListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows().size()) return {};
  const TaskRow& row = rows().at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return row.kind == TaskRow::Kind::head ? row.group : row.item.title;
    case KindRole:
      return int(row.kind);
    case KeyRole:
      return row.key;
    default:
      return {};
  }
}

TaskCardDelegate::TaskCardDelegate(Model& m, const TranscriptPath& txt, const TaskListModel& rows,
                                   QAbstractItemView& view)
    : QStyledItemDelegate(&view),
      m_(m),
      txt_(txt),
      rows_(rows),
      view_(view),
      card_(new ItemCard(m, txt, MeetItem(), 0, &view)),
      head_(new FoldHead(m, QString(), QString(), 0, true, 0, &view)) {
  for (QWidget* w : {static_cast<QWidget*>(card_), static_cast<QWidget*>(head_)}) {
    w->setBackgroundRole(QPalette::Window);
    w->hide();
  }
}

namespace {

// Layouts keep the heights they gave per width, and the hidden stamp's own
// changes do not reach its layout before it is asked again: what the stamp
// showed for the previous row would size this one.
void forgetHeights(QWidget* stamp) {
  for (QWidget* child : stamp->findChildren<QWidget*>()) child->updateGeometry();
  for (QLayout* layout : stamp->findChildren<QLayout*>()) layout->invalidate();
  if (stamp->layout()) stamp->layout()->invalidate();
}

}  // namespace

QRect TaskCardDelegate::content(const QRect& rect, int row) const {
  const int top = row == 0 ? side : 0;
  const int bottom = row == rows_.rowCount() - 1 ? side : gap;
  return rect.adjusted(side, top, -side, -bottom);
}

QWidget* TaskCardDelegate::stamp(const TaskRow& row, int width) const {
  QWidget* w;
  if (row.kind == TaskRow::Kind::head) {
    head_->set(row.group, row.count, row.open, 0);
    w = head_;
  } else {
    card_->set(row.item, row.attached);
    w = card_;
  }
  w->resize(width, contentHeight(row, width));
  if (w->layout()) w->layout()->activate();
  return w;
}

int TaskCardDelegate::contentHeight(const TaskRow& row, int width) const {
  const auto known = heights_.constFind(row.key);
  if (known != heights_.cend() && known->width == width && known->row == row) return known->height;
  int height;
  if (row.kind == TaskRow::Kind::head) {
    head_->set(row.group, row.count, row.open, 0);
    height = head_->sizeHint().height();
  } else {
    card_->set(row.item, row.attached);
    forgetHeights(card_);
    height = card_->layout()->totalHeightForWidth(width);
  }
  heights_.insert(row.key, {row, width, height});
  return height;
}

void TaskCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  // A live head or card stands over the row and draws itself.
  if (view_.isPersistentEditorOpen(index)) return;
  const QRect r = content(option.rect, index.row());
  QWidget* w = stamp(rows_.rows().at(index.row()), r.width());
  p->save();
  // Moved by the painter, not by render's offset: an offset is taken from the
  // origin of whatever is being grabbed, so an ancestor's grab lost the rows.
  // Drawn straight onto the list, the row keeps the text smoothing of the
  // live card that opens over it.
  p->translate(r.topLeft());
  w->render(p, QPoint(), QRegion(), QWidget::DrawChildren);
  p->restore();
}

QSize TaskCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const int row = index.row();
  const int width = std::max(1, view_.viewport()->width() - 2 * side);
  const int top = row == 0 ? side : 0;
  const int bottom = row == rows_.rowCount() - 1 ? side : gap;
  return {width + 2 * side, contentHeight(rows_.rows().at(row), width) + top + bottom};
}

QWidget* TaskCardDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
  const TaskRow& row = rows_.rows().at(index.row());
  QWidget* live;
  if (row.kind == TaskRow::Kind::head)
    live = new FoldHead(m_, row.key, row.group, row.count, row.open, 0, parent);
  else
    live = new ItemCard(m_, txt_, row.item, row.attached, parent);
  // The list's background role would pass down and turn the labels' text role
  // into the list's own.
  live->setBackgroundRole(QPalette::Window);
  return live;
}

void TaskCardDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const TaskRow& row = rows_.rows().at(index.row());
  if (row.kind == TaskRow::Kind::head)
    static_cast<FoldHead*>(editor)->set(row.group, row.count, row.open, 0);
  else
    static_cast<ItemCard*>(editor)->set(row.item, row.attached);
}

void TaskCardDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  editor->setGeometry(content(option.rect, index.row()));
}

}  // namespace nork
