/*
 * Shows the library's folders as rows that filter the meeting list and take dropped meetings.
 * Control runs in a circle through the model: a row's click, drop or menu entry changes only the
 * model, and Folders, which observes the library, the items and the open folder, then refreshes
 * every row from it. Rows therefore hold just a copy of the title, count and mark they were last
 * given. The fold state is the exception: it lives in the settings, so setFolded refreshes by
 * itself.
 */
#include "ui/window/folder_list.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>

#include "core/constants.h"
#include "core/settings.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/window/block_head.h"
#include "ui/window/meeting_drag.h"

namespace nork {

namespace {

constexpr double padX = 10;
constexpr double padY = 6;
constexpr double gap = 8;

QFont titleFont(bool on) {
  return kitFont(13, on ? QFont::DemiBold : QFont::Normal);
}
QFont countFont() {
  return kitFont(12);
}

// Repaints the row as the pointer comes and goes; the row paints the fill
// itself, since a selected row takes none.
class RowHover : public HoverLevel {
 public:
  using HoverLevel::HoverLevel;

 protected:
  void changed() override { widget_->update(); }
};

}  // namespace

QHash<QString, int> folderCounts(const Library& lib, const QStringList& items) {
  QHash<QString, int> counts;
  for (const QString& t : items) {
    const auto at = lib.items.constFind(fileNameOf(t));
    if (at == lib.items.cend()) continue;
    // The set drops repeated ids: a meeting listing a, a, b adds one to a and one to b.
    const QSet<QString> ids(at->folders.cbegin(), at->folders.cend());
    for (const QString& id : ids) ++counts[id];
  }
  return counts;
}

int fileDropped(Model& m, const QList<TranscriptName>& names, const std::optional<QString>& folderId) {
  // The names are checked against a set gathered before the first put, so filing one meeting
  // cannot affect whether the next one is accepted.
  QSet<TranscriptName> listed;
  for (const QString& t : m.items()) listed.insert(fileNameOf(t));
  int filed = 0;
  for (const TranscriptName& name : names) {
    if (!listed.contains(name)) continue;
    m.put(name, folderId);
    ++filed;
  }
  return filed;
}

// ---- FolderRow

FolderRow::FolderRow(Model& m, const std::optional<QString>& id, QWidget* parent)
    : QAbstractButton(parent), m_(m), id_(id), hover_(new RowHover(this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setAcceptDrops(true);
  // The row does not mark itself as selected; the mark comes back through Folders::refresh once
  // openFolder has changed. The row without an id sets no folder, which lifts the filter.
  connect(this, &QAbstractButton::clicked, this, [this] { m_.openFolder.set(id_); });
}

void FolderRow::set(const QString& title, int count, bool on) {
  // Folders::refresh calls this for every row on each change, so a row that stays the same leaves
  // here without layout or repaint.
  if (title == text() && count == count_ && on == on_) return;
  const bool resized = title != text() || count != count_ || on != on_;
  setText(title);
  count_ = count;
  on_ = on;
  // The mark matters to the size as well as the text, because a selected title is drawn in
  // semibold and grows wider.
  if (resized) updateGeometry();
  update();
}

QSize FolderRow::sizeHint() const {
  const QFontMetricsF title(titleFont(on_));
  const QFontMetricsF count(countFont());
  const double w =
      2 * padX + title.horizontalAdvance(text()) + gap + count.horizontalAdvance(QString::number(count_));
  return QSize(int(std::ceil(w)), int(std::ceil(std::max(title.height(), count.height()) + 2 * padY)));
}

QSize FolderRow::minimumSizeHint() const {
  // A width of 2 * 10 + 40 = 60 lets the sidebar stay narrow whatever the folder is called;
  // paintEvent cuts the title to fit.
  return QSize(int(2 * padX + 40), sizeHint().height());
}

void FolderRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = continuousRect(QRectF(rect()), corner);
  if (on_)
    p.fillPath(shape, faded(navy, 0.09));
  else if (hover_->level() > 0)
    p.fillPath(shape, faded(navy, 0.05 * hover_->level()));

  const QColor color = on_ ? navy : ink2;
  const QRectF inner = QRectF(rect()).adjusted(padX, padY, -padX, -padY);
  const QString count = QString::number(count_);
  const QFontMetricsF countMetrics(countFont());
  const double countWidth = countMetrics.horizontalAdvance(count);
  p.setFont(countFont());
  p.setPen(faded(color, 0.6));
  p.drawText(QRectF(inner.right() - countWidth - 1, inner.top(), countWidth + 1, inner.height()),
             Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, count);

  const QFontMetricsF titleMetrics(titleFont(on_));
  // The count is served first and the title gets the rest: with an inner width of 180 and a count
  // 20 wide, the title has 180 - 20 - 8 = 152. The floor of 0 covers a row too narrow for both.
  const double room = std::max(0.0, inner.width() - countWidth - gap);
  p.setFont(titleFont(on_));
  p.setPen(color);
  p.drawText(QRectF(inner.left(), inner.top(), room, inner.height()),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             titleMetrics.elidedText(text(), Qt::ElideRight, room));
}

void FolderRow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag left unaccepted here is offered to the parent widgets instead, which is how dragged
  // files get past the row.
  if (mayCarryMeetings(event->mimeData())) event->acceptProposedAction();
}

void FolderRow::dragMoveEvent(QDragMoveEvent* event) {
  if (mayCarryMeetings(event->mimeData())) event->acceptProposedAction();
}

void FolderRow::dropEvent(QDropEvent* event) {
  const QList<TranscriptName> names = droppedMeetings(event->mimeData());
  event->acceptProposedAction();
  // Plain text from elsewhere may get this far; fileDropped drops the names that are not in the
  // list, so such a drop files nothing.
  fileDropped(m_, names, id_);
}

void FolderRow::fillMenu(QMenu& menu) const {
  if (!id_) return;
  Folder folder;
  // The folder is looked up when the menu is built, so the entries act on its current record and
  // not on the title the row shows.
  for (const Folder& f : m_.lib().folders)
    if (f.id == *id_) folder = f;
  // The folder may have left the library while its row still stands; the menu then stays empty.
  if (folder.id != *id_) return;
  // The actions capture the model and a copy of the folder, not the row, since deleting the folder
  // may take the row away while its action is still running.
  Model& m = m_;
  menu.addAction(QStringLiteral("Перейменувати"), &menu, [&m, folder] { m.renameFolder(folder); });
  menu.addAction(QStringLiteral("Видалити папку"), &menu, [&m, folder] { m.deleteFolder(folder); });
}

void FolderRow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu;
  fillMenu(menu);
  if (menu.isEmpty()) return;
  menu.exec(event->globalPos());
}

// ---- Folders

Folders::Folders(Model& m, QWidget* parent)
    : QWidget(parent),
      m_(m),
      head_(new BlockHead(QStringLiteral("Папки"), QStringLiteral("Нова папка"), this)),
      list_(new QVBoxLayout),
      all_(new FolderRow(m, std::nullopt, this)),
      rows_(list_, 1) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(2);
  column->addWidget(head_);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(2);
  column->addLayout(list_);
  // This row stands outside rows_, so refresh sets its text and visibility separately.
  list_->addWidget(all_);

  connect(head_->fold(), &QAbstractButton::clicked, this, [this] { setFolded(!folded()); });
  connect(head_->plus(), &QAbstractButton::clicked, this, [this] { m_.newFolder(); });
  // The fold state is not among the observed fields; setFolded has to call refresh itself.
  observe(&m_, {ModelField::lib, ModelField::items, ModelField::openFolder}, this, [this] { refresh(); });
  refresh();
}

bool Folders::folded() const {
  return settings::foldFolders.value();
}

void Folders::setFolded(bool folded) {
  settings::foldFolders.set(folded);
  refresh();
}

QList<FolderRow*> Folders::rows() const {
  return rows_.rows();
}

void Folders::refresh() {
  const Library& lib = m_.lib();
  const std::optional<QString> open = m_.openFolder();
  const bool folded = this->folded();

  QString note;
  // While the rows are hidden, the note is the only sign in this block that a folder filter is on.
  // With the folder "Work" open it reads "· Work".
  if (folded && open)
    for (const Folder& f : lib.folders)
      if (f.id == *open) note = QStringLiteral("· ") + f.name;
  head_->fold()->set(folded, note);

  // Counted over all items, not the filtered list, so opening one folder leaves the numbers of the
  // others unchanged.
  const QHash<QString, int> counts = folderCounts(lib, m_.items());
  all_->set(QStringLiteral("Усі записи"), int(m_.items().size()), !open);

  QStringList ids;
  for (const Folder& f : lib.folders) ids.append(f.id);
  // A row may be the one whose menu deleted its folder: the kit lets its event finish.
  rows_.sync(ids, [this](const QString& id) { return new FolderRow(m_, id, this); });
  // This has to follow sync, which gives every folder its row. With no folder open, the empty
  // optional equals no id and no folder row is marked.
  for (const Folder& f : lib.folders) rows_.row(f.id)->set(f.name, counts.value(f.id), open == f.id);
  all_->setVisible(!folded);
  // Rows that sync has just created need this too, or a folder added while the block is folded
  // would show up.
  for (FolderRow* row : rows_.rows()) row->setVisible(!folded);
}

}  // namespace nork
