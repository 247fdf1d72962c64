// The create form of a calendar slot: it starts on the event, with the plan
// form at the slot's time; the task side starts from the day; switching gives
// a fresh form; a saved plan closes it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

#include "core/constants.h"
#include "core/globals.h"
#include "hub/sync_records.h"
#include "model/model.h"
#include "model_fixture.h"
#include "ui/board/task_form.h"
#include "ui/calendar/create_form.h"
#include "ui/protocol/plan_form.h"

namespace nork::test {
namespace {

// Drives the create form through its own widgets on the fixture's model, then checks which form is
// on show or what the model stored. A helper builds and shows the form with a callback that counts
// closes, so a test can tell a save that closed the popover from a submit that did nothing.
// Another helper casts the shown form, and null from it means the plan side is not up. After each
// switch the tests ask for the shown form again, since a pointer taken earlier may no longer be
// the one on show.
class CreateFormTest : public ModelFixture {
 protected:
  // The callback captures the fixture, so the form must not outlive it; the caller owns the form,
  // and it dies with the test body.
  std::unique_ptr<CreateForm> form(const QString& day, const std::optional<QString>& time) {
    auto f = std::make_unique<CreateForm>(*m, day, time, [this] { ++closes; });
    f->show();
    return f;
  }
  static PlanForm* plan(CreateForm& f) { return dynamic_cast<PlanForm*>(f.shown()); }

  int closes = 0;
};

TEST_F(CreateFormTest, StartsOnTheEventAtTheSlotsTimeOrAtTen) {
  // No time stands for a slot without an hour, and the plan form then falls back to 10:00.
  auto whole = form("2025-05-20", std::nullopt);
  EXPECT_EQ(whole->kind(), "event");
  EXPECT_EQ(whole->eventChoice()->text(), "Подія");
  EXPECT_EQ(whole->taskChoice()->text(), "Задача");
  EXPECT_TRUE(whole->eventChoice()->isChecked());
  ASSERT_TRUE(plan(*whole));
  EXPECT_EQ(plan(*whole)->day(), "2025-05-20");
  EXPECT_EQ(plan(*whole)->timeField()->time(), QTime(10, 0));

  auto slot = form("2025-05-20", QString("15:00"));
  ASSERT_TRUE(plan(*slot));
  EXPECT_EQ(plan(*slot)->timeField()->time(), QTime(15, 0));

  const QString folder = qEnvironmentVariable("NORK_TEST_SNAPSHOTS");
  if (!folder.isEmpty()) slot->grab().save(folder + "/create_form.png");
}

TEST_F(CreateFormTest, SwitchingDiscardsWhatWasTypedAndShowsTheTaskForm) {
  auto f = form("2025-05-20", QString("09:00"));
  plan(*f)->titleField()->setText("Нарада з бюджету");
  f->taskChoice()->click();
  EXPECT_EQ(f->kind(), "task");
  // A null cast here proves that the plan form has really left the view, not just that the kind
  // changed.
  EXPECT_FALSE(plan(*f));
  auto* task = dynamic_cast<TaskForm*>(f->shown());
  ASSERT_TRUE(task);
  EXPECT_EQ(task->dueField()->date(), QDate(2025, 5, 20));
  EXPECT_TRUE(task->dueSwitch()->isChecked());
  EXPECT_EQ(task->whoField()->text(), defaultWho);
  EXPECT_EQ(task->statePicker()->currentData().toString(), "new");
  EXPECT_EQ(task->meetPicker()->currentData().toString(), "");
  task->nameField()->setText("Кошторис");

  f->eventChoice()->click();
  ASSERT_TRUE(plan(*f));
  EXPECT_TRUE(plan(*f)->titleField()->text().isEmpty());
  f->taskChoice()->click();
  EXPECT_TRUE(dynamic_cast<TaskForm*>(f->shown())->nameField()->text().isEmpty());
  // Typed text is lost on each switch, but the slot's own time is not: 09:00 comes back after two
  // round trips.
  f->eventChoice()->click();
  EXPECT_EQ(plan(*f)->timeField()->time(), QTime(9, 0));
}

TEST_F(CreateFormTest, ATaskStartsWithTheDayAsDeadlineForTheDefaultAssignee) {
  const TaskPreset preset = CreateForm::taskPreset("2025-05-20");
  EXPECT_EQ(preset,
            (TaskPreset{"", "", defaultWho, true, QDate(2025, 5, 20).startOfDay(), std::nullopt, "new"}));

  // The day is read as year-month-day, so this text gives no date and the deadline becomes the
  // present moment. Two clock readings bracket it, because an exact value cannot be known
  // beforehand.
  const QDateTime before = QDateTime::currentDateTime();
  const TaskPreset unread = CreateForm::taskPreset("20.05.2025");
  EXPECT_TRUE(before <= unread.due && unread.due <= QDateTime::currentDateTime());
}

TEST_F(CreateFormTest, ASavedPlanClosesThePopover) {
  auto f = form("2025-05-20", QString("11:00"));
  plan(*f)->titleField()->setText("Планування");
  plan(*f)->button()->click();
  EXPECT_EQ(closes, 1);
  ASSERT_EQ(m->plans().size(), 1);
  EXPECT_EQ(m->plans()[0].time, "11:00");
  EXPECT_EQ(m->plans()[0].day, "2025-05-20");
}

TEST_F(CreateFormTest, ASavedTaskClosesThePopoverToo) {
  auto f = form("2025-05-20", QString("11:00"));
  f->taskChoice()->click();
  auto* task = dynamic_cast<TaskForm*>(f->shown());
  ASSERT_TRUE(task);
  task->submit();  // a blank name does nothing
  EXPECT_EQ(closes, 0);
  task->nameField()->setText("Звіт для Ганни — квартал");
  task->submit();
  EXPECT_EQ(closes, 1);
  // No meeting was picked, so the task is filed under the key for loose tasks. Only its day is
  // compared, as the slot's 11:00 plays no part in the expected deadline.
  const QList<MeetItem> loose = m->itemsOf(globals().looseTasks);
  ASSERT_EQ(loose.size(), 1);
  EXPECT_EQ(loose[0].title, "Звіт для Ганни — квартал");
  EXPECT_EQ(Model::iso(loose[0].due), QString("2025-05-20"));
}

}  // namespace
}  // namespace nork::test
