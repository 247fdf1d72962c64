// The sidebar's small month on a model in a temporary home: its cells, the
// marks that real meeting and items files give, the picked and today looks,
// the month steps, and the way into the board's calendar.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "core/globals.h"
#include "model/model.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "ui/calendar/mini_calendar.h"

namespace nork::test {
namespace {

// Checks the small month against the model it shares with the board. Each test prepares the model,
// builds the view on it and then changes either side: a new month, picked day or item status must
// show in the cells, and a click must show in the model. Today is pinned to 12 March 2026 and the
// month to March, so the results do not depend on the clock. Helpers find a cell by its day number
// and list the marked days in cell order.
class MiniCalendarTest : public ModelFixture {
 protected:
  // The base set-up runs first, because the lines after it already use the model.
  void SetUp() override {
    ModelFixture::SetUp();
    m->today = [] { return QDate(2026, 3, 12); };
    m->calMonth.set(QDate(2026, 3, 1).startOfDay());
  }

  // Day numbers are unique within one month, so the first match is the right cell. A day the month
  // lacks gives null, which callers do not check, so ask only for days in the shown month.
  MiniDay* cell(MiniCalendar& view, int day) {
    for (MiniDay* c : view.dayCells())
      if (c->day().day() == day) return c;
    return nullptr;
  }

  QStringList markedOf(MiniCalendar& view) {
    QStringList out;
    for (MiniDay* c : view.dayCells())
      if (c->marked()) out << QString::number(c->day().day());
    return out;
  }
};

TEST_F(MiniCalendarTest, CellsStartOnMondayAndEndWithTheMonth) {
  MiniCalendar view(*m);
  EXPECT_EQ(view.title(), "Березень 2026");
  EXPECT_EQ(view.titleButton()->text(), "Березень 2026");
  EXPECT_EQ(view.titleButton()->toolTip(), "Відкрити календар");
  EXPECT_EQ(view.blanks(), 6);  // 1 March 2026 is a Sunday
  EXPECT_EQ(view.dayCells().size(), 31);

  // The view already exists, so this also checks that it follows the model. Blanks are the weekday
  // of the 1st less one, counted from Monday as 1: Sunday gives 7 - 1 = 6, Monday gives 1 - 1 = 0.
  m->calMonth.set(QDate(2027, 2, 1).startOfDay());  // a Monday
  EXPECT_EQ(view.title(), "Лютий 2027");
  EXPECT_EQ(view.blanks(), 0);
  EXPECT_EQ(view.dayCells().size(), 28);
}

TEST_F(MiniCalendarTest, MarksMeetingsPlansAndOpenTasksButNotDoneOnes) {
  const QString t = transcriber.transcript("2026-03-02 10-00 — Нарада");
  transcriber.transcript("2026-03-03 10");  // too short for the calendar, enough here
  transcriber.transcript("Нарада без дати");
  m->reload();
  // Status and the done flag are set apart, since an item may carry either or neither. With no
  // status, a done flag of true still counts as done, as on the 23rd, while an item with neither
  // counts as open, as on the 24th.
  auto task = [&](const QString& due, const std::optional<QString>& status, std::optional<bool> done = {}) {
    MeetItem item(QString(kind::task), true, "Задача " + due, "", "Оля", due);
    item.status = status;
    item.done = done;
    return item;
  };
  ASSERT_OK(m->saveItems(t, {task("20.03.2026", QString("blocked")), task("21.03.2026", QString("progress")),
                             task("22.03.2026", QString("done")), task("23.03.2026", std::nullopt, true),
                             task("24.03.2026", std::nullopt)}));
  m->plans.set({{"P", "2026-03-09", "10:00", "План", ""}});

  MiniCalendar view(*m);
  // Days 2 and 3 come from the meetings, 9 from the plan, and 20, 21 and 24 from open tasks; the
  // undated meeting adds nothing.
  EXPECT_EQ(markedOf(view), (QStringList{"2", "3", "9", "20", "21", "24"}));

  // Marking the last open task done takes its mark away at once.
  m->updateItem(t, m->itemsOf(t).last().id, std::nullopt, [](MeetItem& i) { i.status = QString("done"); });
  // The last item saved is the one due on the 24th, so just that mark goes, in the same view and
  // without a reload.
  EXPECT_EQ(markedOf(view), (QStringList{"2", "3", "9", "20", "21"}));
}

TEST_F(MiniCalendarTest, TodayLooksLikeTodayEvenWhenPicked) {
  MiniCalendar view(*m);
  EXPECT_TRUE(cell(view, 12)->today());
  EXPECT_FALSE(cell(view, 11)->today());
  m->calDay.set("2026-03-12");
  EXPECT_TRUE(cell(view, 12)->today());
  EXPECT_TRUE(cell(view, 12)->picked());
  // Picking another day moves the pick off the 12th, so one click never leaves both days picked.
  m->calDay.set("2026-03-13");
  EXPECT_TRUE(cell(view, 13)->picked());
  EXPECT_FALSE(cell(view, 12)->picked());
}

TEST_F(MiniCalendarTest, ADayOrTheTitleOpensTheBoardInCalendarMode) {
  const QString t = transcriber.transcript("2026-03-02 10-00 — Нарада");
  m->reload();
  // The filters and the calendar flag start at values the click has to clear; left at their
  // defaults, the checks below could pass without any work done.
  m->allMeet.set(t);
  m->allWho.set(QString("Оля"));
  m->showCal.set(true);
  MiniCalendar view(*m);
  // The flag set above is not enough for this: it turns true only after the click has opened the
  // board in calendar mode.
  EXPECT_FALSE(view.calOn());

  QTest::mouseClick(cell(view, 17), Qt::LeftButton);
  EXPECT_EQ(m->calDay(), "2026-03-17");
  EXPECT_TRUE(m->showAll());
  EXPECT_FALSE(m->showCal());
  EXPECT_EQ(m->allMeet(), std::nullopt);
  EXPECT_EQ(m->allWho(), std::nullopt);
  EXPECT_EQ(m->taskMode(), "calendar");
  // The mode is kept in the settings as well as in the model, so both are checked.
  EXPECT_EQ(settings::taskMode.value(), "calendar");
  EXPECT_TRUE(view.calOn());

  // Undoes what the day click did, so that the title has to open the board and set the mode by
  // itself.
  m->showAll.set(false);
  m->taskMode.set("table");
  view.titleButton()->click();
  EXPECT_TRUE(m->showAll());
  EXPECT_EQ(m->taskMode(), "calendar");
  EXPECT_EQ(m->calDay(), "2026-03-17");  // the title leaves the picked day alone
}

TEST_F(MiniCalendarTest, StepsMoveTheSharedMonthAcrossTheYear) {
  m->calMonth.set(QDate(2026, 1, 1).startOfDay());
  MiniCalendar view(*m);
  view.backButton()->click();
  EXPECT_EQ(m->calMonth(), QDate(2025, 12, 1).startOfDay());
  EXPECT_EQ(view.title(), "Грудень 2025");
  EXPECT_EQ(view.dayCells().size(), 31);
  view.forwardButton()->click();
  // Two steps from December 2025 pass January and land on February 2026, which has 28 days, so the
  // year turns in both directions.
  view.forwardButton()->click();
  EXPECT_EQ(m->calMonth(), QDate(2026, 2, 1).startOfDay());
  EXPECT_EQ(view.dayCells().size(), 28);
  // They carry only a chevron: a screen reader reads their names.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(view.backButton())->text(QAccessible::Name),
            "Попередній місяць");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(view.forwardButton())->text(QAccessible::Name),
            "Наступний місяць");
}

TEST_F(MiniCalendarTest, RendersAtTheSidebarsWidth) {
  transcriber.transcript("2026-03-02 10-00 — Нарада");
  m->reload();
  m->calDay.set("2026-03-17");
  m->showAll.set(true);
  m->taskMode.set("calendar");
  MiniCalendar view(*m);
  view.resize(250, view.sizeHint().height());
  view.show();
  // Positions are read only once the window is exposed, when the layout has given the cells their
  // final places.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const QImage image = view.grab().toImage();
  EXPECT_EQ(image.width(), 250);
  // Every day and both arrows lie whole inside the sidebar's width, the days
  // of a week side by side without overlapping.
  const auto inView = [&](const QWidget* w) { return QRect(w->mapTo(&view, QPoint(0, 0)), w->size()); };
  ASSERT_EQ(view.dayCells().size(), 31);
  for (const QWidget* w :
       {static_cast<const QWidget*>(view.backButton()), static_cast<const QWidget*>(view.forwardButton())})
    EXPECT_TRUE(view.rect().contains(inView(w))) << w->metaObject()->className();
  for (qsizetype i = 0; i < view.dayCells().size(); ++i) {
    const QRect cell = inView(view.dayCells()[i]);
    EXPECT_TRUE(view.rect().contains(cell)) << "day " << i + 1;
    EXPECT_GT(cell.width(), 0) << "day " << i + 1;
    // An equal top means the same week, so the first cell of a new row is not compared with the
    // last of the row above. QRect::right() is left + width - 1: a cell at 0 with width 30 ends at
    // 29, and a neighbour starting at 30 passes.
    if (i > 0 && inView(view.dayCells()[i - 1]).top() == cell.top()) {
      EXPECT_GE(cell.left(), inView(view.dayCells()[i - 1]).right()) << "day " << i + 1;
    }
  }
  // The picture is written only when the variable names a folder; an ordinary run leaves no file
  // behind.
  const QString folder = qEnvironmentVariable("NORK_TEST_SNAPSHOTS");
  if (!folder.isEmpty()) image.save(folder + "/mini_calendar.png");
}

}  // namespace
}  // namespace nork::test
