#include "ui/window/meeting_list.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "library/day_groups.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/window/layout_rules.h"

namespace nork {

QList<ListRow> listRows(Model& m) {
  QList<ListRow> rows;
  for (const Importing& p : m.pending())
    rows.append({ListRow::pending, QStringLiteral("p|") + p.id, p.name.isEmpty() ? p.id : p.name, p.id});

  const QStringList shown = m.visible();
  QStringList unsynced;
  QStringList synced;
  for (const QString& t : shown) (m.synced().contains(fileNameOf(t)) ? synced : unsynced).append(t);

  const SectionTitles titles = sectionTitles(globals().isKalyn);
  const QDate today = m.today();
  const std::optional<QString> selected = m.selected();
  const auto section = [&](const QString& title, const QStringList& list) {
    rows.append({ListRow::section, QStringLiteral("s|") + title, title, QString::number(list.size())});
    for (const DayGroup& g : dayGroups(title, list, m.flipped(), today, {})) {
      rows.append({ListRow::day, QStringLiteral("d|") + g.key, g.label, QString::number(g.meetings.size()),
                   g.meetings, g.open});
      if (!g.open) continue;
      for (const QString& t : g.meetings)
        rows.append({ListRow::meeting, t, m.name(t), rowParts(t).when, {}, false, selected == t});
    }
  };
  section(titles.unsynced, unsynced);
  section(titles.synced, synced);
  return rows;
}

MeetingListModel::MeetingListModel(QObject* parent) : QAbstractListModel(parent) {}

void MeetingListModel::setRows(const QList<ListRow>& rows) {
  // The rows that kept their key at the start and at the end stay; only the
  // middle is replaced. A fold, a new meeting or a removed one is one such run.
  qsizetype head = 0;
  const qsizetype common = std::min(rows_.size(), rows.size());
  while (head < common && rows_[head].key == rows[head].key) ++head;
  qsizetype tail = 0;
  while (tail < common - head && rows_[rows_.size() - 1 - tail].key == rows[rows.size() - 1 - tail].key)
    ++tail;

  const auto touch = [this](qsizetype from, qsizetype to, const QList<ListRow>& next, qsizetype shift) {
    // Runs of changed rows get one dataChanged each.
    qsizetype i = from;
    while (i < to) {
      if (rows_[i] == next[i + shift]) {
        ++i;
        continue;
      }
      const qsizetype start = i;
      while (i < to && !(rows_[i] == next[i + shift])) {
        rows_[i] = next[i + shift];
        ++i;
      }
      Q_EMIT dataChanged(index(int(start)), index(int(i - 1)));
    }
  };
  touch(0, head, rows, 0);

  const qsizetype oldMiddle = rows_.size() - head - tail;
  const qsizetype newMiddle = rows.size() - head - tail;
  if (oldMiddle > 0) {
    beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
    rows_.remove(head, oldMiddle);
    endRemoveRows();
  }
  if (newMiddle > 0) {
    beginInsertRows({}, int(head), int(head + newMiddle - 1));
    rows_.insert(head, newMiddle, ListRow());
    std::copy(rows.cbegin() + head, rows.cbegin() + head + newMiddle, rows_.begin() + head);
    endInsertRows();
  }
  touch(head + newMiddle, rows_.size(), rows, 0);
}

int MeetingListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MeetingListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.size()) return {};
  const ListRow& r = rows_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return r.text;
    case KindRole:
      return int(r.kind);
    case KeyRole:
      return r.key;
    case DetailRole:
      return r.detail;
    case BadRole:
      return r.kind == ListRow::day && badOf_ ? badOf_(r.meetings) : 0;
    case OpenRole:
      return r.open;
    case OnRole:
      return r.on;
    default:
      return {};
  }
}

Qt::ItemFlags MeetingListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const auto kind = rows_[index.row()].kind;
  Qt::ItemFlags f = Qt::ItemIsEnabled;
  if (kind == ListRow::meeting || kind == ListRow::pending) f |= Qt::ItemIsDragEnabled | Qt::ItemIsSelectable;
  return f;
}

QStringList MeetingListModel::mimeTypes() const {
  return {QStringLiteral("text/plain")};
}

QMimeData* MeetingListModel::mimeData(const QModelIndexList& indexes) const {
  QStringList names;
  for (const QModelIndex& i : indexes) {
    const ListRow& r = rows_[i.row()];
    if (r.kind == ListRow::meeting) names << fileNameOf(r.key);
    if (r.kind == ListRow::pending) names << r.detail + QStringLiteral(".txt");
  }
  if (names.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setText(names.join(QLatin1Char('\n')));
  return data;
}

namespace {
constexpr int headHeight = 24;
constexpr int rowHeight = 40;
constexpr int sectionHeight = 28;
}  // namespace

QSize MeetingListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  switch (ListRow::Kind(index.data(MeetingListModel::KindRole).toInt())) {
    case ListRow::section:
      return {option.rect.width(), sectionHeight};
    case ListRow::day:
      return {option.rect.width(), headHeight};
    default:
      return {option.rect.width(), rowHeight};
  }
}

void MeetingListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto kind = ListRow::Kind(index.data(MeetingListModel::KindRole).toInt());
  const QString text = index.data(Qt::DisplayRole).toString();
  const QString detail = index.data(MeetingListModel::DetailRole).toString();
  const QRect r = option.rect;
  const bool hover = option.state & QStyle::State_MouseOver;
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  switch (kind) {
    case ListRow::section: {
      // Title · count, 12 semibold muted, 6 in from the sides, 10 above.
      p->setFont(kitFont(12, QFont::DemiBold));
      p->setPen(muted);
      p->drawText(r.adjusted(6, 10, -6, -2), Qt::AlignLeft | Qt::AlignVCenter,
                  text + QStringLiteral(" · ") + detail);
      break;
    }
    case ListRow::day: {
      if (hover) {
        p->setPen(Qt::NoPen);
        p->setBrush(faded(navy, 0.05));
        p->drawRoundedRect(r, 6, 6);
      }
      const bool open = index.data(MeetingListModel::OpenRole).toBool();
      const int bad = index.data(MeetingListModel::BadRole).toInt();
      QRect at = r.adjusted(8, 0, -8, 0);
      p->setFont(kitFont(10));
      p->setPen(muted);
      const QString arrow = open ? QStringLiteral("▾") : QStringLiteral("▸");
      p->drawText(at, Qt::AlignLeft | Qt::AlignVCenter, arrow);
      at.adjust(QFontMetrics(p->font()).horizontalAdvance(arrow) + 5, 0, 0, 0);
      p->setFont(kitFont(12, QFont::DemiBold));
      p->setPen(ink2);
      p->drawText(at, Qt::AlignLeft | Qt::AlignVCenter, text);
      at.adjust(QFontMetrics(p->font()).horizontalAdvance(text) + 5, 0, 0, 0);
      p->setFont(kitFont(11));
      p->setPen(muted);
      p->drawText(at, Qt::AlignLeft | Qt::AlignVCenter, detail);
      if (bad >= 1) {
        p->setFont(kitFont(10, QFont::Bold));
        const QString n = QString::number(bad);
        const QFontMetrics fm(p->font());
        const QRect badge(at.right() - fm.horizontalAdvance(n) - 10, r.center().y() - fm.height() / 2 - 1,
                          fm.horizontalAdvance(n) + 10, fm.height() + 2);
        p->setPen(Qt::NoPen);
        p->setBrush(alarm);
        p->drawRoundedRect(badge, badge.height() / 2.0, badge.height() / 2.0);
        p->setPen(Qt::white);
        p->drawText(badge, Qt::AlignCenter, n);
      }
      break;
    }
    case ListRow::meeting:
    case ListRow::pending: {
      const bool on = index.data(MeetingListModel::OnRole).toBool();
      if (on || hover) {
        p->setPen(Qt::NoPen);
        p->setBrush(on ? faded(navy, 0.09) : faded(navy, 0.05));
        p->drawRoundedRect(r.adjusted(0, 1, 0, -1), 6, 6);
      }
      const QRect inner = r.adjusted(10, 4, -10, -4);
      p->setFont(kitFont(13, on ? QFont::DemiBold : QFont::Normal));
      p->setPen(on ? navy : ink);
      const QFontMetrics fm(p->font());
      p->drawText(inner.adjusted(0, 0, 0, -inner.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
                  fm.elidedText(text, Qt::ElideRight, inner.width()));
      p->setFont(kitFont(11));
      p->setPen(muted);
      p->drawText(inner.adjusted(0, inner.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                  kind == ListRow::pending ? QStringLiteral("Обробка…") : detail);
      break;
    }
  }
  p->restore();
}

MeetingList::MeetingList(Model& m, QWidget* parent)
    : QListView(parent), m_(m), model_(new MeetingListModel(this)) {
  setModel(model_);
  setItemDelegate(new MeetingListDelegate(this));
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(false);
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  model_->setBadCounter([&m](const QStringList& meetings) {
    return int(std::count_if(meetings.cbegin(), meetings.cend(),
                             [&m](const QString& t) { return m.issueCounter && m.issueCounter(t) >= 1; }));
  });
  connect(this, &QListView::clicked, this, &MeetingList::activate);
}

void MeetingList::refresh() {
  model_->setRows(listRows(m_));
  // The heads' counts are read as they are drawn; a refresh may change them
  // without changing any row.
  viewport()->update();
}

void MeetingList::activate(const QModelIndex& index) {
  const ListRow& r = model_->rows().at(index.row());
  switch (r.kind) {
    case ListRow::day:
      m_.toggleFold(r.key.mid(2));
      break;
    case ListRow::meeting:
      m_.syncing.set(false);
      m_.showAll.set(false);
      m_.showCal.set(false);
      m_.selected.set(r.key);
      break;
    case ListRow::pending:
      m_.syncing.set(false);
      m_.showAll.set(false);
      m_.showCal.set(false);
      m_.selected.set(globals().folder + QLatin1Char('/') + r.detail + QStringLiteral(".txt"));
      break;
    case ListRow::section:
      break;
  }
}

void MeetingList::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid() || !rowMenu_) return;
  const ListRow& r = model_->rows().at(index.row());
  if (r.kind != ListRow::meeting) return;
  QMenu menu(this);
  rowMenu_(menu, r.key);
  if (!menu.isEmpty()) menu.exec(event->globalPos());
}

}  // namespace nork
