// The calendar screen on a model in a temporary home: the entry lines of each
// kind and what their clicks open, the month cells with their overflow menu,
// the hour grid's placing of meetings, the create popovers of days and hours,
// the planned meeting's sheet, and where the screen is shown.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/kinds.h"
#include "hub/sync_records.h"
#include "model/model.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "ui/board/all_tasks.h"
#include "ui/board/task_form.h"
#include "ui/calendar/calendar_view.h"
#include "ui/calendar/create_form.h"
#include "ui/calendar/entry_line.h"
#include "ui/calendar/month_grid.h"
#include "ui/calendar/time_grid.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/popover.h"
#include "ui/protocol/plan_form.h"
#include "ui/window/root.h"

namespace nork::test {
namespace {

using calendar::Entry;

// The due is written as dd.MM.yyyy, unlike the ISO days of plans and cells. Without a status the
// field stays unset, which a line draws as an open task.
MeetItem task(const QString& title, const QString& who, const QString& due,
              const std::optional<QString>& status = std::nullopt) {
  MeetItem item(QString(kind::task), true, title, "", who, due);
  item.status = status;
  return item;
}

// An omitted who or proof stays nullopt and is not turned into an empty string, so a test can try
// both forms and expect the same tooltip from them.
Discuss talk(qint64 row, const QString& name, const std::optional<QString>& who = std::nullopt,
             const std::optional<QString>& proof = std::nullopt) {
  Discuss d;
  d.row = row;
  d.name = name;
  d.who = who;
  d.proof_need = proof;
  return d;
}

// Holds the calendar's shared state at a known point: today is Wednesday 12 March 2025, the month
// shown is March and the scope is the month. Tests change these model values, or click what
// changes them, and then look at the view built on the same model.
class CalendarViewTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    loose = globals().looseTasks;
    m->today = [] { return QDate(2025, 3, 12); };
    m->calMonth.set(QDate(2025, 3, 1).startOfDay());
    m->calDate.set(QDate(2025, 3, 12).startOfDay());
    m->calScope.set("month");
  }

  // The view works on the fixture's model by reference, so the caller's unique_ptr lets it go at
  // the end of the test body, before the fixture is torn down.
  std::unique_ptr<CalendarView> view(const QList<ItemAt>& tasks = {}, bool embedded = false) {
    auto v = std::make_unique<CalendarView>(*m, tasks, std::nullopt, embedded);
    v->resize(1100, 900);
    v->show();
    return v;
  }
  // Queued events are delivered first and the refresh is then run directly, without waiting for
  // the view's own update. The body may be a new widget afterwards, so a grid has to be fetched
  // again. An open create form holds the rebuild back, and the new entries then appear after it is
  // closed.
  static void settle(CalendarView& v) {
    QCoreApplication::processEvents();
    v.refresh();
  }
  // Null when the body is the other kind of grid, which lets a test assert that the scope has
  // switched before it goes into the grid.
  static CalendarMonthGrid* month(CalendarView& v) { return dynamic_cast<CalendarMonthGrid*>(v.body()); }
  static CalendarTimeGrid* hours(CalendarView& v) { return dynamic_cast<CalendarTimeGrid*>(v.body()); }
  static void snapshot(QWidget& w, const QString& name) {
    const QString folder = qEnvironmentVariable("NORK_TEST_SNAPSHOTS");
    QCoreApplication::processEvents();  // the layouts of a new grid settle first
    if (!folder.isEmpty()) w.grab().save(folder + "/" + name);
  }

  QString loose;
};

TEST_F(CalendarViewTest, EachKindOfLineHasItsIconColoursAndTooltip) {
  const QString t = transcriber.transcript("2025-03-10 09-30 — Бюджет відділу");
  m->reload();
  // An empty symbol means that the 🗣 glyph is expected in its place, and a fill of nullopt that
  // the line has no background. `past` is handed to the line by its caller.
  struct Case {
    const char* name;
    Entry entry;
    bool past;
    QString symbol;
    QString text;
    QColor color;
    std::optional<QColor> fill;
    bool struck;
    QString tip;
  };
  const QString meeting = m->name(t);
  // A plan's line joins time and title with a space even when the time is empty, hence " Нарада";
  // its tooltip is the note, or the title when there is no note. A task's tooltip joins title and
  // assignee with " · " and leaves out whichever is empty. The status "blocked" on a past day
  // still counts as open and gets the alarm fill, while "done" is muted and struck through.
  const QList<Case> cases = {
      {"meeting", Entry{calendar::MeetAt{t, "09:30"}}, false, "waveform", "09:30 " + meeting, navy,
       colorHex(0xDBE7F3), false, meeting},
      {"plan with a note", Entry{PlanMeet{"P1", "2025-03-14", "10:00", "Нарада з бюджету", "Взяти звіт"}},
       false, "calendar.badge.clock", "10:00 Нарада з бюджету", navy, std::nullopt, false, "Взяти звіт"},
      {"plan without note or time", Entry{PlanMeet{"P2", "2025-03-14", "", "Нарада", ""}}, false,
       "calendar.badge.clock", " Нарада", navy, std::nullopt, false, "Нарада"},
      {"discussion item, bare", Entry{talk(7, "Закупівля")}, false, "", "Закупівля", colorHex(0x5B21B6),
       colorHex(0xEDE9FE), false, "На нараду: Закупівля"},
      {"discussion item, whole", Entry{talk(8, "Сервер", QString("Оля"), QString("звіт"))}, false, "",
       "Сервер", colorHex(0x5B21B6), colorHex(0xEDE9FE), false, "На нараду: Сервер — Оля · чекає здачі"},
      {"discussion item, empty who and proof", Entry{talk(9, "Сервер", QString(""), QString(""))}, false, "",
       "Сервер", colorHex(0x5B21B6), colorHex(0xEDE9FE), false, "На нараду: Сервер"},
      {"done task on a past day", Entry{ItemAt{t, task("Звіт", "Оля", "10.03.2025", QString("done"))}}, true,
       "checkmark.circle.fill", "Звіт", muted, colorHex(0xE2E8F0), true, "Звіт · Оля"},
      {"open task on a past day", Entry{ItemAt{t, task("Звіт", "Оля", "10.03.2025", QString("blocked"))}},
       true, "exclamationmark.circle.fill", "Звіт", Qt::white, alarm, false, "Звіт · Оля"},
      {"open task today", Entry{ItemAt{t, task("Звіт", "Оля", "12.03.2025")}}, false, "circle", "Звіт",
       Qt::white, navy, false, "Звіт · Оля"},
      {"task with nothing", Entry{ItemAt{loose, task("", "", "12.03.2025")}}, false, "circle", "", Qt::white,
       navy, false, ""},
      {"task with only a who", Entry{ItemAt{loose, task("", "Петро Іваненко", "12.03.2025")}}, false,
       "circle", "", Qt::white, navy, false, "Петро Іваненко"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CalendarLine line(*m, c.entry, c.past, {});
    const CalendarLineLook& look = line.look();
    EXPECT_EQ(look.symbol, c.symbol);
    EXPECT_EQ(look.glyph, c.symbol.isEmpty() ? QString("🗣") : QString());
    EXPECT_EQ(look.text, c.text);
    EXPECT_EQ(look.color, c.color);
    EXPECT_EQ(look.fill, c.fill);
    EXPECT_EQ(look.struck, c.struck);
    EXPECT_EQ(line.toolTip(), c.tip);
    // Rendering the line runs its painting for each kind, which reading the look alone would not
    // do.
    EXPECT_FALSE(line.grab().isNull());
  }
}

TEST_F(CalendarViewTest, ClicksOpenTheMeetingTheCardThePlanOrTheHubPage) {
  const QString t = transcriber.transcript("2025-03-10 09-30 — Бюджет відділу");
  m->reload();
  const MeetItem item = task("Звіт", "Оля", "10.03.2025");
  std::optional<PlanMeet> picked;
  // The line lives for one click, so whatever the click does has to be found in the model or in
  // `picked` afterwards.
  auto click = [&](const Entry& entry) {
    CalendarLine line(*m, entry, false, [&](const PlanMeet& p) { picked = p; });
    QTest::mouseClick(&line, Qt::LeftButton);
  };

  click(Entry{ItemAt{t, item}});
  EXPECT_EQ(m->card(), (CardRef{t, item.id}));

  const PlanMeet plan{"P1", "2025-03-14", "10:00", "Нарада", ""};
  click(Entry{plan});
  EXPECT_EQ(picked, plan);

  click(Entry{talk(42, "Закупівля")});
  ASSERT_TRUE(m->viewer());
  ASSERT_TRUE(m->viewer()->web);
  EXPECT_EQ(*m->viewer()->web, m->hubTaskURL(42));
  // The address ends in the row as a fragment and has no /api/ part: the click opens the hub's
  // page for the task, not its data interface.
  EXPECT_TRUE(m->viewer()->web->toString().endsWith("#task=42"));
  EXPECT_FALSE(m->viewer()->web->toString().contains("/api/"));
  EXPECT_FALSE(m->viewer()->live);
  EXPECT_TRUE(m->viewer()->files.isEmpty());

  // Cleared first, so that the selection found below can come from this click alone.
  m->selected.set(std::nullopt);
  click(Entry{calendar::MeetAt{t, "09:30"}});
  EXPECT_EQ(m->selected(), t);
}

class CalendarNoHub : public CalendarViewTest {
 protected:
  // gtest runs the constructor before SetUp(), so the base address is in place when the fixture is
  // set up. Its scheme is ftp, which gives no web page to open.
  CalendarNoHub() { hubBase_ = "ftp://хаб/api/"; }
};

TEST_F(CalendarNoHub, ADiscussionItemWithoutAWebAddressOpensNothing) {
  CalendarLine line(*m, Entry{talk(42, "Закупівля")}, false, {});
  QTest::mouseClick(&line, Qt::LeftButton);
  EXPECT_FALSE(m->viewer());
}

TEST_F(CalendarViewTest, AMonthCellShowsFourLinesAndTheRestInAMenu) {
  QList<ItemAt> tasks;
  // Three days around the limit of four lines: seven tasks on the 20th, exactly four on the 21st,
  // and one plus four on the 10th, which is a past day.
  for (int i = 1; i <= 7; ++i)
    tasks << ItemAt{loose, task("Задача " + QString::number(i), "Оля", "20.03.2025")};
  for (int i = 1; i <= 4; ++i)
    tasks << ItemAt{loose, task("Четверта " + QString::number(i), "Оля", "21.03.2025")};
  tasks << ItemAt{loose, task("П'ята", "", "10.03.2025")};
  for (int i = 1; i <= 4; ++i)
    tasks << ItemAt{loose, task("Ще одна " + QString::number(i), "", "10.03.2025")};
  auto v = view(tasks);
  CalendarMonthGrid* grid = month(*v);
  ASSERT_TRUE(grid);

  // March 2025 begins on a Saturday: five blanks, no day of February.
  int blanks = 0;
  while (!grid->cells()[blanks]) ++blanks;
  EXPECT_EQ(blanks, 5);
  EXPECT_EQ(grid->cells()[5]->key(), "2025-03-01");
  // Five blanks and the 31 days of March make 36 cells, which need six rows of seven: 42.
  EXPECT_EQ(grid->cells().size(), 42);

  CalendarDayCell* four = grid->cell("2025-03-21");
  EXPECT_EQ(four->lines().size(), 4);
  EXPECT_EQ(four->count(), "");
  EXPECT_FALSE(four->more());

  CalendarDayCell* seven = grid->cell("2025-03-20");
  EXPECT_EQ(seven->lines().size(), 4);
  // The count is the day's total, while the menu holds what the four lines leave out: 7 − 4 = 3.
  EXPECT_EQ(seven->count(), "7");
  ASSERT_TRUE(seven->more());
  EXPECT_EQ(seven->more()->text(), "ще 3");
  QStringList items;
  for (QAction* a : seven->more()->menu()->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"☐ Задача 5", "☐ Задача 6", "☐ Задача 7"}));
  // Action 1 is the second hidden entry, the sixth task of the day, so the card must be that of
  // tasks[5]. The menu goes on in the order in which the lines stopped.
  seven->more()->menu()->actions()[1]->trigger();
  EXPECT_EQ(m->card(), (CardRef{loose, tasks[5].item.id}));

  // Five is the first count with a menu; a past day draws its tasks as overdue.
  CalendarDayCell* five = grid->cell("2025-03-10");
  EXPECT_EQ(five->count(), "5");
  ASSERT_TRUE(five->more());
  EXPECT_EQ(five->more()->text(), "ще 1");
  EXPECT_TRUE(five->past());
  EXPECT_EQ(five->lines()[0]->look().symbol, "exclamationmark.circle.fill");
  EXPECT_FALSE(seven->past());
  EXPECT_EQ(seven->lines()[0]->look().symbol, "circle");
  snapshot(*v, "calendar_month.png");
}

TEST_F(CalendarViewTest, AnOpenOverflowMenuOutlastsAModelChange) {
  QList<ItemAt> tasks;
  for (int i = 1; i <= 6; ++i)
    tasks << ItemAt{loose, task("Задача " + QString::number(i), "Оля", "20.03.2025")};
  auto v = view(tasks);
  // QPointer turns null when its widget is deleted, so the checks below can tell a menu that was
  // kept from one that a rebuild destroyed with its cell.
  QPointer<QToolButton> more = month(*v)->cell("2025-03-20")->more();
  QPointer<QMenu> menu = more->menu();
  menu->popup(more->mapToGlobal(QPoint(0, more->height())));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
  m->plans.set({{"P", "2025-03-21", "09:00", "Нарада", ""}});
  // The refresh the change asks for, run now instead of waited for.
  v->refresh();
  QCoreApplication::processEvents();
  ASSERT_TRUE(menu);
  EXPECT_TRUE(menu->isVisible());
  menu->close();
  // Closing the menu lets the held change through. The grid is looked up again in each poll, since
  // the rebuild may replace it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return month(*v)->cell("2025-03-21")->lines().size() == 1; }));
}

TEST_F(CalendarViewTest, OverflowMenuTextsFollowTheKind) {
  const QString t = transcriber.transcript("2025-03-10 09-30 — Бюджет відділу");
  m->reload();
  EXPECT_EQ(calendarMenuText(*m, Entry{calendar::MeetAt{t, "09:30"}}), "09:30 " + m->name(t));
  EXPECT_EQ(calendarMenuText(*m, Entry{ItemAt{t, task("Звіт", "Оля", "")}}), "☐ Звіт");
  EXPECT_EQ(calendarMenuText(*m, Entry{PlanMeet{"P", "2025-03-14", "10:00", "Нарада", ""}}),
            "🗓 10:00 Нарада");
  EXPECT_EQ(calendarMenuText(*m, Entry{talk(3, "Закупівля")}), "🗣 Закупівля");
}

TEST_F(CalendarViewTest, TodayPickedAndWeekendCellsAreMarked) {
  // A picked day other than today shows that the two marks are set independently. Past means
  // strictly before today, so the 11th is past and the 12th is not; 15 and 16 March 2025 are a
  // Saturday and a Sunday.
  m->calDay.set("2025-03-20");
  auto v = view();
  CalendarMonthGrid* grid = month(*v);
  EXPECT_TRUE(grid->cell("2025-03-12")->today());
  EXPECT_FALSE(grid->cell("2025-03-12")->picked());
  EXPECT_TRUE(grid->cell("2025-03-20")->picked());
  EXPECT_TRUE(grid->cell("2025-03-15")->weekend());
  EXPECT_TRUE(grid->cell("2025-03-16")->weekend());
  EXPECT_FALSE(grid->cell("2025-03-17")->weekend());
  EXPECT_TRUE(grid->cell("2025-03-11")->past());
  EXPECT_FALSE(grid->cell("2025-03-12")->past());
}

TEST_F(CalendarViewTest, TheToolbarMovesAndSwitchesTheSharedState) {
  auto v = view();
  EXPECT_EQ(v->title()->text(), "Березень 2025");
  ASSERT_EQ(v->scopes().size(), 3);
  EXPECT_EQ(v->scopes()[0]->text(), "Місяць");
  EXPECT_TRUE(v->scopes()[0]->on());

  m->calDay.set("2025-03-20");
  // The week is taken from the picked day, not from today: 20 March is a Thursday, so its week
  // runs from Monday the 17th to Sunday the 23rd, while the 12th would give 10 to 16.
  v->scopes()[1]->click();
  settle(*v);
  EXPECT_EQ(m->calScope(), "week");
  EXPECT_EQ(v->title()->text(), "17 – 23 березня 2025");
  ASSERT_TRUE(hours(*v));
  EXPECT_EQ(hours(*v)->columns().size(), 7);
  EXPECT_TRUE(v->scopes()[1]->on());

  v->forwardButton()->click();
  settle(*v);
  EXPECT_EQ(v->title()->text(), "24 – 30 березня 2025");
  // The step moved by a whole week and kept the weekday: Thursday the 20th became Thursday the
  // 27th, which the day scope now shows.
  v->scopes()[2]->click();
  settle(*v);
  EXPECT_EQ(v->title()->text(), "Четвер, 27 березня");
  EXPECT_EQ(hours(*v)->columns().size(), 1);

  v->todayButton()->click();
  settle(*v);
  EXPECT_EQ(v->title()->text(), "Середа, 12 березня");
  // Going to today also drops the picked day; an empty string means that none is picked.
  EXPECT_EQ(m->calDay(), "");

  // A scope the switch does not know shows the week, with no pill lit.
  m->calScope.set("рік");
  settle(*v);
  EXPECT_EQ(hours(*v)->columns().size(), 7);
  for (Pill* pill : v->scopes()) EXPECT_FALSE(pill->on());
}

// The steps and the day's "+" carry only a symbol: a screen reader gets their
// names, and their accessible action does what a click does.
TEST_F(CalendarViewTest, TheStepsAndTheDaysPlusAreNamedAndWorkThroughTheAccessibleAction) {
  const auto named = [](QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
  };
  // The ASSERT returns from the lambda, not from the test. The action may take effect only after
  // more events have run, as Qt's own buttons animate the click, which is why the results are
  // awaited with qWaitFor.
  const auto press = [](QWidget* w) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_TRUE(a && a->actionInterface());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  };
  auto v = view();
  const struct {
    const char* scope;
    const char* back;
    const char* forward;
  } scopes[] = {{"month", "Попередній місяць", "Наступний місяць"},
                {"week", "Попередній тиждень", "Наступний тиждень"},
                {"day", "Попередній день", "Наступний день"}};
  for (const auto& s : scopes) {
    SCOPED_TRACE(s.scope);
    m->calScope.set(s.scope);
    settle(*v);
    EXPECT_EQ(named(v->backButton()), s.back);
    EXPECT_EQ(named(v->forwardButton()), s.forward);
  }
  m->calScope.set("month");
  settle(*v);
  press(v->forwardButton());
  EXPECT_TRUE(QTest::qWaitFor([&] { return v->title()->text() == "Квітень 2025"; }))
      << v->title()->text().toStdString();

  m->calScope.set("week");
  settle(*v);
  CalendarTimeGrid* grid = hours(*v);
  ASSERT_TRUE(grid);
  EXPECT_EQ(named(grid->heads()[2].plus), "Створити подію чи задачу на цей день");
  press(grid->heads()[2].plus);
  EXPECT_TRUE(QTest::qWaitFor([&] { return v->createPopover() != nullptr; }));
}

// Calls the placing function alone, without a model or a window. Starts are minutes since midnight
// and an hour is 46 pixels high from 7:00 on, below one pixel of gap: 10:30 is 630, so y = 1 + 46
// × (630 − 420) / 60 = 162. A start before 7:00, such as 390, is held at y = 1.
TEST(CalendarBlocks, BlocksStandAtTheirStartAndShareTheWidthWithinAnHour) {
  struct Case {
    const char* name;
    QList<std::pair<QString, qint64>> timed;
    QList<QRectF> frames;
  };
  const double w = 120;
  // Blocks less than 60 minutes apart share the width; at 60 they do not. Each one counts its own
  // neighbours: in the chain a and c meet just b and get halves, 120 / 2 − 3 = 57, while b meets
  // both and gets the middle third, 120 / 3 − 3 = 37 at x = 1 + 40 = 41. Frames come back in the
  // order of the input, so the later 10:30 stays first in the first case.
  const QList<Case> cases = {
      {"10:30 and 9:00, apart", {{"a", 630}, {"b", 540}}, {{1, 162, 117, 43}, {1, 93, 117, 43}}},
      {"before seven and after nine", {{"a", 390}, {"b", 1335}}, {{1, 1, 117, 43}, {1, 702.5, 117, 43}}},
      {"59 minutes apart", {{"a", 540}, {"b", 599}}, {{1, 93, 57, 43}, {61, 93 + 46 * 59 / 60.0, 57, 43}}},
      {"60 minutes apart", {{"a", 540}, {"b", 600}}, {{1, 93, 117, 43}, {1, 139, 117, 43}}},
      {"a chain",
       {{"a", 540}, {"b", 580}, {"c", 620}},
       {{1, 93, 57, 43}, {41, 93 + 46 * 40 / 60.0, 37, 43}, {61, 93 + 46 * 80 / 60.0, 57, 43}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<QRectF> frames = calendarBlockFrames(c.timed, w);
    ASSERT_EQ(frames.size(), c.frames.size());
    for (int i = 0; i < frames.size(); ++i) {
      EXPECT_NEAR(frames[i].x(), c.frames[i].x(), 1e-9) << i;
      EXPECT_NEAR(frames[i].y(), c.frames[i].y(), 1e-9) << i;
      EXPECT_NEAR(frames[i].width(), c.frames[i].width(), 1e-9) << i;
      EXPECT_NEAR(frames[i].height(), c.frames[i].height(), 1e-9) << i;
    }
  }
}

TEST_F(CalendarViewTest, TheHourGridPlacesMeetingsAndHeadsCountTheRest) {
  const QString nine = transcriber.transcript("2025-03-12 09-00 — Планування");
  const QString half = transcriber.transcript("2025-03-12 10-30 — Бюджет відділу");
  m->reload();
  m->plans.set({{"P1", "2025-03-13", "14:00", "Нарада з постачальником", ""}});
  QList<ItemAt> tasks;
  // Fourteen tasks on one day exceed both limits used below: a head shows 4 lines in the week,
  // leaving 10, and 12 in a grid of one day, leaving 2.
  for (int i = 1; i <= 14; ++i)
    tasks << ItemAt{loose, task("Дедлайн " + QString::number(i), "", "11.03.2025")};
  calendar::Days byDay = calendar::byDay({m->items(), m->plans(), {}, tasks}, std::nullopt, m->today());

  // The current time is passed in as minutes since midnight, here 13:45, so the now line has a
  // known place whenever the test runs.
  CalendarTimeGrid week(*m, calendar::weekDays(QDate(2025, 3, 12)), byDay, "2025-03-12", 13 * 60 + 45, {});
  week.resize(1000, week.sizeHint().height());
  week.show();
  ASSERT_EQ(week.heads().size(), 7);
  EXPECT_EQ(week.heads()[1].lines.size(), 4);
  EXPECT_EQ(week.heads()[1].more, "ще 10");
  EXPECT_TRUE(week.heads()[1].lines[0]->look().symbol == "exclamationmark.circle.fill");  // a past day

  CalendarDayColumn* today = week.columns()[2];
  ASSERT_EQ(today->blocks().size(), 2);
  EXPECT_EQ(today->blocks()[0]->entry().id(), "m" + nine);
  EXPECT_EQ(today->blocks()[0]->geometry().y(), 93);
  EXPECT_EQ(today->blocks()[1]->geometry().y(), 162);
  EXPECT_EQ(today->blocks()[1]->geometry().height(), 43);
  EXPECT_EQ(today->slots().size(), 15);
  // The 15 slots begin at 7:00 and stand for an hour each, so index 7 is 14:00 and the last one is
  // 21:00.
  EXPECT_EQ(today->slots()[7]->toolTip(), "Створити о 14:00");
  ASSERT_TRUE(today->nowLine());
  EXPECT_EQ(today->nowLine()->geometry().y(), 311);  // 46 × 6.75 = 310.5
  for (CalendarDayColumn* other : week.columns()) {
    if (other != today) {
      EXPECT_FALSE(other->nowLine());
    }
  }
  ASSERT_EQ(week.columns()[3]->blocks().size(), 1);
  EXPECT_EQ(week.columns()[3]->blocks()[0]->toolTip(), "Нарада з постачальником");

  CalendarTimeGrid early(*m, {QDate(2025, 3, 12)}, byDay, "2025-03-12", 6 * 60 + 59, {});
  // 6:59 lies before the grid's first hour, so even today's column has no line.
  EXPECT_FALSE(early.columns()[0]->nowLine());

  CalendarTimeGrid day(*m, {QDate(2025, 3, 11)}, byDay, "2025-03-12", 600, {});
  EXPECT_EQ(day.heads()[0].lines.size(), 12);
  EXPECT_EQ(day.heads()[0].more, "ще 2");
}

TEST_F(CalendarViewTest, EachSlotOpensItsOwnCreateForm) {
  m->calScope.set("week");
  auto v = view();
  CalendarTimeGrid* grid = hours(*v);
  ASSERT_TRUE(grid);
  EXPECT_FALSE(v->creating("2025-03-14", std::nullopt));

  // The week begins on Monday the 10th, so index 4 is Friday the 14th. A ref without an hour
  // stands for the day as a whole, and creating() compares both parts: the same day with 10:00 is
  // another slot, even though the form proposes 10:00 as its time.
  QTest::mouseClick(grid->heads()[4].plus, Qt::LeftButton);
  EXPECT_EQ(v->create(), (calendar::CreateRef{"2025-03-14", std::nullopt}));
  EXPECT_TRUE(v->creating("2025-03-14", std::nullopt));
  EXPECT_FALSE(v->creating("2025-03-14", QString("10:00")));
  ASSERT_TRUE(v->createPopover());
  EXPECT_EQ(v->createPopover()->anchor(), grid->heads()[4].plus);
  auto* form = v->createPopover()->findChild<CreateForm*>();
  ASSERT_TRUE(form);
  auto* plan = dynamic_cast<PlanForm*>(form->shown());
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->timeField()->time(), QTime(10, 0));

  // Another slot's form replaces the open one.
  QPointer<Popover> first = v->createPopover();
  v->openCreate(grid->columns()[4]->slots()[7], {"2025-03-14", QString("14:00")});
  EXPECT_FALSE(first && first->isVisible());
  EXPECT_TRUE(v->creating("2025-03-14", QString("14:00")));
  EXPECT_FALSE(v->creating("2025-03-14", std::nullopt));
  form = v->createPopover()->findChild<CreateForm*>();
  EXPECT_EQ(dynamic_cast<PlanForm*>(form->shown())->timeField()->time(), QTime(14, 0));

  // The task side is the board's form with the day as deadline.
  form->taskChoice()->click();
  auto* taskForm = dynamic_cast<TaskForm*>(form->shown());
  ASSERT_TRUE(taskForm);
  EXPECT_EQ(taskForm->dueField()->date(), QDate(2025, 3, 14));
  EXPECT_TRUE(taskForm->dueSwitch()->isChecked());
  taskForm->nameField()->setText("Підготувати кошторис");
  taskForm->submit();
  // The ref is already empty when submit() returns, while the popover itself may need more events
  // to go away. The task belongs to no meeting and is stored under `loose`.
  EXPECT_FALSE(v->create());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !v->createPopover(); }));
  EXPECT_EQ(m->itemsOf(loose).size(), 1);

  // Dismissing the popover empties the slot.
  v->openCreate(grid->columns()[0]->slots()[0], {"2025-03-10", QString("07:00")});
  v->createPopover()->close();
  EXPECT_FALSE(v->create());
}

TEST_F(CalendarViewTest, MonthCellsPlusOpensTheDaysForm) {
  auto v = view();
  CalendarDayCell* cell = month(*v)->cell("2025-03-14");
  EXPECT_EQ(cell->plus()->toolTip(), "Створити подію чи задачу на цей день");
  QTest::mouseClick(cell->plus(), Qt::LeftButton);
  EXPECT_EQ(v->create(), (calendar::CreateRef{"2025-03-14", std::nullopt}));
  // A model change while the form is open leaves its anchor alone.
  m->plans.set({{"P", "2025-03-14", "09:00", "Нарада", ""}});
  settle(*v);
  ASSERT_TRUE(v->createPopover());
  EXPECT_EQ(v->createPopover()->anchor(), cell->plus());
  v->createPopover()->close();
  // The change held back by the open form arrives after the close. `cell` may be gone by then, so
  // the day's cell is fetched anew.
  EXPECT_TRUE(QTest::qWaitFor([&] { return month(*v)->cell("2025-03-14")->lines().size() == 1; }));
}

TEST_F(CalendarViewTest, ThePlanSheetShowsThePlanAndRemovesEveryCopyOfIt) {
  // Two plans share the id A, on the 14th and the 16th, so removal by id can be told from removal
  // of one entry. B has neither time nor note.
  m->plans.set({{"A", "2025-03-14", "10:00", "Нарада з бюджету", "Взяти звіт"},
                {"B", "2025-03-15", "", "Інша", ""},
                {"A", "2025-03-16", "11:00", "Копія", ""}});
  auto v = view();
  CalendarDayCell* cell = month(*v)->cell("2025-03-14");
  ASSERT_EQ(cell->lines().size(), 1);
  QTest::mouseClick(cell->lines()[0], Qt::LeftButton);
  ASSERT_TRUE(v->planSheet());
  EXPECT_EQ(v->pickedPlan()->id, "A");
  EXPECT_EQ(CalendarPlanSheet::dateLine(m->plans()[0]), "14.03.2025, 10:00");
  EXPECT_EQ(CalendarPlanSheet::dateLine(m->plans()[1]), "15.03.2025, ");
  ASSERT_TRUE(v->planSheet()->noteLabel());
  EXPECT_EQ(v->planSheet()->noteLabel()->text(), "Взяти звіт");
  snapshot(*v->planSheet(), "calendar_plan_sheet.png");

  v->planSheet()->closeButton()->click();
  EXPECT_FALSE(v->pickedPlan());
  EXPECT_EQ(m->plans().size(), 3);

  v->pickPlan(m->plans()[1]);
  EXPECT_FALSE(v->planSheet()->noteLabel());
  v->pickPlan(m->plans()[2]);
  // The copy of the 16th is picked, and the plan of the 14th goes with it. The shorter list is
  // expected both in the model and in the plans file, so the removal lasts beyond this model.
  v->planSheet()->removeButton()->click();
  EXPECT_FALSE(v->pickedPlan());
  const QList<PlanMeet> left{{"B", "2025-03-15", "", "Інша", ""}};
  EXPECT_EQ(m->plans(), left);
  EXPECT_EQ(loadPlans(globals().plansFile), left);
}

TEST_F(CalendarViewTest, TheScreenIsShownAloneWithPaddingAndInTheBoardWithout) {
  auto alone = view({}, false);
  EXPECT_EQ(alone->outer()->contentsMargins(), QMargins(24, 24, 24, 24));
  auto inside = view({}, true);
  EXPECT_EQ(inside->outer()->contentsMargins(), QMargins(0, 0, 0, 0));

  m->showCal.set(true);
  Root root(*m);
  root.resize(1200, 900);
  QCoreApplication::processEvents();
  auto* standalone = root.findChild<CalendarView*>();
  ASSERT_TRUE(standalone);
  EXPECT_EQ(standalone->outer()->contentsMargins(), QMargins(24, 24, 24, 24));

  // The board hands its own rows: a task of a meeting the board filters out is not shown.
  const QString t = transcriber.transcript("2025-03-10 09-30 — Бюджет відділу");
  m->reload();
  ASSERT_OK(m->saveItems(t, {task("Звіт", "Оля", "14.03.2025")}));
  // The board is filtered to the loose tasks, so both the meeting of the 10th and its task due on
  // the 14th have to stay out of the embedded calendar, although the model has them.
  m->allMeet.set(loose);
  m->taskMode.set("calendar");
  AllTasks board(*m);
  board.resize(1200, 900);
  ASSERT_TRUE(QTest::qWaitFor([&] { return board.calendarView() != nullptr; }));
  CalendarView* embedded = board.calendarView();
  EXPECT_EQ(embedded->outer()->contentsMargins(), QMargins(0, 0, 0, 0));
  settle(*embedded);
  EXPECT_TRUE(month(*embedded)->cell("2025-03-14")->lines().isEmpty());
  EXPECT_TRUE(month(*embedded)->cell("2025-03-10")->lines().isEmpty())
      << "only the filtered meeting is shown";

  m->allMeet.set(std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // Refreshing in each poll lets the check pass as soon as the board's unfiltered rows have
    // reached the calendar.
    settle(*embedded);
    return month(*embedded)->cell("2025-03-14")->lines().size() == 1;
  }));
}

TEST_F(CalendarViewTest, AWeekOfTwoHundredEntriesBuildsAndPaintsQuickly) {
  m->calScope.set("week");
  QList<PlanMeet> plans;
  QList<ItemAt> tasks;
  // The index spreads the entries over days, hours and quarters: i = 15 gives 11 March at 8:45,
  // from 15 % 7 = 1, 7 + 15 % 14 = 8 and 15 % 4 × 15 = 45. The hour is not padded, so times such
  // as 7:00 are covered too.
  for (int i = 0; i < 100; ++i) {
    const QString day = QDate(2025, 3, 10 + i % 7).toString("yyyy-MM-dd");
    plans << PlanMeet{"P" + QString::number(i), day,
                      QStringLiteral("%1:%2").arg(7 + i % 14).arg(i % 4 * 15, 2, 10, QChar('0')),
                      "Зустріч " + QString::number(i), ""};
    tasks << ItemAt{loose, task("Задача " + QString::number(i), "Оля",
                                QDate(2025, 3, 10 + i % 7).toString("dd.MM.yyyy"))};
  }
  m->plans.set(plans);
  auto v = view(tasks);
  QElapsedTimer clock;
  // The clock starts after the view is built and shown, so it measures one refresh, the pending
  // events and one full painting.
  clock.start();
  v->refresh();
  QCoreApplication::processEvents();
  const QImage image = v->grab().toImage();
  const qint64 ms = clock.elapsed();
  EXPECT_FALSE(image.isNull());
  int blocks = 0;
  for (CalendarDayColumn* c : hours(*v)->columns()) blocks += c->blocks().size();
  // One block for each plan; the hundred tasks have a day but no hour and add no blocks.
  EXPECT_EQ(blocks, 100);
  // Recorded in the test report in every build, while the limit below applies when NDEBUG is
  // defined.
  RecordProperty("ms", int(ms));
#ifdef NDEBUG
  // Generous for a busy machine; a build per cell or per entry would take seconds.
  EXPECT_LT(ms, 1500) << ms;
#endif
  snapshot(*v, "calendar_week.png");
  m->calScope.set("day");
  settle(*v);
  snapshot(*v, "calendar_day.png");
}

}  // namespace
}  // namespace nork::test
