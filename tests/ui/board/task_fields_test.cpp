// The assignee, due and state editors of a task: what their labels say and
// in which colour, what each choice writes into the items file with its
// history line, and which changes of a linked task reach the hub.
#include <gtest/gtest.h>

#include <QAction>
#include <QCalendarWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "core/constants.h"
#include "result_checks.h"
#include "scripted_dialogs.h"
#include "tasks/task_hub_fixture.h"
#include "ui/board/due_field.h"
#include "ui/board/state_menu.h"
#include "ui/board/who_field.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"

namespace nork::test {
namespace {

// The first action whose text matches exactly, or nullptr when the menu has none. A test can
// therefore check that a choice is absent, while the calls that trigger the result straight away
// rely on the label being there.
QAction* entry(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Separators become "—", so one list comparison covers both the wording and the place of the
// dividers.
QStringList entries(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
  return out;
}

// "dd.MM.yyyy HH:mm · <text>"
void expectHistory(const MeetItem& item, const QString& text) {
  // An ASSERT in this helper leaves the helper, not the calling test. It keeps first() from
  // running on a missing or empty history.
  ASSERT_TRUE(item.history.has_value());
  ASSERT_FALSE(item.history->isEmpty());
  // The newest line stands first: after a second edit the older lines are still in the list,
  // behind the one checked here.
  const QString line = item.history->first();
  EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d · ").match(line).hasMatch())
      << line.toStdString();
  EXPECT_EQ(line.section(QStringLiteral(" · "), 1), text);
}

TEST(TaskFieldLabels, TextAndColourFollowTheItem) {
  // Handed to the due functions as today, so 09.03.2026 is overdue by one day and 12.03.2026 is
  // still ahead, whenever the test runs.
  const QDate today(2026, 3, 10);
  struct Case {
    const char* name;
    QString kind, who, due, status;
    QString whoShort, whoLong;
    QColor whoColor;
    QString dueShort, dueLong;
    QColor dueColor;
  };
  // Some rows differ in one value to isolate a rule: 09.03.2026 is alarm with the status
  // "progress" and ink2 with "done", and the unreadable due is alarm on a task but ink2 on an
  // important item. A due that reads as a date is rewritten, "до 5.4.2026" to "05.04.2026", while
  // one that does not is shown as typed.
  const QList<Case> cases{
      {"a task without assignee or due is red", "task", "", "", "new", "＋ Призначити", "＋ Відповідальний",
       alarm, "＋ Дата", "＋ Термін", alarm},
      {"a question without them is navy", "question", "", "", "new", "＋ Призначити", "＋ Відповідальний",
       navy, "＋ Дата", "＋ Термін", navy},
      {"a vague assignee is red and shown as written", "task", "(?)", "12.03.2026", "new", "(?)",
       "Відповідальний: (?)", alarm, "12.03.2026", "Термін: 12.03.2026", ink2},
      {"an overdue open task is red", "task", "Олена", "09.03.2026", "progress", "Олена",
       "Відповідальний: Олена", ink2, "09.03.2026", "Термін: 09.03.2026", alarm},
      {"the same date done is not", "task", "Олена", "09.03.2026", "done", "Олена", "Відповідальний: Олена",
       ink2, "09.03.2026", "Термін: 09.03.2026", ink2},
      {"free words that do not read are red and kept", "task", "Олена", "колись потім", "new", "Олена",
       "Відповідальний: Олена", ink2, "колись потім", "Термін: колись потім", alarm},
      {"free words on a question are not", "important", "Олена", "колись потім", "new", "Олена",
       "Відповідальний: Олена", ink2, "колись потім", "Термін: колись потім", ink2},
      {"a due in other words shows as a date", "task", "Олена", "до 5.4.2026", "new", "Олена",
       "Відповідальний: Олена", ink2, "05.04.2026", "Термін: 05.04.2026", ink2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeetItem item(c.kind, true, "Т", "", c.who, c.due);
    item.status = c.status;
    // With true the bare value is returned, with false the same value behind its field name, as in
    // "Олена" and "Відповідальний: Олена".
    EXPECT_EQ(whoText(item, true), c.whoShort);
    EXPECT_EQ(whoText(item, false), c.whoLong);
    EXPECT_EQ(whoColor(item), c.whoColor);
    EXPECT_EQ(dueLabel(item, true, today), c.dueShort);
    EXPECT_EQ(dueLabel(item, false, today), c.dueLong);
    EXPECT_EQ(dueColor(item, today), c.dueColor);
  }
}

// Runs each TEST_P on a hub of the workspace named by the parameter. Name prompts are answered
// from dialogs.names, which a test fills before it triggers the choice that asks.
class TaskFields : public ::testing::TestWithParam<const char*> {
 protected:
  TaskHub hub{QString::fromLatin1(GetParam())};
  ScriptedDialogs dialogs;
  // Compared as strings, since == on two const char* would compare addresses.
  bool kalyn() const { return QString::fromLatin1(GetParam()) == QLatin1String("kalyn"); }
};

// Every edit leaves its history line; a linked task's assignee and due reach
// the hub only in kalyn, its state in either workspace.
TEST_P(TaskFields, EveryEditIsWrittenWithItsHistoryAndLinkedOnesReachTheHub) {
  hub.stub.on(setPath(), HubReply::json(QJsonObject{{"ok", true}}));
  // The owner is put in the middle of the list, so finding that name first in the menu shows that
  // the menu reorders the people instead of copying them.
  hub.m->lib.update([](Library& lib) { lib.people = QStringList{"Андрій", ownerName, "Ірина"}; });
  // Row 41 links this item to the hub; the next one gets no row. Both constants stay as they were
  // when added, so the results of edits are read again through hub.stored().
  const MeetItem linked = hub.add("Кошторис", 41);
  const MeetItem local = hub.add("Звіт");

  WhoField who(*hub.m, hub.t, linked, false);
  QMenu* menu = who.menu();
  // The owner first, then the other known people below the divider.
  EXPECT_EQ(entries(menu).first(), ownerName);
  EXPECT_EQ(entries(menu).mid(1), QStringList({"—", "Андрій", "Ірина", "Інший…", "Прибрати"}));
  entry(menu, "Андрій")->trigger();
  EXPECT_EQ(hub.stored(linked.id).who, "Андрій");
  expectHistory(hub.stored(linked.id), "Відповідальний: Андрій");

  dialogs.names = {QString("  Богдана  ")};
  who.set(hub.stored(linked.id));
  entry(who.menu(), "Інший…")->trigger();
  EXPECT_EQ(hub.stored(linked.id).who, "Богдана");
  EXPECT_TRUE(hub.m->lib().people->contains("Богдана"));
  expectHistory(hub.stored(linked.id), "Відповідальний: Богдана");

  DueField due(*hub.m, hub.t, hub.stored(linked.id), false);
  due.openCalendar();
  ASSERT_TRUE(due.isOpen());
  EXPECT_EQ(due.day(), QDate(2026, 3, 5));  // opened on the item's day
  due.setDay(QDate(2026, 3, 20));
  due.saveDay();
  EXPECT_FALSE(due.isOpen());
  EXPECT_EQ(hub.stored(linked.id).due, "20.03.2026");
  expectHistory(hub.stored(linked.id), "Термін: 20.03.2026");

  StateMenu state(*hub.m, hub.t, hub.stored(linked.id));
  EXPECT_EQ(entries(state.menu()), QStringList({"Не почато", "В роботі", "Заблоковано", "Виконано"}));
  entry(state.menu(), "Виконано")->trigger();
  EXPECT_EQ(hub.stored(linked.id).status, "done");
  EXPECT_EQ(hub.stored(linked.id).done, true);
  expectHistory(hub.stored(linked.id), "Статус: Виконано");
  // Two assignees, one due and one state: four edits, four lines, none replaced by a later one.
  EXPECT_EQ(hub.stored(linked.id).history->size(), 4);

  // The unlinked task changes locally only.
  WhoField localWho(*hub.m, hub.t, local, true);
  entry(localWho.menu(), "Прибрати")->trigger();
  EXPECT_EQ(hub.stored(local.id).who, "");
  expectHistory(hub.stored(local.id), "Відповідального прибрано");
  DueField localDue(*hub.m, hub.t, local, true);
  localDue.openCalendar();
  localDue.removeDue();
  EXPECT_EQ(hub.stored(local.id).due, "");
  expectHistory(hub.stored(local.id), "Термін: прибрано");

  // Whatever goes to the hub goes through the row's queue, handed in at once.
  ASSERT_TRUE(hub.settled(41));
  QJsonObject sent;
  // Later bodies overwrite earlier keys, so `sent` ends with the last value of each field: if
  // owner went out first as "Андрій" and then as "Богдана", "Богдана" remains. The checks on
  // values thus do not depend on how the queue divides the edits into requests.
  for (const QJsonObject& body : hub.bodies(setPath())) {
    EXPECT_EQ(body.value("row").toInteger(), 41) << "only the linked task goes to the hub";
    for (auto it = body.begin(); it != body.end(); ++it) sent.insert(it.key(), it.value());
  }
  EXPECT_EQ(sent.value("status").toString(), "done");
  if (kalyn()) {
    EXPECT_EQ(sent.value("plan_end").toString(), "2026-03-20") << "the due follows in kalyn";
    EXPECT_EQ(sent.value("owner").toString(), "Богдана");
    EXPECT_GE(hub.bodies(setPath()).size(), 2);
  } else {
    EXPECT_EQ(hub.bodies(setPath()).size(), 1) << "in stev only the state goes";
    EXPECT_FALSE(sent.contains("plan_end"));
    EXPECT_FALSE(sent.contains("owner"));
  }
}

TEST_P(TaskFields, CancelledNamesAndEmptyFieldsChangeNothing) {
  const MeetItem bare = hub.add("Без усього", std::nullopt, "", "");
  WhoField who(*hub.m, hub.t, bare, true);
  EXPECT_EQ(entry(who.menu(), "Прибрати"), nullptr);
  dialogs.names = {std::nullopt};
  entry(who.menu(), "Інший…")->trigger();
  EXPECT_EQ(hub.stored(bare.id), bare);

  DueField due(*hub.m, hub.t, bare, true);
  due.openCalendar();
  // An empty due opens the calendar on the current date of the real clock, unlike the fixed day of
  // the label test.
  EXPECT_EQ(due.day(), QDate::currentDate());
  int actions = 0;
  for (auto* b : due.popover()->findChildren<QAbstractButton*>())
    if (b->text() == "Прибрати") ++actions;
  EXPECT_EQ(actions, 0) << "nothing to remove";
  due.popover()->close();
  EXPECT_EQ(hub.stored(bare.id), bare);

  // An item gone from the file meanwhile: the choice is dropped silently.
  ASSERT_OK(hub.m->saveItems(hub.t, {}));
  // The editor still holds the item that the file has just lost. Choosing a name must not write it
  // back.
  who.choose("Андрій");
  EXPECT_TRUE(hub.m->itemsOf(hub.t).isEmpty());
}

// The month arrows of the due calendar stand out from the bar they sit on.
TEST_P(TaskFields, TheCalendarsMonthArrowsStandOutFromTheirBar) {
  setLook(*qApp);
  const MeetItem task = hub.add("Кошторис", std::nullopt, "Олена", "12.03.2026");
  DueField due(*hub.m, hub.t, task, true);
  due.openCalendar();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(due.popover()));
  auto* calendar = due.popover()->findChild<QCalendarWidget*>();
  ASSERT_NE(calendar, nullptr);
  const QImage shot = calendar->grab().toImage();
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    shot.scaled(shot.size() * 3).save(dir + "/due_calendar.png");
  for (const char* name : {"qt_calendar_prevmonth", "qt_calendar_nextmonth"}) {
    SCOPED_TRACE(name);
    // Qt itself gives these object names to the calendar's inner widgets. The null checks end the
    // test if a Qt build names them otherwise.
    auto* arrow = calendar->findChild<QToolButton*>(name);
    ASSERT_NE(arrow, nullptr);
    // Every pixel of the arrow's box on the bar, against the bar's colour.
    auto* barWidget = calendar->findChild<QWidget*>("qt_calendar_navigationbar");
    ASSERT_NE(barWidget, nullptr);
    // Both boxes are mapped into the calendar's coordinates, which are those of the picture, and
    // intersected so that pixels outside the bar are not measured.
    const QRect box = QRect(arrow->mapTo(calendar, QPoint()), arrow->size())
                          .intersected(QRect(barWidget->mapTo(calendar, QPoint()), barWidget->size()));
    // A point one pixel in from the corner serves as the bar's own colour, away from the arrow
    // drawn further inside.
    const QColor bar = shot.pixelColor(box.left() + 1, box.top() + 1);
    double strongest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // The absolute difference accepts an arrow lighter or darker than the bar. Lightness runs
        // from 0 to 1: a bar at 0.2 with an arrow at 1.0 gives 0.8 and passes the limit of 0.5.
        strongest = std::max(strongest, double(std::abs(c.lightnessF() - bar.lightnessF())));
      }
    EXPECT_GT(strongest, 0.5) << "an arrow barely lighter or darker than its bar";
  }
  due.popover()->close();
}

// Each TEST_P above runs twice, once per workspace; the label test is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Workspaces, TaskFields, ::testing::Values("kalyn", "stev"));

}  // namespace
}  // namespace nork::test
