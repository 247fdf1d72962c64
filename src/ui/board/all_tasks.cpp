/*
 * Draws the all-tasks page and keeps it in step with the model. A change of the tick or the
 * meeting list starts a new read, whose result comes in through take(); a change of mode, filter,
 * grouping or folds only asks for a redraw of the items already held. refresh() sorts those items
 * into lists_ and from there sets the title, the counts, the pills and the content of the current
 * mode. Clicks on the pills and the meeting menu write to the model and touch no widget, so what
 * the user sees changes only when the model reports back.
 */
#include "ui/board/all_tasks.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async.h"
#include "core/constants.h"
#include "core/globals.h"
#include "model/model.h"
#include "ui/board/board_table.h"
#include "ui/board/kanban.h"
#include "ui/board/task_form.h"
#include "ui/calendar/calendar_view.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/places.h"
#include "ui/kit/popover.h"
#include "ui/kit/shapes.h"
#include "ui/meeting/task_merge.h"
#include "ui/protocol/protocol_view.h"

namespace nork {

namespace {

const QString kTable = boardMode::table;
const QString kKanban = boardMode::kanban;
const QString kCalendar = boardMode::calendar;
const QString kProto = boardMode::proto;
const QString kCheck = QStringLiteral("✓ ");
// Caps the person pills: with six names in lists_.people the first four get a pill and the last
// two get none.
constexpr int peoplePillCount = 4;

// A menu title shows "&" as it is.
QString menuText(QString text) {
  // QMenu takes a single "&" as the mark of a shortcut letter and draws a doubled one as one sign,
  // so "R&D" goes in as "R&&D" and reads "R&D".
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QLabel* dotLabel(QWidget* parent) {
  return plainLabel(QStringLiteral("·"), kitFont(13), faded(Qt::white, 0.6), parent);
}

// "＋ Нова задача": navy on white.
class NewTaskButton : public ChipButton {
 public:
  NewTaskButton(std::function<void()> action, QWidget* parent)
      : ChipButton(QStringLiteral("＋ Нова задача"), std::move(action), parent) {}

 protected:
  ChipLook look() const override {
    return {kitFont(13, QFont::DemiBold), navy, Qt::white, QMargins(16, 8, 16, 8)};
  }
};

// The meeting menu's label: people symbol, the filter's name, chevron.
class MeetButton : public QAbstractButton {
 public:
  explicit MeetButton(QWidget* parent) : QAbstractButton(parent) {
    // A fixed policy makes the layout follow sizeHint() exactly, which is why set() has to call
    // updateGeometry() whenever the text changes.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
  }
  void set(const QString& text, bool filtered) {
    // The whole name is kept apart because text() holds the version cut to maxText, and both
    // sizeHint() and paintEvent() measure text(). The cut uses the font of this moment, so the
    // font is set before the first call.
    full_ = text;
    filtered_ = filtered;
    setText(QFontMetrics(font()).elidedText(text, Qt::ElideRight, maxText));
    setAccessibleName(text);
    updateGeometry();
    update();
  }
  bool filtered() const { return filtered_; }
  QString fullText() const { return full_; }

  QSize sizeHint() const override {
    const int w = QFontMetrics(font()).horizontalAdvance(text());
    // Left to right: padding, people symbol, gap, text, gap, chevron, padding. A text 100 wide
    // gives 152. The height is the taller of font and symbol plus 7 above and below, so a font 15
    // high gives 29. paintEvent() places its parts by the same numbers, so the two change
    // together.
    return {10 + 11 + 6 + w + 6 + 9 + 10, 7 + std::max(QFontMetrics(font()).height(), 11) + 7};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

  static constexpr int maxText = 280;

 protected:
  void changeEvent(QEvent* event) override {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometry();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fg = filtered_ ? navy : Qt::white;
    p.fillPath(continuousRect(QRectF(rect()), corner),
               filtered_ ? QColor(Qt::white) : faded(Qt::white, 0.14));
    const double dpr = devicePixelRatioF();
    const int mid = height() / 2;
    p.drawPixmap(QRect(10, mid - 6, 11, 11), symbolPixmap(QStringLiteral("person.2"), 11, fg, dpr));
    p.setPen(fg);
    p.setFont(font());
    const QRect textRect(10 + 11 + 6, 0, QFontMetrics(font()).horizontalAdvance(text()), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    // QRect::right() is the last pixel inside the rectangle, so adding 7 leaves a gap of 6. With a
    // text 100 wide, right() is 126 and the chevron covers 133 to 141, which leaves the 10 of
    // padding in a width of 152.
    p.drawPixmap(QRect(textRect.right() + 7, mid - 4, 9, 9),
                 symbolPixmap(QStringLiteral("chevron.down"), 9, fg, dpr));
  }

 private:
  QString full_;
  bool filtered_ = false;
};

}  // namespace

// The read copies the meeting list into its job at the moment it starts, so the job works on its
// own list and does not reach into the model while it runs.
AllTasks::AllTasks(Model& m, QWidget* parent)
    : QWidget(parent),
      m_(m),
      reading_(
          this, [this] { return asyncRun([meetings = m_.items()] { return allItems(meetings); }); },
          [this](const QList<ItemAt>& items) { take(items); }) {
  setObjectName(QStringLiteral("allTasks"));

  // The head.
  title_ = plainLabel(QString(), kitFont(24, QFont::DemiBold), Qt::white, this);
  title_->setObjectName(QStringLiteral("title"));
  // With the width ignored, a long meeting name cannot force the window wider; the label takes
  // what the new-task button leaves.
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  counts_ = plainLabel(QString(), kitFont(13), faded(Qt::white, 0.75), this);
  counts_->setObjectName(QStringLiteral("counts"));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(title_);
  titles->addWidget(counts_);
  newTask_ = new NewTaskButton([this] { openNewTask(); }, this);
  newTask_->setObjectName(QStringLiteral("newTask"));
  auto* head = new QHBoxLayout;
  head->setSpacing(12);
  head->addLayout(titles, 1);
  head->addWidget(newTask_, 0, Qt::AlignVCenter);

  // The mode bar.
  auto* modeBar = new QHBoxLayout;
  modeBar->setSpacing(6);
  // refresh() lights these pills by index, so their order must match modeValues there.
  const QList<QPair<QString, QString>> modes{{QStringLiteral("Таблиця"), kTable},
                                             {QStringLiteral("Канбан"), kKanban},
                                             {QStringLiteral("Календар"), kCalendar},
                                             {QStringLiteral("Протокол наради"), kProto}};
  for (const auto& [text, value] : modes) {
    // The value is copied into the callback because the list it comes from is local and gone by
    // the time of a click.
    auto* pill = new Pill(
        text, false, [this, mode = value] { m_.taskMode.set(mode); }, this);
    modes_ << pill;
    modeBar->addWidget(pill);
  }
  // The dot and both grouping pills share one box, so refresh() can hide them together outside the
  // table mode.
  groupBox_ = new QWidget(this);
  auto* groupRow = new QHBoxLayout(groupBox_);
  groupRow->setContentsMargins(0, 0, 0, 0);
  groupRow->setSpacing(6);
  groupRow->addWidget(dotLabel(groupBox_));
  // Here too the order counts: refresh() takes the first pill as "date" and the second as "meet".
  const QList<QPair<QString, QString>> groupings{{QStringLiteral("За датою"), QStringLiteral("date")},
                                                 {QStringLiteral("За зустріччю"), QStringLiteral("meet")}};
  for (const auto& [text, value] : groupings) {
    auto* pill = new Pill(
        text, false, [this, group = value] { m_.taskGroup.set(group); }, groupBox_);
    groupings_ << pill;
    groupRow->addWidget(pill);
  }
  modeBar->addWidget(groupBox_);
  modeBar->addStretch(1);
  done_ = new Pill(
      QStringLiteral("Виконані"), false, [this] { m_.allDone.set(!m_.allDone()); }, this);
  modeBar->addWidget(done_);

  // The filter row.
  auto* filterRow = new QHBoxLayout;
  filterRow->setSpacing(6);
  auto* meet = new MeetButton(this);
  meet->setObjectName(QStringLiteral("meetMenu"));
  meet->setFont(kitFont(12, QFont::DemiBold));
  meeting_ = meet;
  // The menu is filled again at each click, so its counts and check mark come from the current
  // lists_. It opens at the button's lower left corner.
  connect(meeting_, &QAbstractButton::clicked, this,
          [this] { meetMenu()->popup(meeting_->mapToGlobal(QPoint(0, meeting_->height()))); });
  filterRow->addWidget(meeting_);
  filterRow->addWidget(dotLabel(this));
  everyone_ = new Pill(
      QStringLiteral("Усі люди"), true, [this] { m_.allWho.set(std::nullopt); }, this);
  filterRow->addWidget(everyone_);
  // Starts empty; refreshPeople() fills it once there are names.
  peopleBox_ = new QWidget(this);
  auto* peopleRow = new QHBoxLayout(peopleBox_);
  peopleRow->setContentsMargins(0, 0, 0, 0);
  peopleRow->setSpacing(6);
  filterRow->addWidget(peopleBox_);
  filterRow->addStretch(1);

  mergeBar_ = new MergeBar(m_, std::nullopt, this);

  // The content of the modes.
  content_ = new QStackedWidget(this);
  table_ = new BoardTable(m_, content_);
  content_->addWidget(table_);
  kanban_ = new QWidget(content_);
  kanban_->setObjectName(QStringLiteral("kanban"));
  auto* columns = new QHBoxLayout(kanban_);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(10);
  for (const TaskState& s : taskStates) {
    // The callback reads lists_ when it is called, not now, so a column gets the tasks of the
    // latest refresh without being given a new callback.
    auto* column = new KanbanColumn(
        m_, s.id, [this] { return lists_.tasks; }, kanban_);
    columns_ << column;
    columns->addWidget(column, 1);
  }
  content_->addWidget(kanban_);
  calendar_ = makePlace(QStringLiteral("boardCalendar"), content_);
  content_->addWidget(calendar_);
  protocol_ = makePlace(QStringLiteral("boardProtocol"), content_);
  content_->addWidget(protocol_);

  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(24, 44, 24, 20);
  frame->setSpacing(12);
  frame->addLayout(head);
  frame->addLayout(modeBar);
  frame->addLayout(filterRow);
  frame->addWidget(mergeBar_);
  frame->addWidget(content_, 1);

  observe(&m_, {ModelField::tick, ModelField::items}, this, [this] { reload(); });
  // These fields change what is shown, not what was read. The redraw is asked of soon_ rather than
  // run at once, because picking a meeting sets allMeet and allWho one after the other.
  observe(&m_,
          {ModelField::taskMode, ModelField::taskGroup, ModelField::allDone, ModelField::allWho,
           ModelField::allMeet, ModelField::flipped, ModelField::titles},
          this, [this] { soon_.ask(); });
  // The read is only started here, so the refresh() after it gives the title, pills and mode their
  // first state from a still empty item list.
  reload();
  refresh();
}

// The old items stay in items_ until the new ones come, so the board keeps its rows meanwhile and
// only loaded() tells that they are behind.
void AllTasks::reload() {
  loaded_ = false;
  reading_.ask();
}

void AllTasks::take(const QList<ItemAt>& items) {
  items_ = items;
  loaded_ = true;
  refresh();
}

// Also called directly, not just through soon_, which is why soon_ is told first. lists_ must be
// rebuilt before anything else, since all that follows reads from it, as do the menu and the
// new-task form between refreshes.
void AllTasks::refresh() {
  soon_.done();
  const QString looseTasks = globals().looseTasks;
  const QString mode = m_.taskMode();
  lists_ = boardLists(items_, m_.items(), looseTasks, {mode, m_.allDone(), m_.allWho(), m_.allMeet()});

  // The head.
  const std::optional<QString>& filter = lists_.filter;
  const QString name = !filter                 ? QStringLiteral("Усі задачі")
                       : *filter == looseTasks ? QStringLiteral("Без зустрічі")
                                               : m_.name(*filter);
  title_->setText(name);
  // With a meeting filter, 3 open and 5 done this reads "Задачі зустрічі · 3 відкрито · 5
  // виконано"; without one the first part is left out.
  counts_->setText((filter ? QStringLiteral("Задачі зустрічі · ") : QString()) +
                   QString::number(lists_.open) + QStringLiteral(" відкрито · ") +
                   QString::number(lists_.done) + QStringLiteral(" виконано"));

  // The bars.
  static const QStringList modeValues{kTable, kKanban, kCalendar, kProto};
  // A mode outside these four lights no pill and hides the grouping and done pills, yet shows the
  // table through the last branch below.
  for (int i = 0; i < modes_.size(); ++i) modes_[i]->setOn(mode == modeValues[i]);
  const bool table = mode == kTable;
  groupBox_->setVisible(table);
  done_->setVisible(table);
  groupings_[0]->setOn(m_.taskGroup() == QLatin1String("date"));
  groupings_[1]->setOn(m_.taskGroup() == QLatin1String("meet"));
  done_->setOn(m_.allDone());
  // The cast holds because the constructor only ever puts a MeetButton into meeting_. Without a
  // filter the button speaks of all meetings where the title speaks of all tasks.
  static_cast<MeetButton*>(meeting_)->set(
      name == QStringLiteral("Усі задачі") ? QStringLiteral("Усі зустрічі") : name, filter.has_value());
  everyone_->setOn(!m_.allWho());
  refreshPeople();

  // The protocol screen starts afresh each time the board comes back to it.
  if (mode != kProto && protocolView_) {
    // Deletion waits for the event loop, as the change of mode may have begun inside this view. It
    // is hidden and the pointer cleared at once, so a quick return to the mode builds a new view
    // instead of picking up the dying one.
    protocolView_->hide();
    protocolView_->deleteLater();
    protocolView_ = nullptr;
  }

  // The content of the mode.
  if (mode == kKanban) {
    content_->setCurrentWidget(kanban_);
    QHash<QString, QList<ItemAt>> byState;
    for (const ItemAt& row : lists_.shown) byState[row.item.state()].append(row);
    // Rows keep their order from lists_.shown within each state. A state without rows yields an
    // empty list, so its column is not left with the rows of the last refresh.
    for (KanbanColumn* column : columns_) column->setRows(byState.value(column->state()));
  } else if (mode == kCalendar) {
    // Unlike the protocol view, the calendar is made on the first visit and then kept, so later
    // refreshes only hand it new rows.
    if (!calendarView_) {
      calendarView_ = new CalendarView(m_, lists_.shown, lists_.filter, true, calendar_);
      calendar_->layout()->addWidget(calendarView_);
      calendar_->show();
    } else {
      calendarView_->setSource(lists_.shown, lists_.filter);
    }
    content_->setCurrentWidget(calendar_);
  } else if (mode == kProto) {
    if (!protocolView_) {
      protocolView_ = new ProtocolView(m_, protocol_);
      protocol_->layout()->addWidget(protocolView_);
    }
    content_->setCurrentWidget(protocol_);
  } else {
    content_->setCurrentWidget(table_);
    // Any grouping other than "meet" falls back to dates.
    table_->setGroups(m_.taskGroup() == QLatin1String("meet")
                          ? meetGroups(lists_.shown, m_.items(), looseTasks,
                                       [this](const QString& t) { return m_.name(t); })
                          : dateGroups(lists_.shown, m_.today()));
  }
}

// Defined here because QPointer casts from QObject, which needs the full ProtocolView type, and
// the header only declares it.
ProtocolView* AllTasks::protocolView() const {
  return protocolView_;
}

// The pills are rebuilt only when the first four names or their order change. A fifth name joining
// behind them changes nothing, and picking a person merely moves the highlight instead of deleting
// the pill just clicked.
void AllTasks::refreshPeople() {
  const QStringList names = lists_.people.mid(0, peoplePillCount);
  if (names != shownPeople_) {
    qDeleteAll(people_);
    people_.clear();
    for (const QString& name : names) {
      auto* pill = new Pill(
          name, false, [this, name] { m_.allWho.set(name); }, peopleBox_);
      peopleBox_->layout()->addWidget(pill);
      people_ << pill;
    }
    shownPeople_ = names;
  }
  // An empty filter equals no name, so every person pill goes off. A chosen person beyond the
  // first four leaves both these pills and the everyone pill off.
  for (Pill* pill : people_) pill->setOn(m_.allWho() == pill->text());
}

// One menu is reused, and clearing it deletes its former actions, so an action taken from an
// earlier call must not be kept.
QMenu* AllTasks::meetMenu() {
  if (!menu_) menu_ = new QMenu(this);
  menu_->clear();
  const QString looseTasks = globals().looseTasks;
  const std::optional<QString>& filter = lists_.filter;
  // A new meeting also drops the person filter, so someone picked under one meeting does not go on
  // narrowing the next. The actions hold copies of this lambda, as it ends with the method.
  const auto choose = [this](const std::optional<QString>& t) {
    m_.allMeet.set(t);
    m_.allWho.set(std::nullopt);
  };
  menu_->addAction((filter ? QString() : kCheck) + QStringLiteral("Усі зустрічі"), this,
                   [choose] { choose(std::nullopt); });
  menu_->addSeparator();
  const QHash<QString, int> open = openCounts(lists_.tasks);
  QSet<QString> withTasks;
  for (const ItemAt& row : lists_.tasks) withTasks.insert(row.t);
  for (const QString& t : m_.items()) {
    // The menu follows the model's order and passes over meetings without tasks. One that has
    // tasks but no entry in open is still listed, with 0.
    if (!withTasks.contains(t)) continue;
    const QString text = (filter == t ? kCheck : QString()) + m_.name(t) + QStringLiteral(" · ") +
                         QString::number(open.value(t));
    menu_->addAction(menuText(text), this, [choose, t] { choose(t); });
  }
  if (withTasks.contains(looseTasks)) {
    menu_->addSeparator();
    const QString text = (filter == looseTasks ? kCheck : QString()) + QStringLiteral("Без зустрічі · ") +
                         QString::number(open.value(looseTasks));
    menu_->addAction(text, this, [choose, looseTasks] { choose(looseTasks); });
  }
  return menu_;
}

// Closing the popover deletes it and the form inside it; adding_ and form_ are QPointers and then
// turn null by themselves.
void AllTasks::openNewTask() {
  if (adding_) adding_->deleteLater();
  auto* pop = new Popover(newTask_);
  pop->setContentsMargins(0, 0, 0, 0);
  pop->setAttribute(Qt::WA_DeleteOnClose);
  TaskFormStart start;
  const std::optional<QString>& filter = lists_.filter;
  // The form starts with the filtered meeting. The id for tasks without a meeting is not a
  // meeting, so it is not passed on.
  if (filter && *filter != globals().looseTasks) start.meet = filter;
  // The form's callback holds a guarded pointer, so a call that comes after the popover is gone
  // does nothing.
  QPointer<Popover> guard(pop);
  form_ = new TaskForm(
      m_, start,
      [guard] {
        if (guard) guard->close();
      },
      pop);
  auto* box = new QVBoxLayout(pop);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(form_);
  adding_ = pop;
  pop->popUp();
  form_->nameField()->setFocus();
}

}  // namespace nork
