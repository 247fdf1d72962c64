/*
 * Lists pending imports and meetings, grouped by section and day, as one flat run of rows that the
 * view paints itself. listRows builds the run from the model, MeetingListModel::setRows merges it
 * into the rows already shown, and the delegate measures and paints each row from the result.
 * Clicks go back to the model, whose new state reaches the view at the next refresh. The view does
 * not scroll: it grows to the height of its contents and leaves scrolling to the area around it.
 * Counts of badly formed meetings are asked for while drawing, not while building rows.
 */
#include "ui/window/meeting_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHideEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QWheelEvent>

#include "core/constants.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "library/day_groups.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/window/layout_rules.h"
#include "ui/window/meeting_drag.h"
#include "ui/window/meeting_rows.h"
#include "ui/window/place_menu.h"

namespace nork {

namespace {

ListRow listRow(ListRow::Kind kind, const QString& key, const QString& text, const QString& detail,
                const QStringList& meetings = {}, bool open = false, bool on = false) {
  ListRow row;
  row.kind = kind;
  row.key = key;
  row.text = text;
  row.detail = detail;
  row.meetings = meetings;
  row.open = open;
  row.on = on;
  return row;
}

// A pending row stores only the import's id; this path is what the model's selection holds for it.
// listRows, activate and fillRowMenu all build it here, so the row that was clicked is also the
// one marked.
QString pendingTranscript(const QString& stem) {
  return globals().folder + QLatin1Char('/') + stem + QStringLiteral(".txt");
}

// The meeting's tags most used first, as tagsByUse orders them, with the uses
// counted once for the whole list.
class TagOrder {
 public:
  explicit TagOrder(const Library& lib) : lib_(lib) {}
  QList<Tag> of(const Placement& place) {
    if (place.tags.isEmpty()) return {};
    // The uses are counted at the first meeting that has tags and then kept, so a TagOrder serves
    // one pass over an unchanged library.
    if (!uses_) {
      uses_.emplace();
      for (const Placement& p : lib_.items)
        for (const QString& id : p.tags) ++(*uses_)[id];
    }
    QList<Tag> out;
    // Walking the library's tags rather than the meeting's ids drops ids that no longer name a
    // tag.
    for (const Tag& tag : lib_.tags)
      if (place.tags.contains(tag.id)) out << tag;
    // Equal counts keep the library's order: a, b, c used 2, 5, 2 times come out as b, a, c.
    std::stable_sort(out.begin(), out.end(),
                     [this](const Tag& a, const Tag& b) { return uses_->value(a.id) > uses_->value(b.id); });
    return out;
  }

 private:
  const Library& lib_;
  std::optional<QHash<QString, int>> uses_;
};

// The facts of a meeting row that cost no file reads.
ListRow meetingRow(Model& m, TagOrder& tags, const QString& t, bool on) {
  ListRow row = listRow(ListRow::meeting, t, m.name(t), rowParts(t).when, {}, false, on);
  const QString file = fileNameOf(t);
  if (const auto link = m.synced().constFind(file); link != m.synced().constEnd()) {
    row.hubKind = link->kind.value_or(QString());
    row.inHub = !globals().isKalyn;
  }
  if (m.titles().contains(file)) row.fileLine = rowParts(t).name;
  row.tags = tags.of(m.placement(t));
  return row;
}

}  // namespace

QList<ListRow> listRows(Model& m) {
  QList<ListRow> rows;
  // While the task board is shown no row is marked, even though the model keeps its selection.
  const std::optional<QString> selected = m.showAll() ? std::nullopt : m.selected();
  // Pending rows have to come first: MeetingList::spin stops at the first row of another kind.
  for (const Importing& p : m.pending()) {
    const QString t = pendingTranscript(p.id);
    ListRow row =
        listRow(ListRow::pending, QStringLiteral("p|") + p.id, m.name(t), p.id, {}, false, selected == t);
    row.state = pendingState(m, p);
    row.moving = pendingMoves(m.working(), p);
    rows.append(row);
  }

  const QStringList shown = m.visible();
  QStringList unsynced;
  QStringList synced;
  for (const QString& t : shown) (m.synced().contains(fileNameOf(t)) ? synced : unsynced).append(t);

  const SectionTitles titles = sectionTitles(globals().isKalyn);
  const QDate today = m.today();
  TagOrder tags(m.lib());
  const auto section = [&](const QString& title, const QStringList& list) {
    // The prefixes p|, s| and d| keep the keys of different row kinds apart, while a meeting's key
    // is its bare path. setRows matches rows by these keys, and activate cuts the prefix off
    // again. A section with no meetings still gets its head, with a 0.
    rows.append(listRow(ListRow::section, QStringLiteral("s|") + title, title, QString::number(list.size())));
    // No issue counter is passed, so the groups' own bad count stays 0; the model's BadRole works
    // the number out when the day head is drawn.
    for (const DayGroup& g : dayGroups(title, list, m.flipped(), today, {})) {
      rows.append(listRow(ListRow::day, QStringLiteral("d|") + g.key, g.label,
                          QString::number(g.meetings.size()), g.meetings, g.open));
      // A closed day adds its head alone, but that head still carries the meetings, from which its
      // count is made.
      if (!g.open) continue;
      for (const QString& t : g.meetings) rows.append(meetingRow(m, tags, t, selected == t));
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
  // With old keys A B C D and new keys A X C D, head is 1 and tail is 2, so B is removed and X
  // inserted while the other three rows stay in place.
  const qsizetype common = std::min(rows_.size(), rows.size());
  while (head < common && rows_[head].key == rows[head].key) ++head;
  qsizetype tail = 0;
  // The limit common - head keeps the two runs from overlapping. Going from A A to A, head takes
  // the one common row and tail has to stay 0.
  while (tail < common - head && rows_[rows_.size() - 1 - tail].key == rows[rows.size() - 1 - tail].key)
    ++tail;

  const auto touch = [this](qsizetype from, qsizetype to, const QList<ListRow>& next, qsizetype shift) {
    // Runs of changed rows get one dataChanged each.
    qsizetype i = from;
    while (i < to) {
      // The keys match here, but the contents may not: a new title, mark or fold state shows up in
      // this comparison.
      if (rows_[i] == next[i + shift]) {
        ++i;
        continue;
      }
      const qsizetype start = i;
      while (i < to && !(rows_[i] == next[i + shift])) {
        // The new values are written before the signal goes out, because views read the rows while
        // handling it.
        rows_[i] = next[i + shift];
        ++i;
      }
      Q_EMIT dataChanged(index(int(start)), index(int(i - 1)));
    }
  };
  touch(0, head, rows, 0);

  const qsizetype oldMiddle = rows_.size() - head - tail;
  const qsizetype newMiddle = rows.size() - head - tail;
  // Removing and inserting are announced separately, and an empty middle is skipped, since the
  // begin calls take a first and a last row and cannot describe an empty range.
  if (oldMiddle > 0) {
    beginRemoveRows({}, int(head), int(head + oldMiddle - 1));
    rows_.remove(head, oldMiddle);
    endRemoveRows();
  }
  if (newMiddle > 0) {
    beginInsertRows({}, int(head), int(head + newMiddle - 1));
    rows_.insert(head, newMiddle, ListRow());
    // The blank rows are filled before endInsertRows, so no view gets to read them.
    std::copy(rows.cbegin() + head, rows.cbegin() + head + newMiddle, rows_.begin() + head);
    endInsertRows();
  }
  // The tail can be compared only now: after the removal and insertion its rows have the same
  // positions in the old and the new list.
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
      // The count is worked out at every request and not stored, so repainting the viewport is
      // enough to bring it up to date.
      return r.kind == ListRow::day && badOf_ ? badOf_(r.meetings) : 0;
    case Qt::ToolTipRole: {
      // The red counter of a day head explains itself.
      const int bad = r.kind == ListRow::day && badOf_ ? badOf_(r.meetings) : 0;
      if (bad < 1) return {};
      return QStringLiteral("Неправильно оформлених зустрічей: ") + QString::number(bad);
    }
    case OpenRole:
      return r.open;
    case OnRole:
      return r.on;
    case IssuesRole:
      return issuesOf(r);
    default:
      return {};
  }
}

// Returns the current number and remembers it as the one drawn. The number affects the row's
// height, so a change since the last request has to reach the view as dataChanged, which makes it
// lay out again. The first request for a key has nothing to compare with and reports nothing.
int MeetingListModel::issuesOf(const ListRow& row) const {
  if (row.kind != ListRow::meeting || !issuesOf_) return 0;
  const int n = issuesOf_(row.key);
  const auto drawn = drawnIssues_.constFind(row.key);
  if (drawn != drawnIssues_.constEnd() && *drawn != n) {
    // Told after the paint that asked, never inside it.
    QMetaObject::invokeMethod(
        const_cast<MeetingListModel*>(this),
        [this, key = row.key] {
          // The row is searched by key because the list may have changed before the queued call
          // runs; if the row has gone, nothing is sent.
          for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].key == key)
              Q_EMIT const_cast<MeetingListModel*>(this)->dataChanged(index(i), index(i));
        },
        Qt::QueuedConnection);
  }
  // Stored before the queued call runs, so asking again for the same number does not queue a
  // second one.
  drawnIssues_.insert(row.key, n);
  return n;
}

Qt::ItemFlags MeetingListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const auto kind = rows_[index.row()].kind;
  Qt::ItemFlags f = Qt::ItemIsEnabled;
  // Heads are enabled but not draggable: a click still reaches them, while mousePressEvent does
  // not take them for the start of a drag.
  if (kind == ListRow::meeting || kind == ListRow::pending) f |= Qt::ItemIsDragEnabled | Qt::ItemIsSelectable;
  return f;
}

QStringList MeetingListModel::mimeTypes() const {
  return {QStringLiteral("text/plain"), QString::fromLatin1(meetingNamesMime)};
}

QMimeData* MeetingListModel::mimeData(const QModelIndexList& indexes) const {
  QList<TranscriptName> names;
  for (const QModelIndex& i : indexes) {
    if (!i.isValid() || i.row() >= rows_.size()) continue;
    const ListRow& r = rows_[i.row()];
    if (r.kind == ListRow::meeting) names << fileNameOf(r.key);
    // For a pending row, detail is the import's id, so this matches the file name in
    // pendingTranscript.
    if (r.kind == ListRow::pending) names << r.detail + QStringLiteral(".txt");
  }
  // Returning null tells dragRow that there is nothing to drag.
  if (names.isEmpty()) return nullptr;
  return meetingDragData(names);
}

namespace {
constexpr int headHeight = 24;
constexpr int rowGap = 1;
constexpr int sectionHeight = 28;
}  // namespace

QSize MeetingListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  switch (ListRow::Kind(index.data(MeetingListModel::KindRole).toInt())) {
    case ListRow::section:
      return {option.rect.width(), sectionHeight};
    case ListRow::day:
      return {option.rect.width(), headHeight};
    case ListRow::pending:
      return {option.rect.width(), PendingRow::height() + 2 * rowGap};
    case ListRow::meeting: {
      const auto* rows = qobject_cast<const MeetingListModel*>(index.model());
      if (!rows) return {option.rect.width(), PendingRow::height()};
      // Before the view has a width, a width derived from the sidebar's stands in, since the row's
      // height depends on how its lines wrap.
      const int width = option.rect.width() > 0 ? option.rect.width() : int(sideWidth) - 38;
      const int issues = index.data(MeetingListModel::IssuesRole).toInt();
      // The issue count and width passed here decide the height. The two extra rowGap are the
      // pixel above and the pixel below that paint takes off again.
      return {width, Row::geometry(rows->rows().at(index.row()), issues, width).size.height() + 2 * rowGap};
    }
  }
  return {};
}

void MeetingListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
  const auto kind = ListRow::Kind(index.data(MeetingListModel::KindRole).toInt());
  const QString text = index.data(Qt::DisplayRole).toString();
  const QString detail = index.data(MeetingListModel::DetailRole).toString();
  const QRect r = option.rect;
  const bool hover = option.state & QStyle::State_MouseOver;
  // The view uses one painter for all rows; save and restore keep this row's pen, brush and font
  // from leaking into the next.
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
      // The left edge of this rectangle moves right past each piece of text, so arrow, label and
      // count follow one another with 5 between them.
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
        // The badge is 10 wider than its number and ends at the inner right edge: a number 6 wide
        // gives a badge 16 wide. The radius of half its height rounds both ends fully.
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
      // The row painters need the whole ListRow, which only this model can give; under another
      // model such a row stays blank.
      const auto* rows = qobject_cast<const MeetingListModel*>(index.model());
      if (!rows) break;
      const ListRow& row = rows->rows().at(index.row());
      const QRect box = r.adjusted(0, rowGap, 0, -rowGap);
      if (kind == ListRow::meeting)
        Row::paint(*p, box, row, index.data(MeetingListModel::IssuesRole).toInt(), hover);
      else
        PendingRow::paint(*p, box, row, hover, turn_);
      break;
    }
  }
  p->restore();
}

MeetingList::MeetingList(Model& m, QWidget* parent)
    : QListView(parent),
      m_(m),
      model_(new MeetingListModel(this)),
      delegate_(new MeetingListDelegate(this)),
      spinner_(new QTimer(this)) {
  setModel(model_);
  setItemDelegate(delegate_);
  setFrameShape(QFrame::NoFrame);
  setUniformItemSizes(false);
  // A meeting row's height follows the width (title lines, wrapped facts and tags).
  setResizeMode(QListView::Adjust);
  setMouseTracking(true);
  // The marked row comes from the model's selection through ListRow::on, not from the view, so the
  // view's own selecting is switched off.
  setSelectionMode(QAbstractItemView::NoSelection);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAutoScroll(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The height starts at 0 and is set by updateGeometries once the rows are laid out.
  setFixedHeight(0);
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // Both counters look up m.issueCounter at each call, so it may be set after this view is built;
  // until then every meeting counts as having no issues.
  model_->setBadCounter([&m](const QStringList& meetings) {
    return int(std::count_if(meetings.cbegin(), meetings.cend(),
                             [&m](const QString& t) { return m.issueCounter && m.issueCounter(t) >= 1; }));
  });
  model_->setIssueCounter([&m](const QString& t) { return m.issueCounter ? m.issueCounter(t) : 0; });
  // A changed row may have a new height: a longer title, tags that came or went.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] { scheduleDelayedItemsLayout(); });
  connect(this, &QListView::clicked, this, &MeetingList::activate);
  spinner_->setObjectName(QStringLiteral("pendingSpinner"));
  spinner_->setInterval(80);
  connect(spinner_, &QTimer::timeout, this, &MeetingList::spin);
}

void MeetingList::refresh() {
  model_->setRows(listRows(m_));
  // The heads' counts are read as they are drawn; a refresh may change them
  // without changing any row.
  viewport()->update();
  keepSpinning();
}

void MeetingList::keepSpinning() {
  // A meeting waiting for a missing speech engine stays pending all day, with
  // its wheel standing: the timer runs only for rows something happens to.
  const bool pending = std::any_of(model_->rows().cbegin(), model_->rows().cend(),
                                   [](const ListRow& r) { return r.kind == ListRow::pending && r.moving; });
  // A hidden list needs no ticks; showEvent calls this again when it comes back.
  if (pending && isVisible()) {
    // Starting a running timer would begin its interval anew, so frequent refreshes could hold the
    // wheel still.
    if (!spinner_->isActive()) spinner_->start();
  } else {
    spinner_->stop();
  }
}

void MeetingList::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  keepSpinning();
}

void MeetingList::hideEvent(QHideEvent* event) {
  QListView::hideEvent(event);
  spinner_->stop();
}

// At 30 degrees every 80 ms a full turn takes 12 ticks, 960 ms.
void MeetingList::spin() {
  // Only the wheels of the pending rows, which lead the list, are drawn again:
  // the list is see-through, so each update repaints the sidebar under it too.
  turn_ = (turn_ + 30) % 360;
  delegate_->setTurn(turn_);
  for (int i = 0; i < model_->rowCount() && model_->rows().at(i).kind == ListRow::pending; ++i)
    if (model_->rows().at(i).moving)
      viewport()->update(PendingRow::wheelArea(visualRect(model_->index(i)).adjusted(0, rowGap, 0, -rowGap)));
}

void MeetingList::activate(const QModelIndex& index) {
  const ListRow& r = model_->rows().at(index.row());
  switch (r.kind) {
    case ListRow::day:
      // Cutting off "d|" leaves the section title and day, the same key that dayGroups looks for
      // in flipped.
      m_.toggleFold(r.key.mid(2));
      break;
    case ListRow::meeting:
      m_.syncing.set(false);
      // The task board and the calendar both rank above a meeting in mainAreaOf, so the choice
      // would stay hidden if their flags were left on.
      m_.showAll.set(false);
      m_.showCal.set(false);
      m_.selected.set(r.key);
      break;
    case ListRow::pending:
      m_.syncing.set(false);
      m_.showAll.set(false);
      m_.showCal.set(false);
      // The row's key carries the "p|" prefix, so the path is built from the id in detail.
      m_.selected.set(pendingTranscript(r.detail));
      break;
    case ListRow::section:
      break;
  }
}

// The shadow is painted before the base class draws the rows, so it lies beneath them.
void MeetingList::paintEvent(QPaintEvent* event) {
  for (int i = 0; i < model_->rowCount(); ++i) {
    const ListRow& r = model_->rows().at(i);
    if (!r.on || r.kind != ListRow::meeting) continue;
    const QRect shown = visualRect(model_->index(i));
    // The margins are wider than the shadow, which reaches 8 beyond the box and is shifted 6 down.
    // An update that touches only the shadow thus still repaints it, and one further away skips
    // it.
    if (!shown.isValid() || !shown.adjusted(-14, -14, 14, 20).intersects(event->rect())) break;
    // A soft shadow in navy at 22 %, 12 wide and 6 down, made of layers.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box = QRectF(shown.adjusted(0, rowGap, 0, -rowGap)).translated(0, 6);
    constexpr int layers = 6;
    for (int k = layers; k >= 1; --k) {
      // From the outermost layer inwards the spread is 8, 6, 4, 2, 0, -2. The layers overlap, so
      // the colour deepens towards the middle, and the innermost lies inside the box, where the
      // radius stays at 6.
      const double spread = 12.0 * k / layers - 4;
      p.setBrush(faded(navy, 0.22 / layers));
      p.drawRoundedRect(box.adjusted(-spread, -spread, spread, spread), 6 + std::max(0.0, spread),
                        6 + std::max(0.0, spread));
    }
    // At most one row is marked, so the search ends here. Leaving the loop also closes the painter
    // before the base class opens its own on the viewport.
    break;
  }
  QListView::paintEvent(event);
}

void MeetingList::updateGeometries() {
  QListView::updateGeometries();
  const int tall = model_->rowCount() > 0 ? contentsSize().height() : 0;
  // A new height makes the view resize and come back here; the comparison ends that round as soon
  // as the height fits.
  if (height() != tall) setFixedHeight(tall);
}

void MeetingList::wheelEvent(QWheelEvent* event) {
  // The list shows its full height and has nothing to scroll, so the wheel goes to the bar of the
  // nearest scroll area around it.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
      QCoreApplication::sendEvent(area->verticalScrollBar(), event);
      return;
    }
  event->ignore();
}

void MeetingList::mousePressEvent(QMouseEvent* event) {
  pressed_ = QPersistentModelIndex();
  if (event->button() == Qt::LeftButton) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A press on empty space gives an invalid index, for which flags returns none, so only meeting
    // and pending rows can start a drag.
    if (model_->flags(index) & Qt::ItemIsDragEnabled) {
      pressed_ = index;
      pressedAt_ = event->position().toPoint();
    }
  }
  QListView::mousePressEvent(event);
}

void MeetingList::mouseMoveEvent(QMouseEvent* event) {
  // The persistent index follows its row when a refresh moves it and turns invalid when the row is
  // removed, so a drag cannot pick up a different meeting.
  if (pressed_.isValid() && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    const QModelIndex index = pressed_;
    // Cleared before the drag starts, so that one press starts no more than one.
    pressed_ = QPersistentModelIndex();
    dragRow(index);
    return;
  }
  QListView::mouseMoveEvent(event);
}

void MeetingList::dragRow(const QModelIndex& index) {
  QMimeData* data = model_->mimeData({index});
  if (!data) return;
  auto* drag = new QDrag(this);
  // The drag takes ownership of the data here.
  drag->setMimeData(data);
  // The row itself, as it is drawn, goes with the pointer.
  const QRect shown = visualRect(index);
  const QPixmap picture = viewport()->grab(shown);
  if (!picture.isNull()) {
    drag->setPixmap(picture);
    // Keeps the grabbed point under the pointer: a press at (40, 100) on a row whose corner is (0,
    // 90) gives (40, 10).
    drag->setHotSpot(pressedAt_ - shown.topLeft());
  }
  drag->exec(Qt::CopyAction, Qt::CopyAction);
  // The button went up inside the drag: the press must not end as a click.
  setState(NoState);
}

void MeetingList::fillRowMenu(QMenu& menu, const QPoint& pos) {
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return;
  const ListRow& r = model_->rows().at(index.row());
  QString t;
  if (r.kind == ListRow::meeting) t = r.key;
  if (r.kind == ListRow::pending) t = pendingTranscript(r.detail);
  // Section and day heads leave the path empty and get no menu.
  if (t.isEmpty()) return;
  // The path is captured by value, because the rows may be replaced while the menu is open.
  menu.addAction(QStringLiteral("Змінити назву"), this, [this, t] { m_.rename(t); });
  fillPlaceMenu(menu, m_, t);
}

void MeetingList::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  fillRowMenu(menu, event->pos());
  if (!menu.isEmpty()) menu.exec(event->globalPos());
}

}  // namespace nork
