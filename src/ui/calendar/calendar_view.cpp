/*
 * Draws the model's meetings, plans and tasks as a month grid or an hour grid, and opens the
 * create form and the sheet of a planned meeting. Model changes and finished reads call
 * soon_.ask(), which leads to refresh(); that sorts the entries by day and swaps in a new grid
 * widget. The grids reach back through two hooks, to openCreate and pickPlan. While a create form
 * is open the grid is left alone, because the form hangs on one of its buttons; stale_ remembers
 * the missed redraw, and closing the form asks for it.
 */
#include "ui/calendar/calendar_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async.h"
#include "core/days.h"
#include "core/kinds.h"
#include "model/model.h"
#include "tasks/item_queries.h"
#include "ui/calendar/create_form.h"
#include "ui/calendar/month_grid.h"
#include "ui/calendar/time_grid.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/text_button.h"

namespace nork {

namespace {

struct ScopeOption {
  // Compared with the model's calScope, so it has to match the values kept there.
  const char* key;
  const char* label;
};
// The pills are made in this order and refresh() pairs scopes_[i] with scopeOptions[i], so the two
// must keep the same order and length.
constexpr ScopeOption scopeOptions[] = {{"month", "Місяць"}, {"week", "Тиждень"}, {"day", "День"}};

struct LegendItem {
  const char* symbol;  // empty: the text alone
  const char* text;
  quint32 color;
};
constexpr LegendItem legendItems[] = {
    {"waveform", "Нарада", 0xFFFFFF},
    {"calendar.badge.clock", "Запланована", 0xFFFFFF},
    {"circle", "Дедлайн задачі", 0xFFFFFF},
    {"", "🗣 На нараду", 0xFFFFFF},
    {"exclamationmark.circle.fill", "Прострочено", 0xFCA5A5},
};

// With a symbol the button gets a fixed 30 by 28 box, as for the chevrons; without one it sizes to
// its text, as for "Сьогодні".
TextButton* toolButton(const QString& text, const QString& symbolName, QWidget* parent) {
  auto* button = new TextButton(text, kitFont(13, QFont::DemiBold), Qt::white, parent);
  button->setCursor(Qt::PointingHandCursor);
  if (!symbolName.isEmpty()) {
    button->setSymbol(symbolName, 13, 0);
    button->setAlignment(Qt::AlignCenter);
    button->setFixedSize(30, 28);
  }
  return button;
}

QWidget* legend(QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(14);
  for (const LegendItem& item : legendItems) {
    auto* label = new TextButton(QString::fromUtf8(item.text), kitFont(11, QFont::DemiBold),
                                 faded(colorHex(item.color), 0.85), row);
    // These are buttons used as captions: clicks pass through them and Tab skips them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    // An empty string begins with its terminating zero, so the test fails and no icon is set.
    if (*item.symbol) label->setSymbol(QString::fromLatin1(item.symbol), 11, 4);
    box->addWidget(label);
  }
  box->addStretch(1);
  return row;
}

QList<ItemAt> tasksOnly(const QList<ItemAt>& items) {
  QList<ItemAt> out;
  for (const ItemAt& at : items)
    if (at.item.kind == kind::task) out << at;
  return out;
}

}  // namespace

// The sheet keeps its own copy of the plan, so its contents do not depend on the model's list. It
// deletes itself on close; whoever holds it needs a QPointer, as CalendarView does.
CalendarPlanSheet::CalendarPlanSheet(Model& m, PlanMeet plan, QWidget* parent)
    : QDialog(parent), plan_(std::move(plan)) {
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedWidth(360);
  setStyleSheet(QStringLiteral("QDialog { background: white; }"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(18, 18, 18, 18);
  stack->setSpacing(8);
  QLabel* title = plainLabel(QStringLiteral("🗓 ") + plan_.title, kitFont(15, QFont::DemiBold), navy, this);
  title->setWordWrap(true);
  stack->addWidget(title);
  stack->addWidget(plainLabel(dateLine(plan_), kitFont(13), ink2, this));
  // For a plan without a note no label is made and noteLabel() stays null.
  if (!plan_.note.isEmpty()) {
    note_ = plainLabel(plan_.note, kitFont(13), ink, this);
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(note_);
  }
  auto* row = new QHBoxLayout;
  remove_ = new Action(
      QStringLiteral("Видалити"), false,
      [this, &m] {
        m.deletePlan(plan_.id);
        close();
      },
      this);
  close_ = new Action(
      QStringLiteral("Закрити"), true, [this] { close(); }, this);
  row->addWidget(remove_);
  row->addStretch(1);
  row->addWidget(close_);
  stack->addLayout(row);
}

QString CalendarPlanSheet::dateLine(const PlanMeet& plan) {
  // "2024-12-05" splits into 2024, 12, 05; reversed and joined with dots it gives "05.12.2024",
  // and a time of "09:30" follows after a comma.
  QStringList pieces = plan.day.split(u'-', Qt::SkipEmptyParts);
  std::reverse(pieces.begin(), pieces.end());
  return pieces.join(u'.') + QStringLiteral(", ") + plan.time;
}

// The reader copies the list of meetings into its job before the job starts, so the background
// work does not touch the model. Its result arrives in the second callback, which stores it and
// asks for a redraw.
CalendarView::CalendarView(Model& m, std::optional<QList<ItemAt>> tasks, std::optional<QString> meet,
                           bool embedded, QWidget* parent)
    : QWidget(parent),
      m_(m),
      tasks_(std::move(tasks)),
      meet_(std::move(meet)),
      reading_(
          this, [this] { return asyncRun([meetings = m_.items()] { return allItems(meetings); }); },
          [this](const QList<ItemAt>& items) {
            // The read returns items of other kinds as well; the calendar takes only tasks from
            // it.
            all_ = tasksOnly(items);
            loaded_ = true;
            soon_.ask();
          }) {
  setObjectName(QStringLiteral("calendarView"));
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll_->viewport()->setAutoFillBackground(false);
  slimScrollBar(scroll_);
  frame->addWidget(scroll_);

  auto* inner = new QWidget(scroll_);
  outer_ = new QVBoxLayout(inner);
  const int pad = embedded ? 0 : 24;
  outer_->setContentsMargins(pad, pad, pad, pad);
  outer_->setSpacing(12);

  auto* toolbar = new QHBoxLayout;
  toolbar->setSpacing(10);
  title_ = plainLabel(QString(), kitFont(24, QFont::Bold), Qt::white, inner);
  toolbar->addWidget(title_);
  toolbar->addStretch(1);
  auto* pills = new QHBoxLayout;
  pills->setSpacing(4);
  for (const ScopeOption& option : scopeOptions) {
    const QString key = QString::fromLatin1(option.key);
    auto* pill = new Pill(
        QString::fromUtf8(option.label), false, [this, key] { pickScope(key); }, inner);
    pills->addWidget(pill);
    // Kept in the order of scopeOptions, which refresh() relies on.
    scopes_ << pill;
  }
  toolbar->addLayout(pills);
  back_ = toolButton(QString(), QStringLiteral("chevron.left"), inner);
  today_ = toolButton(QStringLiteral("Сьогодні"), QString(), inner);
  forward_ = toolButton(QString(), QStringLiteral("chevron.right"), inner);
  toolbar->addWidget(back_);
  toolbar->addWidget(today_);
  toolbar->addWidget(forward_);
  connect(back_, &QAbstractButton::clicked, this, [this] { calendar::shift(m_, -1); });
  connect(forward_, &QAbstractButton::clicked, this, [this] { calendar::shift(m_, 1); });
  connect(today_, &QAbstractButton::clicked, this, [this] { calendar::goToday(m_); });
  outer_->addLayout(toolbar);
  outer_->addWidget(legend(inner));
  outer_->addStretch(1);
  scroll_->setWidget(inner);
  // setWidget turns the fill on; the backdrop shows through.
  inner->setAutoFillBackground(false);

  // Asks instead of redrawing at once, so several changes in one turn of the event loop end in one
  // new grid.
  observe(&m_,
          {ModelField::items, ModelField::plans, ModelField::discuss, ModelField::titles,
           ModelField::calMonth, ModelField::calDate, ModelField::calDay, ModelField::calScope},
          this, [this] { soon_.ask(); });
  // tasks_ is checked when the change arrives, not when the observer is set up, so setSource() can
  // switch this reading on or off later.
  observe(&m_, {ModelField::tick, ModelField::items}, this, [this] {
    if (!tasks_) reload();
  });
  loaded_ = tasks_.has_value();
  if (!tasks_) reload();
  // Called directly, so body() is already set when the constructor returns.
  refresh();
}

void CalendarView::setSource(std::optional<QList<ItemAt>> tasks, std::optional<QString> meet) {
  const bool own = !tasks;
  tasks_ = std::move(tasks);
  meet_ = std::move(meet);
  if (own && !loaded_) reload();
  loaded_ = loaded_ || !own;
  soon_.ask();
}

void CalendarView::reload() {
  reading_.ask();
}

calendar::Days CalendarView::entries() const {
  // Tasks handed over by the board replace the view's own reading entirely, even when that list is
  // empty.
  const calendar::Sources from{m_.items(), m_.plans(), m_.discuss(), tasks_ ? *tasks_ : all_};
  return calendar::byDay(from, meet_, m_.today());
}

void CalendarView::refresh() {
  soon_.done();
  // The grid holds the anchor of an open create form: it waits until that closes.
  if (popover_) {
    // The closed handler in openCreate() sees this flag and asks for the refresh.
    stale_ = true;
    return;
  }
  // Nor is a day's open overflow menu pulled away; the refresh comes once it closes.
  for (QObject* o = QApplication::activePopupWidget(); body_ && o; o = o->parent()) {
    // A menu opened from the grid has body_ among its parents; a popup from elsewhere does not,
    // and so does not hold up the refresh.
    if (o == body_) {
      // Tries again every 200 ms for as long as the menu stays open.
      QTimer::singleShot(200, this, [this] { soon_.ask(); });
      return;
    }
  }
  // Cleared only past both early returns, when the redraw is really going to happen.
  stale_ = false;
  const QString scope = m_.calScope();
  title_->setText(calendar::heading(scope, m_.calMonth().date(), m_.calDate().date()));
  for (int i = 0; i < scopes_.size(); ++i) scopes_[i]->setOn(scope == QLatin1String(scopeOptions[i].key));
  // The chevrons carry only a symbol; a screen reader names the step they take.
  const bool month = scope == QLatin1String("month");
  const bool week = scope == QLatin1String("week");
  back_->setAccessibleName(month  ? QStringLiteral("Попередній місяць")
                           : week ? QStringLiteral("Попередній тиждень")
                                  : QStringLiteral("Попередній день"));
  forward_->setAccessibleName(month  ? QStringLiteral("Наступний місяць")
                              : week ? QStringLiteral("Наступний тиждень")
                                     : QStringLiteral("Наступний день"));

  const calendar::Days byDay = entries();
  const QString todayKey = dayText(m_.today());
  const CalendarHooks hooks{
      [this](QWidget* anchor, const calendar::CreateRef& slot) { openCreate(anchor, slot); },
      [this](const PlanMeet& plan) { pickPlan(plan); }};
  QWidget* next;
  if (scope == QLatin1String("month")) {
    next = new CalendarMonthGrid(m_, m_.calMonth().date(), byDay, todayKey, hooks, scroll_->widget());
  } else {
    // A single day uses the same hour grid as a week, with a list of one date.
    const QList<QDate> days = scope == QLatin1String("day") ? QList<QDate>{m_.calDate().date()}
                                                            : calendar::weekDays(m_.calDate().date());
    const QTime now = QTime::currentTime();
    // The current time is passed as minutes since midnight: 14:35 becomes 14 * 60 + 35 = 875.
    next = new CalendarTimeGrid(m_, days, byDay, todayKey, now.hour() * 60 + now.minute(), hooks,
                                scroll_->widget());
  }
  if (body_) {
    // replaceWidget returns the old layout item, which now belongs to the caller; deleting it does
    // not delete the widget it held.
    delete outer_->replaceWidget(body_, next);
    body_->hide();
    // Deleted later, since the refresh may have been set off from a handler of the old grid that
    // is still running.
    body_->deleteLater();
  } else {
    // Index 2 lies after the toolbar and the legend and before the stretch, which keeps a short
    // grid at the top.
    outer_->insertWidget(2, next);
  }
  next->show();
  body_ = next;
}

void CalendarView::pickScope(const QString& scope) {
  calendar::switchScope(m_, scope);
}

bool CalendarView::creating(const QString& day, const std::optional<QString>& time) const {
  // Both day and time must match: the slot of a whole day, with no time, differs from the 10:00
  // slot of that day.
  return create_ && *create_ == calendar::CreateRef{day, time};
}

void CalendarView::stopCreating() {
  // Cleared before closing, so creating() is already false while the closed handler runs.
  create_.reset();
  if (popover_) popover_->close();
}

void CalendarView::openCreate(QWidget* anchor, const calendar::CreateRef& slot) {
  if (popover_) {
    QPointer<Popover> old = popover_;
    // Cleared before the old popover closes, so its handler finds that it is no longer the current
    // one and leaves create_ and stale_ alone. A redraw that was put off then waits for the new
    // form.
    popover_ = nullptr;
    old->close();
  }
  create_ = slot;
  auto* pop = new Popover(anchor);
  pop->setContentsMargins(0, 0, 0, 0);
  // The form's callback may come after the popover is gone; the guard is null by then and nothing
  // happens.
  QPointer<Popover> guard(pop);
  // A form may end itself inside its own button press: hide now, delete later.
  auto* form = new CreateForm(
      m_, slot.day, slot.time,
      [guard] {
        if (guard) guard->close();
      },
      pop);
  auto* box = new QVBoxLayout(pop);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(form);
  // Each popover deletes itself here, but only the current one may clear the shared state, which
  // by now could belong to a newer form.
  connect(pop, &Popover::closed, this, [this, pop, slot] {
    pop->deleteLater();
    if (popover_ == pop) {
      popover_ = nullptr;
      if (create_ == slot) create_.reset();
      if (stale_) soon_.ask();
    }
  });
  // Set before the popover shows, so a refresh from here on leaves the anchor's grid in place.
  popover_ = pop;
  pop->popUp();
}

void CalendarView::pickPlan(const PlanMeet& plan) {
  // Closing the old sheet runs its finished handler, which resets picked_. The new plan is
  // therefore stored only afterwards; the other way round it would be lost.
  if (sheet_) sheet_->close();
  picked_ = plan;
  auto* sheet = new CalendarPlanSheet(m_, plan, this);
  connect(sheet, &QDialog::finished, this, [this, sheet] {
    // An older sheet that finishes late must not clear the plan of the sheet that replaced it.
    if (sheet_ == sheet) {
      picked_.reset();
      sheet_ = nullptr;
    }
  });
  sheet_ = sheet;
  // open() returns at once; the result comes through the finished handler above.
  sheet->open();
}

}  // namespace nork
