// Ticking tasks and joining them: the merge bar for one, two in one meeting
// and two in different meetings, the running join, and the join sheet's
// source list, people menu, due note, cancel and apply.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/constants.h"
#include "model/model.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "ui/kit/chips.h"
#include "ui/meeting/task_merge.h"

namespace nork::test {
namespace {

// Drives a MergeBar and a JoinSheet through the model values they follow: picked, merging and
// joinDraft. The fixture saves two meetings and a list of loose tasks, a test ticks some of them
// with pick(), and the widgets are read straight after each change with no turn of the event loop,
// so they must follow the model at once. The sheet tests then cancel or apply a draft and check
// what that leaves in the ticks, the draft and the saved items.
MeetItem task(const QString& title, const QString& who = QString(), const QString& due = QString()) {
  return MeetItem("task", true, title, title + " докладно", who, due, "auto");
}

// The tasks are members, built before SetUp saves them, and the tests later name them by id. That
// works because saveItems keeps the ids it is given.
class TaskMergeTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    a = transcriber.transcript("2025-03-04 10-00 — Нарада");
    b = transcriber.transcript("2025-03-05 10-00 — Синхрон");
    m->items.set({a, b});
    // The order here is the file order the later checks count on: a1, a2, a3.
    ASSERT_OK(m->saveItems(a, {a1, a2, a3}));
    ASSERT_OK(m->saveItems(b, {b1}));
    ASSERT_OK(m->saveItems(g().looseTasks, {l1, l2}));
  }
  // Replaces the whole set of ticks, so each case starts without those of the one before.
  void pick(const QStringList& ids) { m->picked.set(TextSet(ids.begin(), ids.end())); }

  QString a, b;
  MeetItem a1 = task("Кошторис", "Олена", "12.03.2025");
  MeetItem a2 = task("Кошторис на ремонт", "", "10.03.2025");
  MeetItem a3 = task("Звіт");
  MeetItem b1 = task("План");
  MeetItem l1 = task("Без зустрічі 1");
  MeetItem l2 = task("Без зустрічі 2");
};

TEST_F(TaskMergeTest, TheBarByWhereTheTicksAre) {
  MergeBar bar(*m, a);
  bar.show();
  struct Case {
    const char* name;
    QStringList ids;
    bool shown;
    std::optional<QString> meeting;
  };
  const QList<Case> cases{
      {"one tick: no bar", {a1.id}, false, std::nullopt},
      {"two in one meeting", {a1.id, a2.id}, true, a},
      {"two in two meetings", {a1.id, b1.id}, true, std::nullopt},
      {"loose tasks join like a meeting's", {l1.id, l2.id}, true, g().looseTasks},
      {"an id no meeting holds still counts", {a1.id, "пропала"}, true, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pick(c.ids);
    EXPECT_EQ(bar.isVisible(), c.shown);
    if (!c.shown) continue;
    // Each case that shows the bar ticks two ids, so one text fits them. The id found in no
    // meeting is counted too, though it does not stop a1 from deciding the meeting.
    EXPECT_EQ(bar.countLabel()->text(), "Вибрано: 2");
    EXPECT_EQ(bar.meeting(), c.meeting);
    EXPECT_EQ(bar.joinButton()->isVisible(), c.meeting.has_value());
    EXPECT_EQ(bar.warning()->isVisible(), !c.meeting.has_value());
    EXPECT_EQ(bar.warning()->text(), "Обʼєднувати можна лише в межах однієї зустрічі");
  }

  pick({a1.id, a2.id});
  m->merging.set(true);
  EXPECT_FALSE(bar.joinButton()->isVisible());
  EXPECT_TRUE(bar.busyBox()->isVisible());
  m->merging.set(false);
  EXPECT_TRUE(bar.joinButton()->isVisible());

  // The file changing under the bar moves the test along.
  ASSERT_OK(m->saveItems(b, {b1, task("Ще")}));
  // Moves a2 from one file to the other while both ticks stay. After the second save a1 is in a
  // and a2 in b, so the bar has no single meeting any more.
  QList<MeetItem> moved = m->itemsOf(a);
  moved.removeIf([&](const MeetItem& i) { return i.id == a2.id; });
  ASSERT_OK(m->saveItems(a, moved));
  ASSERT_OK(m->saveItems(b, m->itemsOf(b) << a2));
  EXPECT_EQ(bar.meeting(), std::nullopt);

  // Cancelling the bar drops the ticks, unlike cancelling the join sheet, which keeps them.
  QTest::mouseClick(bar.cancelButton(), Qt::LeftButton);
  EXPECT_TRUE(m->picked().isEmpty());
  EXPECT_FALSE(bar.isVisible());
}

TEST_F(TaskMergeTest, TheSheetShowsTheSourcesAndCancelKeepsTheTicks) {
  m->lib.update([](Library& lib) { lib.people = QStringList{"Андрій", "Ірина"}; });
  pick({a1.id, a3.id});
  JoinDraft draft;
  draft.t = a;
  // The ids are out of file order and one is unknown: the sheet must list a1 before a3 and leave
  // the unknown one out.
  draft.ids = {a3.id, a1.id, "пропала"};
  draft.title = "Кошторис і звіт";
  draft.who = "Олена";
  draft.due = "12.03.2025";
  m->joinDraft.set(draft);
  std::unique_ptr<QDialog> dialog(joinSheetFor(*m, nullptr));
  auto* sheet = static_cast<JoinSheet*>(dialog.get());
  sheet->show();

  // Sources in file order, a blank assignee and due spelt out.
  QStringList lines;
  for (QLabel* l : sheet->sourceList()->findChildren<QLabel*>()) lines << l->text();
  EXPECT_EQ(lines,
            QStringList({"Кошторис", "Олена · 12.03.2025", "Звіт", "без відповідального · без дедлайну"}));
  EXPECT_FALSE(sheet->dueNote()->isVisible()) << "only one source has a due";
  // The owner's name comes first although lib.people does not hold it.
  EXPECT_EQ(sheet->peopleNames(), QStringList({ownerName, "Андрій", "Ірина"}));

  // A newer draft takes the sheet over, fields and sources.
  JoinDraft newer = draft;
  // The copy carries the first draft's id, so it needs its own for the check on the sheet's draft
  // to tell the two apart.
  newer.id = newId();
  newer.ids = {a1.id, a2.id};
  newer.title = "Кошторис двічі";
  m->joinDraft.set(newer);
  EXPECT_EQ(sheet->titleField()->text(), "Кошторис двічі");
  EXPECT_EQ(sheet->draft().id, newer.id);
  EXPECT_TRUE(sheet->dueNote()->isVisible()) << "now both sources have a due";

  sheet->cancel();
  EXPECT_FALSE(m->joinDraft().has_value());
  EXPECT_EQ(m->picked().size(), 2) << "the ticks stay";
  EXPECT_EQ(m->itemsOf(a).size(), 3);
}

TEST_F(TaskMergeTest, ApplyingTheEditedDraftReplacesTheSources) {
  pick({a1.id, a2.id});
  JoinDraft draft;
  draft.t = a;
  draft.ids = {a1.id, a2.id};
  draft.title = "Кошторис";
  m->joinDraft.set(draft);
  JoinSheet sheet(*m, draft);
  // This sheet is not shown, so isVisible() would be false for its children. isVisibleTo() asks
  // whether the note would show once the sheet does.
  EXPECT_TRUE(sheet.dueNote()->isVisibleTo(&sheet)) << "both sources have a due";
  sheet.titleField()->setText("Кошторис на ремонт офісу");
  sheet.whoField()->setText("Ірина");
  sheet.dueField()->setText("10.03.2025");
  // Nothing reaches the model before the button.
  EXPECT_EQ(m->joinDraft()->title, "Кошторис");
  sheet.apply();
  EXPECT_FALSE(m->joinDraft().has_value());
  const QList<MeetItem> left = m->itemsOf(a);
  // Three tasks less two sources plus the joined one makes two. The joined task stands where its
  // sources were, ahead of a3.
  ASSERT_EQ(left.size(), 2);
  EXPECT_EQ(left[0].title, "Кошторис на ремонт офісу");
  EXPECT_EQ(left[0].who, "Ірина");
  EXPECT_EQ(left[0].due, "10.03.2025");
  EXPECT_EQ(left[1].id, a3.id);
}

}  // namespace
}  // namespace nork::test
