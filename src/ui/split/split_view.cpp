/*
 * Builds the page of one meeting's split and keeps it in step with the Model. The SplitView
 * constructor makes each block once, then observes a set of Model fields; a change in one of them
 * runs refresh(), which reads bad tasks, merge ideas and orphan problems anew and syncs keyed rows
 * against them. Clicks go the other way: rows and buttons change the Model or start a join, merge
 * or task generation, and leave their own widgets alone, so the result shows through a later
 * refresh.
 */
#include "ui/split/split_view.h"
#include "ui/meeting/problems_body.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/constants.h"
#include "model/model_forming.h"
#include "model/model_join.h"
#include "tasks/item_queries.h"
#include "tasks/parse_due.h"
#include "tasks/split_issues.h"
#include "ui/board/due_field.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_button.h"
#include "ui/kit/wrapped_text.h"
#include "ui/split/people_blocks.h"

namespace nork {

namespace {

// A task's title as a button over as many lines as it needs.
class TaskTitle : public QAbstractButton {
 public:
  // The label sits in the button's own layout, so the wrapped text decides how tall the button is.
  // A QLabel without text interaction ignores mouse presses, which then reach the button behind
  // it.
  explicit TaskTitle(QWidget* parent) : QAbstractButton(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    label = plainLabel(QString(), kitFont(14, QFont::DemiBold), ink, this);
    label->setWordWrap(true);
    box->addWidget(label);
    setCursor(Qt::PointingHandCursor);
  }
  QLabel* label;

 protected:
  // QAbstractButton leaves paintEvent pure virtual, so it needs a body; an empty one does, because
  // the child label paints itself.
  void paintEvent(QPaintEvent*) override {}
};

}  // namespace

// The comparison is strict: at exactly taskLimit open tasks the block shows only if ideas has an
// entry for txt.
bool mergeBlockShown(int openTasks, const IdeaMap& ideas, const TranscriptPath& txt) {
  return openTasks > taskLimit || ideas.contains(txt);
}

QString normText(int openTasks) {
  return QStringLiteral("Норма до ") + QString::number(taskLimit) + QStringLiteral(", зараз ") +
         QString::number(openTasks);
}

// ---- task rows

SplitTaskRow::SplitTaskRow(Model& m, const TranscriptPath& txt, const MeetItem& item, QWidget* parent)
    : SplitRow(6, parent), m_(m), txt_(txt), item_(item) {
  auto* title = new TaskTitle(this);
  title->setObjectName(QStringLiteral("title"));
  // Reads item_ at the click, not at construction, so the card opened is that of the item last
  // given to set().
  connect(title, &QAbstractButton::clicked, this, [this] { m_.card.set(CardRef{txt_, item_.id}); });
  title_ = title;
  box()->addWidget(title);
  titleLabel_ = title->label;
  problem_ = plainLabel(QString(), kitFont(11), muted, this);
  box()->addWidget(problem_);
  // Made without names; set() supplies the people and the current one.
  people_ = new PeopleChips(
      QStringLiteral("Відповідальний"), [this](const QString& name) { assign(name); }, this);
  box()->addWidget(people_);
  auto* dueRow = new QHBoxLayout;
  dueRow->setSpacing(10);
  due_ = new DueField(m, txt, item, true, this);
  dueRow->addWidget(due_, 0, Qt::AlignVCenter);
  // Made unmarked, and set() leaves it so: it works as a plain button, while the date itself is
  // shown by due_.
  tomorrow_ = new ChoiceChip(
      QStringLiteral("Завтра"), false,
      [this] {
        // The day is asked for at the click, so it can't go stale in a row that stays on the page.
        const QString day = defaultDue();
        m_.updateItem(txt_, item_.id, QStringLiteral("Термін: ") + day, true,
                      [&](MeetItem& i) { i.due = day; });
      },
      this);
  dueRow->addWidget(tomorrow_, 0, Qt::AlignVCenter);
  dueRow->addStretch(1);
  box()->addLayout(dueRow);
}

// Two writes: the first puts the name on the task, the second adds it to the meeting, so a newly
// entered name is then among the participants that splitPeople offers.
void SplitTaskRow::assign(const QString& name) {
  m_.updateItem(txt_, item_.id, QStringLiteral("Відповідальний: ") + name, true,
                [&](MeetItem& i) { i.who = name; });
  m_.joinMeeting(txt_, name);
}

// Fills the row. refreshTasks calls it right after the sync, for new rows too, which is why the
// constructor leaves the texts empty. item_ has to be replaced along with the labels, since the
// click handlers take the id from it.
void SplitTaskRow::set(const MeetItem& item, const QStringList& people) {
  item_ = item;
  titleLabel_->setText(item.title);
  // A missing problem and an empty one are treated alike: the label is hidden and takes no room in
  // the row.
  const QString problem = item.problem.value_or(QString());
  problem_->setVisible(!problem.isEmpty());
  problem_->setText(QStringLiteral("Проблема: ") + problem);
  people_->set(people, item.who);
  due_->set(item);
}

// ---- merge groups

MergeGroup::MergeGroup(Model& m, const TranscriptPath& txt, const QStringList& ids, QWidget* parent)
    : SplitRow(6, parent), m_(m), txt_(txt), ids_(ids) {
  // The titles get a layout of their own above the button, so refresh() can replace them without
  // disturbing the order of what follows.
  lines_ = new QVBoxLayout;
  lines_->setSpacing(6);
  box()->addLayout(lines_);
  join_ = new Action(
      QStringLiteral("Обʼєднати"), true,
      [this] {
        // Replaces whatever was picked before with this group's ids. It must come first, as
        // proposeJoin is given only the Model and the meeting.
        m_.picked.set(TextSet(ids_.cbegin(), ids_.cend()));
        proposeJoin(m_, txt_);
      },
      this);
  box()->addWidget(join_, 0, Qt::AlignLeft);
  spinner_ = new SmallSpinner(this);
  box()->addWidget(spinner_, 0, Qt::AlignLeft);
}

// Titles come in the order of items, not of ids_, and an id with no item is skipped: ids b, a, x
// with items a, b give two lines, a then b.
void MergeGroup::refresh(const QList<MeetItem>& items) {
  QStringList titles;
  for (const MeetItem& item : items)
    if (ids_.contains(item.id)) titles << QStringLiteral("• ") + item.title;
  // The labels themselves are the record of what is shown, so they are rebuilt only when a title,
  // the order or the number of lines differs.
  if (titles != lines()) {
    // deleteLater keeps the old labels alive until control returns to the event loop; clearing
    // labels_ at once keeps them out of lines().
    for (QLabel* label : labels_) label->deleteLater();
    labels_.clear();
    for (const QString& title : titles) {
      auto* label = plainLabel(title, kitFont(13), ink, this);
      label->setWordWrap(true);
      lines_->addWidget(label);
      labels_ << label;
    }
  }
  // merging() names no group, so while it holds this group shows the spinner in place of its
  // button, whichever join is running.
  join_->setVisible(!m_.merging());
  spinner_->setVisible(m_.merging());
}

QStringList MergeGroup::lines() const {
  QStringList out;
  for (const QLabel* label : labels_) out << label->text();
  return out;
}

// ---- the page

SplitView::SplitView(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QScrollArea(parent), m_(m), txt_(txt) {
  setObjectName(QStringLiteral("splitView"));
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  slimScrollBar(this);
  viewport()->setAutoFillBackground(false);
  viewport()->setGraphicsEffect(new FadeEdges(10, 26, viewport()));

  auto* inner = new QWidget(this);
  auto* stack = new QVBoxLayout(inner);
  stack->setContentsMargins(28, 10, 28, 24);
  stack->setSpacing(16);
  stack->setAlignment(Qt::AlignTop);

  tasks_ = new SplitBlock(QStringLiteral("Розділення задач"),
                          QStringLiteral("Кому задача і до якого числа. Програма не вгадує: розкладіть по "
                                         "людях одним натисканням"),
                          inner);
  tasks_->setObjectName(QStringLiteral("tasks"));
  tasksDone_ = doneLine(QStringLiteral("Усі задачі мають відповідального й дату"), tasks_);
  tasks_->content()->addWidget(tasksDone_);
  taskRows_ = KeyedRows<QString, SplitTaskRow>(tasks_->content(), 1);
  stack->addWidget(tasks_);

  // The text stays empty here because it carries the open task count, which refreshMerge writes.
  merge_ = new SplitBlock(QStringLiteral("Забагато задач"), QString(), inner);
  merge_->setObjectName(QStringLiteral("merge"));
  ideasBusy_ = busyLine(QStringLiteral("Nork AI шукає, що обʼєднати…"), kitFont(12), ink2, 8, merge_);
  merge_->content()->addWidget(ideasBusy_, 0, Qt::AlignLeft);
  // One fixed widget already stands in the content, and KeyedRows is given 1, as in the tasks and
  // problems blocks. Keep the two in step when adding a widget above the rows.
  groups_ = KeyedRows<QStringList, MergeGroup>(merge_->content(), 1);
  propose_ = new Action(
      QStringLiteral("Запропонувати злиття"), true, [this] { proposeMerge(m_, txt_); }, merge_);
  merge_->content()->addWidget(propose_, 0, Qt::AlignLeft);
  stack->addWidget(merge_);

  problems_ = new SplitBlock(QStringLiteral("Проблеми без задачі"),
                             QStringLiteral("Кожна проблема має задачу на вирішення"), inner);
  problems_->setObjectName(QStringLiteral("problems"));
  problemsDone_ = doneLine(QStringLiteral("Кожна проблема має задачу"), problems_);
  problems_->content()->addWidget(problemsDone_);
  problemRows_ = KeyedRows<QString, QWidget>(problems_->content(), 1);
  forming_ = busyLine(QString(), kitFont(12), ink2, 8, problems_, QColor(), &formingLabel_);
  formingLabel_->setWordWrap(true);
  // At the block's width: an aligned line keeps its preferred size and its
  // wrapped second line was cut off by the card.
  problems_->content()->addWidget(forming_);
  createAll_ = new Action(
      QStringLiteral("Створити всі"), true, [this] { generateTasks(m_, txt_); }, problems_);
  createAll_->setToolTip(
      QStringLiteral("Наявні задачі привʼяже до проблем, для решти проблем створить нові"));
  problems_->content()->addWidget(createAll_, 0, Qt::AlignLeft);
  stack->addWidget(problems_);

  duties_ = new DutiesBlock(m_, txt_, inner);
  stack->addWidget(duties_);
  speakers_ = new SpeakersBlock(m_, txt_, inner);
  stack->addWidget(speakers_);
  setWidget(inner);
  // setWidget turns the fill on; an opaque page under the fading viewport is
  // moved by copying what the fade drew, which then stays on the screen.
  inner->setAutoFillBackground(false);

  // The list has to cover what the refresh methods read: without ideasBusy, merging or forming,
  // for instance, a spinner could stay on after its work ended.
  observe(&m_,
          {ModelField::tick, ModelField::lib, ModelField::mergeIdeas, ModelField::ideasBusy,
           ModelField::merging, ModelField::forming, ModelField::shaping},
          this, [this] { refresh(); });
  refresh();
}

// Qt calls this for Tab and also when the focused widget gets hidden. The second case is known by
// a focus widget inside the page that is no longer visible; the view then takes the focus itself.
// Otherwise QScrollArea moves the focus and scrolls to the widget it lands on.
bool SplitView::focusNextPrevChild(bool next) {
  const QWidget* focus = QApplication::focusWidget();
  if (focus && isAncestorOf(focus) && !focus->isVisible()) {
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  return QScrollArea::focusNextPrevChild(next);
}

void SplitView::refresh() {
  const QStringList people = splitPeople(m_, txt_);
  refreshTasks(people);
  refreshMerge();
  refreshProblems();
  // The duties and speakers blocks follow the Model themselves.
}

void SplitView::refreshTasks(const QStringList& people) {
  const QList<MeetItem> bad = m_.badTasks(txt_);
  tasksDone_->setVisible(bad.isEmpty());
  QStringList ids;
  for (const MeetItem& item : bad) ids << item.id;
  // ids is built from bad, so the search finds an item for each key in it and the result can be
  // dereferenced.
  taskRows_.sync(ids, [&](const QString& id) {
    const auto it = std::find_if(bad.cbegin(), bad.cend(), [&](const MeetItem& i) { return i.id == id; });
    return new SplitTaskRow(m_, txt_, *it, tasks_);
  });
  // Old rows are set as well as new ones, since a title, problem or assignee can change while the
  // id stays the same.
  for (const MeetItem& item : bad)
    if (SplitTaskRow* row = taskRows_.row(item.id)) row->set(item, people);
}

void SplitView::refreshMerge() {
  const int open = openTasksCount(txt_);
  const bool shown = mergeBlockShown(open, m_.mergeIdeas(), txt_);
  merge_->setVisible(shown);
  // While the block is hidden its groups are left as they were; the next refresh that shows it
  // syncs them.
  if (!shown) return;
  merge_->textLabel()->setText(normText(open));
  const bool busy = m_.ideasBusy().contains(txt_);
  // value() gives an empty list when there is no entry, so from here on a held empty proposal and
  // no proposal look the same: both bring up the propose button.
  const QList<QStringList> ideas = m_.mergeIdeas().value(txt_);
  ideasBusy_->setVisible(busy);
  propose_->setVisible(!busy && ideas.isEmpty());
  // Passing no keys while busy clears the old groups, so the block shows the busy line, the groups
  // or the propose button, one at a time.
  groups_.sync(busy ? QList<QStringList>() : ideas,
               [&](const QStringList& ids) { return new MergeGroup(m_, txt_, ids, merge_); });
  const QList<MeetItem> items = m_.itemsOf(txt_);
  for (MergeGroup* group : groups_.rows()) group->refresh(items);
}

void SplitView::refreshProblems() {
  const QStringList orphans = m_.orphanProblems(txt_);
  problemsDone_->setVisible(orphans.isEmpty());
  // The title is the key and all a row depends on here, so a changed title means another row and
  // no refresh loop follows the sync.
  problemRows_.sync(orphans, [&](const QString& title) {
    auto* row = new QWidget(problems_);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = plainLabel(title, kitFont(14, QFont::DemiBold), ink, row);
    label->setWordWrap(true);
    column->addWidget(label);
    column->addWidget(new ProblemLink(m_, txt_, title, row));
    return row;
  });
  // With no orphans both the forming line and the button are hidden and only the done line is
  // left; otherwise forming() decides which of the two shows.
  const bool forming = m_.forming().contains(txt_);
  forming_->setVisible(!orphans.isEmpty() && forming);
  createAll_->setVisible(!orphans.isEmpty() && !forming);
  formingLabel_->setText(QStringLiteral("Nork AI складає до ") + QString::number(taskLimit) +
                         QStringLiteral(" задач на всі ") + QString::number(orphans.size()) +
                         QStringLiteral(" проблем: одна задача закриває кілька близьких…"));
}

}  // namespace nork
