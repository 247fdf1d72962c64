// The task split of a meeting: which tasks it lists and what a press on them
// writes, when the too-many-tasks block shows and what it offers, the problems
// without a task, and the page on the meeting page's tab.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

#include "core/constants.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "library/transcript_turns.h"
#include "model/model.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "tasks/parse_due.h"
#include "ui/board/due_field.h"
#include "ui/kit/places.h"
#include "ui/kit/popover.h"
#include "ui/kit/text_button.h"
#include "ui/meeting/detail.h"
#include "ui/split/people_blocks.h"
#include "ui/split/split_view.h"

namespace nork::test {
namespace {

MeetItem task(const QString& id, const QString& title, const QString& who = "Олена",
              const QString& due = "20.03.2031") {
  MeetItem item("task", true, title, title + " докладно", who, due, "auto");
  item.id = id;
  return item;
}

QStringList texts(const QList<QLabel*>& labels) {
  QStringList out;
  for (const QLabel* l : labels) out << l->text();
  return out;
}

class SplitViewTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    t = transcriber.transcript("2025-03-07 10-00 — Бюджет відділу", "[00:01] Олена: бюджет\n");
    m->items.set({t});
  }
  void items(const QList<MeetItem>& list) { ASSERT_OK(m->saveItems(t, list)); }
  std::unique_ptr<SplitView> view() {
    auto v = std::make_unique<SplitView>(*m, t);
    v->resize(900, 1400);
    v->show();
    return v;
  }
  // Visible to the user: shown within a shown block.
  static bool seen(const QWidget* w) { return w->isVisibleTo(w->window()); }
  MeetItem stored(const QString& id) const {
    for (const MeetItem& i : m->itemsOf(t))
      if (i.id == id) return i;
    return {};
  }

  QString t;
};

TEST(MergeBlock, ShowsOverTheNormOrWhileAProposalIsHeld) {
  const QString a = "/x/А.txt";
  struct Case {
    const char* name;
    int open;
    IdeaMap ideas;
    bool shown;
  };
  const QList<Case> cases{
      {"at the norm, nothing proposed", taskLimit, {}, false},
      {"one over the norm", taskLimit + 1, {}, true},
      {"an empty proposal keeps it", 2, {{a, {}}}, true},
      {"a proposal with groups", 0, {{a, {{"1", "2"}}}}, true},
      {"another meeting's proposal does not", 3, {{"/x/Б.txt", {{"1", "2"}}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(mergeBlockShown(c.open, c.ideas, a), c.shown);
  }
  EXPECT_EQ(normText(8), "Норма до 5, зараз 8");
}

TEST_F(SplitViewTest, ListsOnlyOpenFormedTasksWithAVagueAssigneeOrAnUnreadableDue) {
  MeetItem done = task("d", "Зроблена", "");
  done.status = "done";
  MeetItem unformed = task("u", "Порожня", "");
  unformed.formed = false;
  MeetItem point = task("p", "Важливе", "");
  point.kind = "important";
  items({task("ok", "Звіт"), task("q", "Кошторис", "Петро (?)"), done, unformed, point,
         task("late", "Закупівля", "Олена", "колись у квітні"), task("none", "План", "")});
  auto v = view();
  QStringList listed;
  for (SplitTaskRow* row : v->taskRows()) listed << row->titleLabel()->text();
  EXPECT_EQ(listed, QStringList({"Кошторис", "Закупівля", "План"}));
  EXPECT_FALSE(seen(v->tasksDone()));
  // Four open tasks: the norm holds, no merge block.
  EXPECT_FALSE(seen(v->mergeBlock()));

  items({task("ok", "Звіт"), done, unformed, point});
  v->refresh();
  EXPECT_TRUE(v->taskRows().isEmpty());
  EXPECT_TRUE(seen(v->tasksDone()));
}

TEST_F(SplitViewTest, ChoosingAPersonAssignsLogsAndPutsThePersonOnTheMeeting) {
  MeetItem a = task("a", "Кошторис", "", "скоро");
  a.problem = "Брак техніки";
  items({a});
  m->remember("Петро");
  auto v = view();
  ASSERT_EQ(v->taskRows().size(), 1);
  SplitTaskRow* row = v->taskRows().first();
  EXPECT_EQ(row->problemLabel()->text(), "Проблема: Брак техніки");
  // The owner first, then the known people.
  QStringList names;
  for (ChoiceChip* chip : row->people()->chips()) names << chip->text();
  EXPECT_EQ(names, QStringList({ownerName, "Петро"}));

  QTest::mouseClick(row->people()->chip("Петро"), Qt::LeftButton);
  EXPECT_EQ(stored("a").who, "Петро");
  EXPECT_TRUE(stored("a").history.value_or(QStringList()).value(0).endsWith(" · Відповідальний: Петро"));
  EXPECT_EQ(m->participants(t), QStringList({ownerName, "Петро"}));
  // The due still does not read: the same row stays, now with Петро chosen.
  ASSERT_EQ(v->taskRows().size(), 1);
  EXPECT_EQ(v->taskRows().first(), row);
  EXPECT_TRUE(row->people()->chip("Петро")->current());

  // The owner is nobody to add; choosing again logs again.
  QTest::mouseClick(row->people()->chip(ownerName), Qt::LeftButton);
  QTest::mouseClick(row->people()->chip(ownerName), Qt::LeftButton);
  EXPECT_EQ(stored("a").history->size(), 3);
  EXPECT_EQ(m->participants(t), QStringList({ownerName, "Петро"}));
  EXPECT_EQ(m->knownPeople(), QStringList({"Петро"}));

  // "＋ Інший": a cancelled prompt changes nothing, a name is chosen like a chip.
  QTest::mouseClick(row->people()->other(), Qt::LeftButton);
  EXPECT_EQ(stored("a").history->size(), 3);
  dialogs.names = {QString("Ганна Шевчук")};
  QTest::mouseClick(row->people()->other(), Qt::LeftButton);
  EXPECT_EQ(dialogs.namesAsked.value(1), qMakePair(QString("Відповідальний"), QString()));
  EXPECT_EQ(stored("a").who, "Ганна Шевчук");
  EXPECT_EQ(m->participants(t), QStringList({ownerName, "Петро", "Ганна Шевчук"}));

  // "Завтра" gives the task tomorrow's date; valid now, it leaves the list.
  const QString tomorrow = defaultDue();
  QTest::mouseClick(row->tomorrow(), Qt::LeftButton);
  EXPECT_EQ(stored("a").due, tomorrow);
  EXPECT_TRUE(stored("a").history->value(0).endsWith(" · Термін: " + tomorrow));
  EXPECT_TRUE(v->taskRows().isEmpty());
  EXPECT_TRUE(seen(v->tasksDone()));
}

TEST_F(SplitViewTest, TheTitleOpensTheTaskCard) {
  items({task("a", "Кошторис", "")});
  auto v = view();
  QTest::mouseClick(v->taskRows().first()->titleButton(), Qt::LeftButton);
  EXPECT_EQ(m->card(), (CardRef{t, "a"}));
}

TEST_F(SplitViewTest, TheMergeBlockOffersProposesAndJoinsByItsState) {
  QList<MeetItem> six;
  for (int i = 1; i <= 6; ++i) six << task(QString::number(i), QString("Задача %1").arg(i));
  items(six);
  auto v = view();
  ASSERT_TRUE(seen(v->mergeBlock()));
  EXPECT_EQ(v->mergeBlock()->textLabel()->text(), "Норма до 5, зараз 6");
  EXPECT_TRUE(seen(v->proposeButton()));
  EXPECT_FALSE(seen(v->ideasBusyLine()));

  m->ideasBusy.update([&](TextSet& s) { s.insert(t); });
  EXPECT_TRUE(seen(v->ideasBusyLine()));
  EXPECT_FALSE(seen(v->proposeButton()));
  m->ideasBusy.set({});

  // Groups in the proposal's order, lines in file order; an id with no task shows nothing.
  m->mergeIdeas.set({{t, {{"4", "2"}, {"gone", "5"}, {"x", "y"}}}});
  ASSERT_EQ(v->mergeGroups().size(), 3);
  EXPECT_FALSE(seen(v->proposeButton()));
  EXPECT_EQ(v->mergeGroups()[0]->lines(), QStringList({"• Задача 2", "• Задача 4"}));
  EXPECT_EQ(v->mergeGroups()[1]->lines(), QStringList({"• Задача 5"}));
  EXPECT_TRUE(v->mergeGroups()[2]->lines().isEmpty());
  EXPECT_TRUE(seen(v->mergeGroups()[2]->joinButton()));

  // A join anywhere hides every "Обʼєднати" behind the spinner.
  m->merging.set(true);
  for (MergeGroup* group : v->mergeGroups()) {
    EXPECT_FALSE(seen(group->joinButton()));
    EXPECT_TRUE(seen(group->spinner()));
  }
  m->merging.set(false);

  // An empty proposal keeps the block under the norm, offering a new one.
  items(six.mid(0, 3));
  m->mergeIdeas.set({{t, {}}});
  EXPECT_TRUE(seen(v->mergeBlock()));
  EXPECT_EQ(v->mergeBlock()->textLabel()->text(), "Норма до 5, зараз 3");
  EXPECT_TRUE(v->mergeGroups().isEmpty());
  EXPECT_TRUE(seen(v->proposeButton()));
  m->mergeIdeas.set({});
  EXPECT_FALSE(seen(v->mergeBlock()));
}

TEST_F(SplitViewTest, JoiningAGroupPicksItsTasks) {
  QList<MeetItem> six;
  for (int i = 1; i <= 6; ++i) six << task(QString::number(i), QString("Задача %1").arg(i));
  items(six);
  m->mergeIdeas.set({{t, {{"1", "3"}}}});
  // Two of them on the hub: the join is refused before any AI run, which is all this needs.
  six[0].hubRow = 11;
  six[2].hubRow = 12;
  items(six);
  auto v = view();
  QTest::mouseClick(v->mergeGroups().first()->joinButton(), Qt::LeftButton);
  EXPECT_EQ(m->picked(), TextSet({"1", "3"}));
  EXPECT_EQ(m->importError(), "Дві задачі вже передані в веб, їх обʼєднати не можна");
}

TEST_F(SplitViewTest, ProblemsWithoutATaskAndTheirOneButton) {
  ASSERT_OK(writeFileAtomic(descFile(t, Kind::Problems),
                            "- **Брак техніки.** Ноутбуків не вистачає.\n- **Затримки оплат:** Бухгалтерія "
                            "не встигає.\n"));
  MeetItem solving = task("a", "Купити ноутбуки");
  solving.problem = "Брак техніки";
  items({solving});
  auto v = view();
  ASSERT_EQ(v->problemRows().size(), 1);
  EXPECT_EQ(texts(v->problemRows().first()->findChildren<QLabel*>()).value(0), "Затримки оплат");
  // Under the title, the problem's task link: none solves it yet.
  bool noTask = false;
  for (const QAbstractButton* b : v->problemRows().first()->findChildren<QAbstractButton*>())
    noTask = noTask || b->text() == "Немає задачі";
  EXPECT_TRUE(noTask);
  EXPECT_TRUE(placesIn(v->problemRows().first()).isEmpty());
  EXPECT_TRUE(seen(v->createAllButton()));
  EXPECT_EQ(v->createAllButton()->toolTip(),
            "Наявні задачі привʼяже до проблем, для решти проблем створить нові");
  EXPECT_FALSE(seen(v->problemsDone()));

  m->forming.update([&](TextSet& s) { s.insert(t); });
  EXPECT_FALSE(seen(v->createAllButton()));
  EXPECT_TRUE(seen(v->formingLine()));
  EXPECT_EQ(v->formingLabel()->text(),
            "Nork AI складає до 5 задач на всі 1 проблем: одна задача закриває кілька близьких…");
  m->forming.set({});

  solving.also = QStringList{"Затримки оплат"};
  items({solving});
  EXPECT_TRUE(v->problemRows().isEmpty());
  EXPECT_TRUE(seen(v->problemsDone()));
  EXPECT_FALSE(seen(v->createAllButton()));
}

TEST_F(SplitViewTest, TheFiveBlocksStandInOrderDownThePage) {
  QList<MeetItem> six;
  for (int i = 1; i <= 6; ++i)
    six << task(QString::number(i), QString("Задача %1").arg(i), i == 1 ? "" : "Олена");
  six[1].problem = "Брак техніки";
  items(six);
  ASSERT_OK(writeFileAtomic(descFile(t, Kind::Problems),
                            "- **Брак техніки.** Ноутбуків не вистачає.\n- **Затримки "
                            "оплат:** Бухгалтерія не встигає.\n"));
  ASSERT_OK(
      writeFileAtomic(descFile(t, Kind::Short),
                      "## Хто що робить\n- **Олена:** звіт (до 19.12.2031)\n- **Не визначено:** кошторис\n"));
  ASSERT_OK(writeFileAtomic(t, "бюджет на квартал, так\n"));
  ASSERT_OK(
      writeFileAtomic(shapedFile(t), "[00:00:05] Спікер 1: бюджет на квартал\n[00:00:09] Олена: так\n"));
  m->remember("Петро");
  auto v = view();
  v->resize(900, 2400);
  QCoreApplication::processEvents();
  const QList<QWidget*> blocks{v->tasksBlock(), v->mergeBlock(), v->problemsBlock(), v->dutiesBlock(),
                               v->speakersBlock()};
  for (int i = 1; i < blocks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(seen(blocks[i]));
    EXPECT_GE(blocks[i]->y(), blocks[i - 1]->y() + blocks[i - 1]->height() + 16);
    // Every block takes the page's width.
    EXPECT_EQ(blocks[i]->width(), blocks[0]->width());
  }
  EXPECT_EQ(v->tasksBlock()->x(), 28);
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    v->widget()->grab().save(dir + "/split_view.png");
}

TEST_F(SplitViewTest, TheMeetingPageShowsItOnItsTabAndAFreshOneForAnotherMeeting) {
  const QString other = transcriber.transcript("2025-03-08 09-00 — Нарада — друга", "[00:01] Петро: так\n");
  m->items.set({t, other});
  Detail page(*m);
  page.resize(1100, 900);
  page.setTranscript(t);
  page.show();
  m->tab.set(MeetingTab::split);
  ASSERT_TRUE(page.splitView());
  EXPECT_EQ(page.splitView()->transcript(), t);
  EXPECT_EQ(page.tabs()->currentWidget(), page.splitView()->parentWidget());
  QPointer<SplitView> first = page.splitView();
  page.setTranscript(other);
  ASSERT_TRUE(page.splitView());
  EXPECT_EQ(page.splitView()->transcript(), other);
  EXPECT_NE(page.splitView(), first.data());
}

// A speaker named far down the page leaves the page where the person was
// reading, though the card that held the keyboard is gone.
TEST_F(SplitViewTest, NamingASpeakerKeepsThePageWhereItWas) {
  QList<MeetItem> many;
  for (int i = 1; i <= 10; ++i) many << task(QString::number(i), QString("Задача %1 — кошторис").arg(i), "");
  items(many);
  // A plain transcript: the speakers come from its shaped copy.
  ASSERT_OK(writeFileAtomic(t, "бюджет на квартал уже затверджено, закупівлю перенесемо на квітень\n"));
  ASSERT_OK(writeFileAtomic(shapedFile(t),
                            "[00:01] Спікер 1: бюджет на квартал уже затверджено\n"
                            "[00:02] Спікер 2: закупівлю перенесемо на квітень\n"
                            "[00:03] Спікер 3: звіт готує Олена\n"));
  m->remember("Петро Іваненко");
  auto v = view();
  v->resize(900, 600);
  v->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
  ASSERT_EQ(v->speakersBlock()->cards().size(), 3);
  SpeakerCard* first = v->speakersBlock()->cards()[0];
  v->ensureWidgetVisible(first, 0, 0);
  QCoreApplication::processEvents();
  const int at = v->verticalScrollBar()->value();
  ASSERT_GT(at, 0);

  QTest::mouseClick(first->people()->chip("Петро Іваненко"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->speakersBlock()->cards().size() == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(v->verticalScrollBar()->value(), std::min(at, v->verticalScrollBar()->maximum()));
}

// What the window shows after a wheel step, a relayout or another meeting is
// what a fresh paint of the same state draws: no fade band and no row drawn
// before stays behind on the screen.
TEST_F(SplitViewTest, ScrollingRelayoutAndAnotherMeetingLeaveNothingBehindOnTheScreen) {
  QList<MeetItem> many;
  for (int i = 1; i <= 16; ++i)
    many << task(QString::number(i), QString("Задача %1 — звіт для «Бюджету відділу»").arg(i),
                 i % 2 ? "" : "(?)");
  items(many);
  const QString other = transcriber.transcript("2025-03-08 09-00 — Нарада — друга", "[00:01] Петро: так\n");
  m->items.set({t, other});
  Detail page(*m);
  page.resize(1100, 800);
  page.setTranscript(t);
  m->tab.set(MeetingTab::split);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  ASSERT_TRUE(page.splitView());

  // The window's own pixels, as the screen has them: a widget's grab paints
  // afresh and would never see what stays behind.
  const auto onScreen = [&] {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return page.screen()->grabWindow(page.winId()).toImage();
  };
  const auto repainted = [&] {
    page.repaint();
    return page.screen()->grabWindow(page.winId()).toImage();
  };
  const auto same = [&](const char* what) {
    const QImage shown = onScreen();
    const QImage fresh = repainted();
    const bool equal = shown == fresh;
    if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !equal && !dir.isEmpty()) {
      shown.save(dir + "/split_smear_" + what + ".png");
      fresh.save(dir + "/split_fresh_" + what + ".png");
    }
    return equal;
  };
  ASSERT_TRUE(same("start"));

  SplitView* v = page.splitView();
  const QPoint at = v->viewport()->rect().center();
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    const int before = v->verticalScrollBar()->value();
    QWheelEvent wheel(at, v->viewport()->mapToGlobal(at), QPoint(), QPoint(0, step < 4 ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &wheel);
    EXPECT_NE(v->verticalScrollBar()->value(), before) << "the page scrolled";
    EXPECT_TRUE(same("wheel"));
  }

  // A task that gets its assignee leaves the list and the rows below move up.
  m->updateItem(t, "1", QString("Відповідальний: Олена"), [](MeetItem& i) { i.who = "Олена"; });
  EXPECT_TRUE(same("relayout"));

  page.setTranscript(other);
  ASSERT_TRUE(page.splitView());
  EXPECT_TRUE(same("switch"));
}

}  // namespace
}  // namespace nork::test
