/*
 * Shows one meeting's tasks and keeps them in step with the model. Model changes ask `soon_` for a
 * refresh, which reads the items again, turns them into rows for the list model and ends in
 * refreshBusy; that last part also runs alone when only the set of items being formed changes. The
 * list draws its rows through the delegate, while `live_` handles the real widgets opened over
 * single rows. The buttons and the add popover start work through generateTasks, formFromMarks and
 * form, whose results come back as model changes.
 */
#include "ui/meeting/tasks_view.h"

#include <QButtonGroup>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/constants.h"
#include "core/kinds.h"
#include "library/attachments.h"
#include "model/model.h"
#include "model/model_forming.h"
#include "tasks/item_queries.h"
#include "ui/kit/boxes.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/live_rows.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/meeting/item_card.h"
#include "ui/meeting/task_merge.h"

namespace nork {

namespace {

// One segment of the kind picker.
QPushButton* segment(const QString& title, QWidget* parent) {
  auto* b = new QPushButton(title, parent);
  // Checkable, but not exclusive by itself; the button group in openAdd keeps one segment checked
  // at a time.
  b->setCheckable(true);
  b->setFont(kitFont(12, QFont::Medium));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

TasksView::TasksView(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), stem_(stemOf(txt)), kind_(kind::task) {
  setObjectName(QStringLiteral("tasks"));
  banner_ = new QWidget(this);
  banner_->setObjectName(QStringLiteral("banner"));
  row(banner_,
      {Stretch{}, new SmallSpinner(banner_),
       plainLabel(QStringLiteral("Nork AI формує задачі за натисканнями…"), kitFont(13), ink2, banner_),
       Stretch{}},
      8, {14, 14, 14, 14});

  body_ = new QStackedWidget(this);
  list_ = new QListView(body_);
  list_->setObjectName(QStringLiteral("list"));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is always there keeps the viewport's width the same as the list grows, and the
  // heights of the cards depend on that width.
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  layOutOnResize(list_);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // Qt's own triggers are off, so a click or key does not open an editor by itself; `live_` is
  // what opens them.
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFocusPolicy(Qt::NoFocus);
  // The card's white shows through.
  list_->viewport()->setAutoFillBackground(false);
  QPalette clear = list_->palette();
  clear.setColor(QPalette::Base, Qt::transparent);
  list_->setPalette(clear);
  // Made before the delegate, which takes a reference to it.
  rows_ = new TaskListModel(list_);
  list_->setModel(rows_);
  list_->setItemDelegate(new TaskCardDelegate(m_, txt_, *rows_, *list_));
  // Live rows are known by key, not by row number, since a number shifts when rows come and go.
  // The second callback asks the model at the time of the call whether the item is busy.
  live_ = new LiveRows(
      list_, [this](const QModelIndex& index) { return rows_->rows().at(index.row()).key; },
      [this](const QString& key) { return m_.formingItems().contains(key); });
  body_->addWidget(list_);

  empty_ = new QWidget(body_);
  empty_->setObjectName(QStringLiteral("empty"));
  auto* none = plainLabel(QStringLiteral("Задач ще немає"), kitFont(13), muted, empty_);
  none->setAlignment(Qt::AlignCenter);
  generate_ = new Action(
      QStringLiteral("Згенерувати задачі"), true, [this] { generateTasks(m_, txt_); }, empty_);
  column(empty_, {Stretch{}, none, {generate_, 0, Qt::AlignHCenter}, Stretch{}}, 8);
  body_->addWidget(empty_);

  mergeBar_ = new MergeBar(m_, txt_, this);
  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("bottomBar"));
  addButton_ = new Action(
      QStringLiteral("＋ Додати"), false, [this] { openAdd(); }, bottom);
  addSpinner_ = new SmallSpinner(bottom);
  rebuild_ = new Action(
      QStringLiteral("Перезібрати"), false, [this] { formFromMarks(m_, txt_); }, bottom);
  more_ = new Action(
      QStringLiteral("Згенерувати ще"), false, [this] { generateTasks(m_, txt_); }, bottom);
  row(bottom, {addButton_, addSpinner_, Stretch{}, rebuild_, more_}, 8, {12, 12, 12, 12});

  column(this, {banner_, {body_, 1}, mergeBar_, hairline(Qt::Horizontal, this), bottom});

  observe(&m_, {ModelField::tick, ModelField::forming, ModelField::flipped}, this, [this] { soon_.ask(); });
  // Forming an item changes spinners and not the stored items, so this skips the full refresh.
  observe(&m_, {ModelField::formingItems}, this, [this] { refreshBusy(); });
  // The drawn rows' tick boxes follow the picks.
  observe(&m_, {ModelField::picked}, this, [this] { list_->viewport()->update(); });
  // The first fill is done directly, without waiting for a turn of the event loop.
  refresh();
}

void TasksView::refresh() {
  soon_.done();
  const QList<MeetItem> items = m_.itemsOf(txt_);
  const bool forming = m_.forming().contains(txt_);
  banner_->setVisible(forming);
  // With no items but a job running, the blank list shows under the banner, so the empty state
  // does not offer to generate again. The cast gives both branches one pointer type.
  body_->setCurrentWidget(!items.isEmpty() || forming ? static_cast<QWidget*>(list_) : empty_);
  rebuild_->setVisible(!marksOf(txt_).isEmpty());
  more_->setVisible(!items.isEmpty() && !forming);

  // Counts attachments per task id; those not tied to a task are skipped. A new key starts at 0,
  // so the first attachment makes it 1.
  QHash<QString, int> attached;
  for (const Attachment& a : attachments(txt_))
    if (a.task) ++attached[*a.task];
  rows_->setRows(taskRows(items, stem_, m_.flipped(), attached));
  // Must follow setRows, because it looks the busy ids up among the new rows.
  refreshBusy();
}

void TasksView::refreshBusy() {
  // The set can hold this meeting's path beside item ids; the path stands for an item being added
  // and turns the spinner next to the add button. An id in a folded group has no row, so the loop
  // below passes over it.
  addSpinner_->setVisible(m_.formingItems().contains(txt_));
  // A busy card stays live, so its spinner turns.
  for (const QString& id : m_.formingItems())
    if (const int row = rows_->find(id); row >= 0) live_->open(row);
  // Rows with no live widget, and those with a live head, fail the cast and are passed over.
  for (int row = 0; row < rows_->rowCount(); ++row)
    if (auto* card = dynamic_cast<ItemCard*>(list_->indexWidget(rows_->index(row)))) card->refreshBusy();
  live_->settle();
}

bool TasksView::showsList() const {
  return body_->currentWidget() == list_;
}

QStringList TasksView::groups() const {
  QStringList out;
  for (const TaskRow& row : rows_->rows())
    if (row.kind == TaskRow::Kind::head) out << row.group;
  return out;
}

// Reads the rows, not the file: a folded group adds nothing here, though groups() still names it.
QList<MeetItem> TasksView::shownItems() const {
  QList<MeetItem> out;
  for (const TaskRow& row : rows_->rows())
    if (row.kind == TaskRow::Kind::item) out << row.item;
  return out;
}

FoldHead* TasksView::head(const QString& group) {
  // The key includes the meeting's stem, as in taskRows, so it finds a head's row, and the cast
  // relies on that.
  const int row = rows_->find(foldKey(stem_, group));
  if (row < 0) return nullptr;
  return static_cast<FoldHead*>(live_->keep(row));
}

ItemCard* TasksView::card(const QString& id) {
  const int row = rows_->find(id);
  // Heads and items share one key lookup, so the kind is checked before the cast to ItemCard.
  if (row < 0 || rows_->rows().at(row).kind != TaskRow::Kind::item) return nullptr;
  return static_cast<ItemCard*>(live_->keep(row));
}

// Before the popover exists only `kind_` is stored, and openAdd checks the matching segment later.
// An unknown kind is stored too but leaves the checked segment as it was. setChecked does not emit
// idClicked, so this does not call back.
void TasksView::setAddKind(const QString& kind) {
  kind_ = kind;
  if (!kinds_) return;
  for (int i = 0; i < markKinds.size(); ++i)
    if (markKinds[i].kind == kind) kinds_->button(i)->setChecked(true);
}

void TasksView::openAdd() {
  // Built on first use and then reused. `add_` is a QPointer, so if the popover is destroyed it
  // reads null, and the next opening builds a new one and renews `kinds_` and `addText_`.
  if (!add_) {
    auto* pop = new Popover(addButton_);
    pop->setContentsMargins(14, 14, 14, 14);
    auto* column = new QVBoxLayout(pop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    kinds_ = new QButtonGroup(pop);
    kinds_->setExclusive(true);
    for (int i = 0; i < markKinds.size(); ++i) {
      auto* b = segment(markKinds[i].title, pop);
      // The button's id is its index in markKinds; setAddKind and the click handler below both
      // rely on that.
      kinds_->addButton(b, i);
      picker->addWidget(b, 1);
    }
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int i) { kind_ = markKinds.value(i).kind; });
    column->addLayout(picker);
    addText_ = new GrowingEdit(3, 6, pop);
    addText_->setPlaceholderText(QStringLiteral("Що має бути в записі"));
    addText_->setAccessibleName(addText_->placeholderText());
    addText_->setFont(kitFont(13));
    column->addWidget(addText_);
    column->addWidget(new Action(
                          QStringLiteral("Сформувати"), true, [this] { formNew(); }, pop),
                      0, Qt::AlignLeft);
    pop->setFixedWidth(300);
    add_ = pop;
  }
  // Runs at each opening, so a kind set before the buttons existed is shown as well.
  setAddKind(kind_);
  add_->popUp();
  addText_->setFocus();
}

void TasksView::formNew() {
  // The text and kind are copied out before the field is cleared and the popover closed. Without a
  // popover the text is an empty string, and it is passed on all the same.
  const QString text = addText_ ? addText_->toPlainText() : QString();
  const QString kind = kind_;
  if (addText_) addText_->clear();
  if (add_) add_->close();
  form(m_, txt_, kind, std::nullopt, text, QString(source::manual));
}

}  // namespace nork
