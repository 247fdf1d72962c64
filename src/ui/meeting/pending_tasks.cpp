/*
 * Lets a person keep a list of tasks for a meeting, one row per task. Adding and removing both
 * take the whole item list from the Model, change it, save it back and raise the tick. The
 * observer of that tick calls refresh, which matches the rows to the task ids and fills them from
 * the items. The rows are not the source of anything, so a change made elsewhere shows here at the
 * next tick.
 */
#include "ui/meeting/pending_tasks.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <functional>

#include "core/constants.h"
#include "core/kinds.h"
#include "core/log.h"
#include "model/model.h"
#include "tasks/parse_due.h"
#include "ui/board/who_field.h"
#include "ui/kit/boxes.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/tip.h"

namespace nork {

// One task: its title, its assignee editor and due date, and the cross that
// takes it away; brought up to date in place, so an open menu stays.
class PendingTaskRow : public QWidget {
 public:
  PendingTaskRow(Model& m, const TranscriptPath& t, const MeetItem& item, std::function<void()> remove,
                 QWidget* parent)
      : QWidget(parent) {
    // The labels start empty and set fills them at the end of the constructor, so new and updated
    // rows get their texts the same way.
    title_ = plainLabel(QString(), kitFont(13, QFont::DemiBold), ink, this);
    title_->setObjectName(QStringLiteral("title"));
    title_->setWordWrap(true);
    who_ = new WhoField(m, t, item, true, this);
    due_ = plainLabel(QString(), kitFont(11), muted, this);
    due_->setObjectName(QStringLiteral("due"));
    auto* cross = new QToolButton(this);
    cross->setObjectName(QStringLiteral("remove"));
    cross->setAutoRaise(true);
    const QPixmap glyph = symbolPixmap(QStringLiteral("xmark"), 10, muted, devicePixelRatioF());
    if (glyph.isNull()) {
      cross->setText(QStringLiteral("✕"));  // no icon theme: the same cross as a character
      cross->setFont(kitFont(10, QFont::DemiBold));
    } else {
      cross->setIcon(QIcon(glyph));
      cross->setIconSize(QSize(10, 10));
    }
    setTip(cross, QStringLiteral("Прибрати"));
    cross->setCursor(Qt::PointingHandCursor);
    connect(cross, &QToolButton::clicked, this, std::move(remove));
    // The text column takes the spare width, and the cross keeps to the top when a long title
    // wraps.
    row(this, {{column({title_, row({who_, due_, Stretch{}}, 8)}, 2), 1}, Space{4}, {cross, 0, Qt::AlignTop}},
        8, {10, 10, 10, 10});
    set(item);
  }

  void set(const MeetItem& item) {
    if (title_->text() != item.title) title_->setText(item.title);
    who_->set(item);
    due_->setText(item.due);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), corner), faded(page, 0.6));
  }

 private:
  QLabel* title_;
  WhoField* who_;
  QLabel* due_;
};

PendingTasks::PendingTasks(Model& m, const TranscriptPath& t, const QString& text, QWidget* parent)
    : QWidget(parent), m_(m), t_(t) {
  setObjectName(QStringLiteral("pendingTasks"));
  auto* heading = plainLabel(QStringLiteral("Задачі"), kitFont(13, QFont::Bold), navy, this);
  heading->setContentsMargins(0, 14, 0, 0);
  field_ = new QLineEdit(text, this);
  field_->setPlaceholderText(QStringLiteral("Що зробити"));
  field_->setAccessibleName(field_->placeholderText());
  field_->setFont(kitFont(13));
  connect(field_, &QLineEdit::returnPressed, this, [this] { add(); });
  auto* adding = new Action(
      QStringLiteral("Додати"), true, [this] { add(); }, this);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  list_ = new QWidget;
  rows_ = KeyedRows<QString, PendingTaskRow>(column(list_, {Stretch{}}, 6));
  scroll->setWidget(list_);
  list_->setAutoFillBackground(false);
  // The layout helper is qualified because the member row(id) hides it inside this class.
  column(this, {heading, nork::row({{field_, 1}, adding}, 8), {scroll, 1}}, 8, {16, 0, 16, 12});

  observe(&m_, {ModelField::tick}, this, [this] { refresh(); });
  refresh();
}

void PendingTasks::add() {
  const QString title = field_->text().trimmed();
  if (title.isEmpty()) return;
  MeetItem task(QString(kind::task), true, title, QString(), defaultWho, defaultDue(),
                QString(source::manual));
  task.done = false;
  task.status = QString(state::fresh);
  // saveItems takes the whole list, so the new task is appended to what the Model has now: with
  // two items there, three are saved.
  QList<MeetItem> items = m_.itemsOf(t_);
  items.append(task);
  // A write that failed keeps the typed text; the model has shown the failure.
  if (m_.saveItems(t_, items)) field_->clear();
  // Raised after a failed save too, so the rows are read again from the Model in either case.
  m_.tick.set(m_.tick() + 1);
}

void PendingTasks::removeItem(const QString& id) {
  QList<MeetItem> items = m_.itemsOf(t_);
  // The match is by id alone. If two items share an id both go, so the second does not turn up in
  // the place of the row just removed.
  items.removeIf([&](const MeetItem& item) { return item.id == id; });
  ignoreFailure(m_.saveItems(t_, items), lcModel, "items file (importError shows it)");
  m_.tick.set(m_.tick() + 1);
}

QWidget* PendingTasks::row(const QString& id) const {
  return rows_.row(id);
}

void PendingTasks::refresh() {
  QStringList ids;
  QHash<QString, MeetItem> tasks;
  for (const MeetItem& item : m_.itemsOf(t_)) {
    // Items of other kinds get no row here, yet add and removeItem save them back with the rest.
    if (item.kind != kind::task) continue;
    // An id is listed as often as it occurs, but its data comes from the first item that has it:
    // items a, b, a give three ids and two entries in the map.
    ids << item.id;
    if (!tasks.contains(item.id)) tasks.insert(item.id, item);  // one row per id, the first
  }
  // The remove callback holds a copy of the id, because it runs at a click, long after the locals
  // of this call are gone.
  for (const QString& id : rows_.sync(ids, [&](const QString& id) {
         return new PendingTaskRow(
             m_, t_, tasks.value(id), [this, id] { removeItem(id); }, list_);
       }))
    rows_.row(id)->set(tasks.value(id));
}

}  // namespace nork
