// The meeting's tasks block and its item cards: group order and folds, what
// a card shows for each kind of item, the busy and empty states, the add
// popover, and cards kept in place while the file changes under them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "core/constants.h"
#include "library/attachments.h"
#include "model/model.h"
#include "model_fixture.h"
#include "pointer_moves.h"
#include "result_checks.h"
#include "row_pictures.h"
#include "standin.h"
#include "ui/board/due_field.h"
#include "ui/board/state_menu.h"
#include "ui/board/who_field.h"
#include "ui/kit/colors.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/in_hub.h"
#include "ui/kit/popover.h"
#include "ui/kit/small_spinner.h"
#include "ui/meeting/item_card.h"
#include "ui/meeting/task_merge.h"
#include "ui/meeting/tasks_view.h"

namespace nork::test {
namespace {

const QString kStem = "2025-03-04 10-00 — Нарада";
const QString kOther = "2025-03-05 10-00 — Синхрон";

// The due date is the same for each item and the assignee is empty unless given, so a test that
// needs no due date has to clear it.
MeetItem made(const QString& title, const QString& who = QString(), const QString& kind = "task",
              bool formed = true) {
  return MeetItem(kind, formed, title, title + " докладно", who, "12.03.2025", "auto");
}

TEST(TaskGroups, OrderIsByCodePointsAfterComposition) {
  struct Case {
    const char* name;
    QStringList who;
    QStringList order;
  };
  const QString decomposed = QString("Андрі") + QChar(0x0438) + QChar(0x0306);  // "й" as и + breve
  // In UTF-16 this character starts with the surrogate U+D83D, which is below U+FF21. Comparing
  // QChar by QChar would put it first; comparing code points puts it last.
  const QString beyond = QString::fromUcs4(U"\U0001F600 Смайл");
  // In the first case the initials run U+004F, U+0406, U+0410, U+0411, U+042F. The unassigned
  // group sorts by its written-out name, under Б, with no fixed place at the top or the end.
  const QList<Case> cases{
      {"Latin, then І before А, and the unassigned among the names",
       {"Андрій", "Іван", "Olena", "", "Яна"},
       {"Olena", "Іван", "Андрій", "Без відповідального", "Яна"}},
      {"an empty assignee and the written-out name are one group",
       {"", "Без відповідального"},
       {"Без відповідального"}},
      {"one name spelt two ways is one group", {"Андрій", decomposed}, {"Андрій"}},
      {"a character beyond the basic plane comes after U+FFxx",
       {beyond, QString("\uFF21BC")},
       {QString("\uFF21BC"), beyond}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<MeetItem> items;
    for (const QString& w : c.who) items << made("x", w);
    EXPECT_EQ(groupOrder(items), c.order);
  }
  // The key is the prefix, the stem and the name joined without separators. Folds are saved under
  // it, so another format would lose the folds already stored.
  EXPECT_EQ(foldKey(kStem, "Олена"), "who2025-03-04 10-00 — НарадаОлена");
}

class TasksViewTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // Stands in for the tool at the path the settings give. The single step is a default; tests
    // that look at the answer replace it with setSteps() before they start a run.
    tool = std::make_unique<StandIn>(StandIn::install(g().claude, {StandIn::step("{}")}));
    txt = transcriber.transcript(kStem);
    other = transcriber.transcript(kOther);
    m->items.set({txt, other});
  }

  std::unique_ptr<TasksView> view(const QString& t) {
    // The size is fixed because wrapping, row heights and the rows in sight depend on it.
    auto v = std::make_unique<TasksView>(*m, t);
    v->resize(760, 640);
    v->show();
    return v;
  }
  // Runs the events already pending, such as layouts and deferred updates. It does not wait for
  // the tool or for a hover; those checks poll with qWaitFor.
  static void settle() { QCoreApplication::processEvents(); }
  // The live cards open over the list's rows.
  static QList<ItemCard*> liveCards(TasksView& v) {
    // Editors of an item view are children of its viewport, so a direct search finds them and
    // skips widgets nested inside a card. The visibility check leaves out cards that are closed
    // but not yet deleted.
    QList<ItemCard*> out;
    for (QWidget* w : v.list()->viewport()->findChildren<QWidget*>("itemCard", Qt::FindDirectChildrenOnly))
      if (auto* card = dynamic_cast<ItemCard*>(w); card && w->isVisible()) out << card;
    return out;
  }
  static QStringList cardTitles(TasksView& v) {
    QStringList out;
    for (const MeetItem& item : v.shownItems()) out << item.title;
    return out;
  }

  std::unique_ptr<StandIn> tool;
  QString txt;
  QString other;
};

TEST_F(TasksViewTest, GroupsInOrderWithTheirCards) {
  // An empty assignee and the written-out "Без відповідального" land in one group, so "Звіт" and
  // "Ризик" stand together. Inside a group the items keep their file order, whatever their kind.
  ASSERT_OK(m->saveItems(txt, {made("Кошторис", "Олена"), made("Звіт"), made("Бюджет", "Andrii"),
                               made("План", "Олена"), made("Ризик", "Без відповідального", "important")}));
  auto v = view(txt);
  EXPECT_EQ(v->groups(), QStringList({"Andrii", "Без відповідального", "Олена"}));
  // The view is given the transcript, yet the fold key is built from its stem.
  EXPECT_EQ(v->head("Олена")->key(), foldKey(kStem, "Олена"));
  EXPECT_EQ(cardTitles(*v), QStringList({"Бюджет", "Звіт", "Ризик", "Кошторис", "План"}));
  EXPECT_TRUE(v->showsList());
  EXPECT_FALSE(v->banner()->isVisible());
  EXPECT_TRUE(v->moreButton()->isVisible());
  EXPECT_FALSE(v->rebuildButton()->isVisible()) << "no marks";
  EXPECT_FALSE(v->mergeBar()->isVisible());
}

TEST_F(TasksViewTest, AFoldBelongsToOneMeetingAndSurvivesAReload) {
  ASSERT_OK(m->saveItems(txt, {made("Кошторис", "Олена"), made("Звіт")}));
  ASSERT_OK(m->saveItems(other, {made("План", "Олена")}));
  auto a = view(txt);
  auto b = view(other);
  FoldHead* olena = a->head("Олена");
  ASSERT_EQ(olena->key(), foldKey(kStem, "Олена"));
  QTest::mouseClick(olena, Qt::LeftButton);
  settle();
  EXPECT_FALSE(a->head("Олена")->open());
  EXPECT_EQ(cardTitles(*a), QStringList({"Звіт"})) << "a folded group has no item rows";
  // card() gives null for an item whose group is folded, as there is no row to open a card over.
  EXPECT_EQ(a->card(m->itemsOf(txt).first().id), nullptr);
  EXPECT_TRUE(b->head("Олена")->open());
  EXPECT_EQ(cardTitles(*b), QStringList({"План"}));

  // A new model reads the folds back from the saved settings.
  a.reset();
  b.reset();
  // The views were built on the old model, so both are destroyed before it is replaced. The new
  // model starts from the saved settings, but its list of meetings has to be set again.
  m = std::make_unique<Model>();
  m->items.set({txt, other});
  auto again = view(txt);
  EXPECT_FALSE(again->head("Олена")->open());
  EXPECT_TRUE(view(other)->head("Олена")->open());
  QTest::mouseClick(again->head("Олена"), Qt::LeftButton);
  settle();
  EXPECT_EQ(cardTitles(*again), QStringList({"Звіт", "Кошторис"}));
}

TEST_F(TasksViewTest, OnlyChangedRowsAreToldAndLiveCardsStayWhileTheFileChanges) {
  QList<MeetItem> items;
  // Odd numbers go to Олена and even ones to Петро, so tasks 0 and 2 start in one group and task 1
  // in the other.
  for (int i = 0; i < 40; ++i) items << made(QString("Задача %1").arg(i), i % 2 ? "Олена" : "Петро");
  ASSERT_OK(m->saveItems(txt, items));
  auto v = view(txt);
  ASSERT_EQ(v->shownItems().size(), 40);
  EXPECT_TRUE(liveCards(*v).isEmpty()) << "rows are drawn, not built";
  // Asking for a card opens a live one over its row. The pointers are kept to prove later that the
  // same widgets survived the save.
  ItemCard* first = v->card(items[0].id);
  ItemCard* moved = v->card(items[1].id);
  ASSERT_TRUE(first && moved);

  // One title changes, one task moves to another assignee, one goes away.
  QSignalSpy changed(v->rows(), &QAbstractItemModel::dataChanged);
  // The spies start after the cards are open, so they count just what the save causes.
  QSignalSpy inserted(v->rows(), &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(v->rows(), &QAbstractItemModel::rowsRemoved);
  QSignalSpy reset(v->rows(), &QAbstractItemModel::modelReset);
  items[0].title = "Нова назва";
  items[1].who = "Петро";
  const QString gone = items[2].id;
  // Taking out index 2 leaves items[0] and items[1] pointing at the same two tasks as before.
  items.removeAt(2);
  ASSERT_OK(m->saveItems(txt, items));
  settle();
  // The change of assignee must reach the list as a move. A removal with an insertion, or a reset,
  // would close the editors and lose the live cards. The single removal is the row of the task
  // that went.
  EXPECT_EQ(inserted.size(), 0);
  EXPECT_EQ(removed.size(), 1) << "the row of the task that went";
  EXPECT_EQ(reset.size(), 0);
  EXPECT_LE(changed.size(), 4) << "the changed task and the heads' counts";
  EXPECT_EQ(v->card(items[0].id), first);
  EXPECT_EQ(first->titleLabel()->text(), "Нова назва");
  EXPECT_EQ(v->card(items[1].id), moved) << "a moved row keeps its live card";
  EXPECT_EQ(moved->whoField()->text(), "Відповідальний: Петро");
  // Олена has 19 tasks left and Петро still 20, having gained one and lost one. That makes the 39
  // rows expected below.
  EXPECT_EQ(v->groups().first(), "Олена");
  EXPECT_EQ(v->card(gone), nullptr);
  EXPECT_EQ(v->shownItems().size(), 39);
  EXPECT_EQ(liveCards(*v).size(), 2);

  // A save that changed nothing tells the list nothing.
  changed.clear();
  // Raising the tick makes the view look at the files again. Their content is the same, so the
  // comparison of old and new rows must come out empty.
  m->tick.set(m->tick() + 1);
  m->tick.set(m->tick() + 1);
  settle();
  EXPECT_EQ(changed.size(), 0);
}

TEST_F(TasksViewTest, ALiveCardOpensUnderThePointerAndDrawsAsTheListDoes) {
  QList<MeetItem> items;
  for (int i = 0; i < 6; ++i)
    items << made(QString("Задача %1 — довга назва, що переноситься").arg(i), "Олена");
  // The hovered row gets a problem and a time, so the picture covers optional parts of a card and
  // not just the title.
  items[1].problem = "Брак техніки";
  items[1].t = 65;
  ASSERT_OK(m->saveItems(txt, items));
  // The view sits away from the origin of a window, as it does in the overview.
  QWidget window;
  auto* around = new QVBoxLayout(&window);
  // With the view 31 by 17 pixels away from the window's corner, a row painted from the wrong
  // origin shows up as a difference. The window grows by the same amounts to keep the view at 760
  // by 640.
  around->setContentsMargins(31, 17, 0, 0);
  auto v = std::make_unique<TasksView>(*m, txt);
  around->addWidget(v.get());
  window.resize(760 + 31, 640 + 17);
  window.show();
  settle();
  QWidget* viewport = v->list()->viewport();
  const QModelIndex row = v->rows()->index(v->rows()->find(items[1].id));
  const QRect rect = v->list()->visualRect(row);
  // Taken before the pointer comes near, so this is the list's own drawing with no live card over
  // it.
  const QImage drawn = viewport->grab().toImage().copy(rect);

  // A grab of an ancestor (the window snapshot, the overview) draws the row
  // at its own place too.
  const QImage mine = drawn.convertToFormat(QImage::Format_RGB32);
  for (QWidget* ancestor : {static_cast<QWidget*>(v.get()), &window}) {
    // The rectangle is in viewport coordinates and has to be mapped to each ancestor before its
    // grab is cut.
    const QRect place(viewport->mapTo(ancestor, rect.topLeft()), rect.size());
    // Both pictures are brought to one format, since QImage counts images of different formats as
    // unequal.
    const QImage grabbed = ancestor->grab().toImage().copy(place).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grabbed, mine) << "a grab of " << ancestor->metaObject()->className()
                             << " shows the row as the list draws it";
  }
  // Guards the comparisons above and below: blank pictures would be equal to each other too. The
  // corner pixel serves as background, and one pixel of another colour is enough.
  const QRgb ground = mine.pixel(0, 0);
  bool inked = false;
  for (int y = 0; y < mine.height() && !inked; ++y)
    for (int x = 0; x < mine.width() && !inked; ++x) inked = mine.pixel(x, y) != ground;
  EXPECT_TRUE(inked) << "the row is not blank";

  test::hoverOnto(viewport, rect.center());
  // The editor opens in answer to the hover, so the test waits up to two seconds instead of
  // checking at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->list()->isPersistentEditorOpen(row); }, 2000));
  const QList<ItemCard*> live = liveCards(*v);
  ASSERT_EQ(live.size(), 1);
  EXPECT_EQ(live[0]->item().id, items[1].id);
  const QImage shown = viewport->grab().toImage().copy(rect);
  EXPECT_EQ(drawn, shown) << "the list draws a row as its live card looks";

  // Another row under the pointer: the first card goes, unless it is in use
  // (a popover of it is open: the pointer then reaches no row, so the list's
  // own signal stands for it) or busy.
  const auto index = [&](int i) { return v->rows()->index(v->rows()->find(items[i].id)); };
  live[0]->openRework();
  Q_EMIT v->list()->entered(index(3));
  EXPECT_TRUE(v->list()->isPersistentEditorOpen(index(3)));
  EXPECT_TRUE(v->list()->isPersistentEditorOpen(row)) << "its popover is open";
  live[0]->reworkPopover()->close();
  // items[5] is not entered by the pointer: being busy is enough to have its card open. Entering
  // items[4] then closes the cards of items[1], whose popover is now shut, and items[3], while the
  // busy one stays.
  m->formingItems.update([&](TextSet& ids) { ids.insert(items[5].id); });
  Q_EMIT v->list()->entered(index(4));
  EXPECT_TRUE(v->list()->isPersistentEditorOpen(index(4)));
  EXPECT_FALSE(v->list()->isPersistentEditorOpen(row));
  EXPECT_FALSE(v->list()->isPersistentEditorOpen(index(3)));
  EXPECT_TRUE(v->list()->isPersistentEditorOpen(index(5))) << "a busy card stays live for its spinner";
  m->formingItems.set({});
  test::hoverOnto(viewport, v->list()->visualRect(index(0)).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->list()->isPersistentEditorOpen(index(0)); }, 2000));
  // With nothing busy and no popover open, just the card under the pointer remains.
  EXPECT_EQ(liveCards(*v).size(), 1);
}

// The user's path around a live card: a click on a task's title (its card
// stays live under the pointer and the task's card opens beside the page)
// and the window narrowing and widening around it. Every row, the live one
// too, then draws as a view built afresh at that size draws it.
TEST_F(TasksViewTest, RowsDrawAsAfreshAfterAClickAndAResize) {
  ASSERT_OK(m->saveItems(
      txt, {made("Узгодити логістику на січень", "Олена Петренко-Коваль"),
            made("Кошторис відділу — друга редакція з уточненнями від бухгалтерії", "Олена Петренко-Коваль"),
            made("Графік", "Марія — головна")}));
  auto v = view(txt);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
  settle();
  // Takes the second item of the file. Its long title wraps, so its height depends on the width.
  const QModelIndex first = v->rows()->index(v->rows()->find(m->itemsOf(txt).at(1).id));
  test::hoverOnto(v->list()->viewport(), v->list()->visualRect(first).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->list()->isPersistentEditorOpen(first); }));
  // indexWidget() gives the editor open over the row, which is why the wait above must succeed
  // first.
  auto* card = static_cast<ItemCard*>(v->list()->indexWidget(first));
  QTest::mouseClick(card->titleButton(), Qt::LeftButton, {}, card->titleButton()->rect().center());
  settle();

  // The view starts at 760, so this narrows it, brings it back and then widens it past the start.
  // A height or picture kept from an earlier width would differ from the fresh view.
  for (const int width : {400, 760, 1100}) {
    SCOPED_TRACE(width);
    v->resize(width, 640);
    settle();
    // Built on the same model, so content and folds are equal and a difference can come just from
    // what the old view went through.
    TasksView fresh(*m, txt);
    fresh.resize(v->size());
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    settle();
    // The helper's result must be an empty list, meaning no row differs.
    EXPECT_EQ(rowsUnlikeAfterLayout(*v->list(), *fresh.list(), "tasks"), QStringList());
  }
}

// At every width each row is as tall as its card there: the card drawn for
// one row never lends its height to the next, whose fields wrap otherwise.
TEST_F(TasksViewTest, EachRowIsAsTallAsItsCardAtEveryWidth) {
  // The three cards wrap at different widths: one has no due date, one is blocked, one is in
  // progress with a very long assignee. A height carried from one row to the next would then be
  // wrong at some width.
  MeetItem fresh = made("Кошторис", "Олена Коваль");
  fresh.due = QString();
  MeetItem blocked = made("Договір з постачальником — «Опт»", "Олена Коваль");
  blocked.status = QString(state::blocked);
  MeetItem moving = made("Звіт", "Олександра Костянтинівна Шевченко-Боровиковська");
  moving.status = QString(state::progress);
  ASSERT_OK(m->saveItems(txt, {fresh, blocked, moving}));
  auto v = view(txt);
  settle();
  // Nineteen widths in steps of 20, narrow enough for the fields to wrap and wide enough for them
  // to fit better.
  for (int width = 240; width <= 600; width += 20) {
    SCOPED_TRACE(width);
    v->resize(width, 900);
    settle();
    // The width a card really gets: the viewport less the delegate's margin on both sides.
    const int inner = v->list()->viewport()->width() - 2 * TaskCardDelegate::side;
    for (int row = 0; row < v->rows()->rowCount(); ++row) {
      const TaskRow& r = v->rows()->rows().at(row);
      if (r.kind != TaskRow::Kind::item) continue;
      // A card built apart from the list gives the height to compare with, from the same item and
      // the row's own attachments.
      ItemCard card(*m, txt, r.item, r.attached);
      const int top = row == 0 ? TaskCardDelegate::side : 0;
      // A row's height includes the space around its card: a side margin above the very first row
      // and below the very last, and the smaller-scale spacing, gap, below the others.
      const int bottom = row == v->rows()->rowCount() - 1 ? TaskCardDelegate::side : TaskCardDelegate::gap;
      EXPECT_EQ(v->list()->visualRect(v->rows()->index(row)).height(),
                card.layout()->totalHeightForWidth(inner) + top + bottom)
          << r.item.title.toStdString();
    }
  }
}

TEST_F(TasksViewTest, EmptyStateBannerAndButtons) {
  auto v = view(txt);
  EXPECT_FALSE(v->showsList());
  EXPECT_TRUE(v->generateButton()->isVisible());
  EXPECT_FALSE(v->moreButton()->isVisible());
  EXPECT_FALSE(v->banner()->isVisible());

  // While a task job runs with no file yet: the banner over an empty list.
  m->forming.update([&](TextSet& s) { s.insert(txt); });
  settle();
  EXPECT_TRUE(v->banner()->isVisible());
  EXPECT_TRUE(v->showsList());
  // Items arriving in the middle of the run do not bring the button; it returns once the
  // transcript leaves forming.
  ASSERT_OK(m->saveItems(txt, {made("Кошторис")}));
  settle();
  EXPECT_FALSE(v->moreButton()->isVisible()) << "hidden for the whole run";
  m->forming.set({});
  settle();
  EXPECT_TRUE(v->moreButton()->isVisible());
  EXPECT_FALSE(v->banner()->isVisible());

  // Marks bring "Перезібрати".
  QDir().mkpath(g().marksDir);
  // Marks are looked up by the meeting's stem, so the file name has to match it. Writing the file
  // tells the model nothing; raising the tick below does.
  QFile marks(g().marksDir + "/" + kStem + ".json");
  ASSERT_TRUE(marks.open(QIODevice::WriteOnly));
  marks.write(R"([{"id":"a","kind":"task","t":60}])");
  marks.close();
  m->tick.set(m->tick() + 1);
  settle();
  EXPECT_TRUE(v->rebuildButton()->isVisible());

  // Here the set holds the transcript itself and not an item's id, which stands for a new item
  // being formed for the meeting.
  m->formingItems.update([&](TextSet& s) { s.insert(txt); });
  EXPECT_TRUE(v->addSpinner()->isVisible());
}

TEST_F(TasksViewTest, AnItemFormedByTheToolAppearsOnTheNextTick) {
  // The gate holds the answer until openGate(), so the checks in between surely see the run
  // unfinished. The answer carries no kind; the item gets the one chosen in the popover.
  tool->setSteps(
      {StandIn::gated("answer", StandIn::step(R"({"title":"Спитати про бюджет","who":"Олена"})"))});
  auto v = view(txt);
  v->openAdd();
  ASSERT_TRUE(v->addPopover()->isVisible());
  v->setAddKind("question");
  v->addText()->setPlainText("бюджет");
  v->formNew();
  EXPECT_FALSE(v->addPopover()->isVisible());
  EXPECT_TRUE(m->formingItems().contains(txt));
  settle();
  EXPECT_TRUE(v->addSpinner()->isVisible());
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->shownItems().size() == 1; }, 20000));
  const MeetItem item = v->shownItems().first();
  EXPECT_EQ(item.title, "Спитати про бюджет");
  EXPECT_EQ(item.kind, "question");
  EXPECT_EQ(tool->calls().size(), 1);
  // The hint may reach the tool on its input or in its arguments, so both are searched as one
  // text.
  EXPECT_TRUE(
      QString::fromUtf8(tool->calls().first().stdinData + tool->calls().first().argv.join(" ").toUtf8())
          .contains("бюджет"));
  EXPECT_FALSE(v->addSpinner()->isVisible());

  // The popover opens again empty, on the kind chosen last.
  v->openAdd();
  EXPECT_TRUE(v->addText()->toPlainText().isEmpty());
  EXPECT_EQ(v->addKind(), "question");
  // A dismissed hint stays for the next opening.
  v->addText()->setPlainText("чернетка");
  // Closing without forming keeps the text, while formNew() above cleared it.
  v->addPopover()->close();
  v->openAdd();
  EXPECT_EQ(v->addText()->toPlainText(), "чернетка");
}

TEST_F(TasksViewTest, ACardShowsWhatItsItemHas) {
  MeetItem task = made("Кошторис", "Олена");
  task.t = 65;
  task.hubRow = 7;
  task.problem = "Брак техніки";
  MeetItem question = made("Бюджет?", "", "question");
  question.source = "chat";
  MeetItem mark("important", false, "Важливо: натискалось о 2:05, але не сформувалось", "(?)");
  mark.t = 125;
  ASSERT_OK(m->saveItems(txt, {task, question, mark}));
  Attachment own("кошторис.pdf", std::nullopt, task.id);
  Attachment meeting("протокол.pdf");
  Attachment foreign("інше.pdf", std::nullopt, QString("інша-задача"));
  // The task's count comes to 2: its own file, which is saved twice but counted once, and the file
  // tied to no item. The file of another task is left out.
  ASSERT_OK(saveAttachments(txt, {own, meeting, foreign, own}));
  m->tick.set(m->tick() + 1);
  auto v = view(txt);

  ItemCard* t = v->card(task.id);
  EXPECT_TRUE(t->pickBox()->isVisible());
  EXPECT_EQ(t->badge()->text(), "Задача");
  // The time is in seconds: 65 is one minute and five seconds.
  EXPECT_EQ(t->timeLabel()->text(), "1:05");
  EXPECT_FALSE(t->chatLabel()->isVisible());
  EXPECT_TRUE(t->inHub()->isVisible());
  EXPECT_TRUE(t->attachBox()->isVisible());
  EXPECT_EQ(t->attachCount()->text(), "2");
  EXPECT_TRUE(t->problemLabel()->isVisible());
  EXPECT_EQ(t->problemLabel()->text(), "Проблема: Брак техніки");
  EXPECT_TRUE(t->stateMenu()->isVisible());
  EXPECT_EQ(t->whoField()->text(), "Відповідальний: Олена");
  EXPECT_EQ(t->dueField()->text(), "Термін: 12.03.2025");
  EXPECT_EQ(itemAccent("task"), QColor(0x17, 0x45, 0x6A));

  ItemCard* q = v->card(question.id);
  EXPECT_FALSE(q->pickBox()->isVisible());
  EXPECT_FALSE(q->stateMenu()->isVisible());
  EXPECT_TRUE(q->fieldRow()->isVisible());
  EXPECT_TRUE(q->chatLabel()->isVisible());
  // The question was given no time, so its time label is hidden, and its chat label shows because
  // its source is "chat".
  EXPECT_FALSE(q->timeLabel()->isVisible());
  EXPECT_FALSE(q->inHub()->isVisible());
  EXPECT_FALSE(q->attachBox()->isVisible());
  EXPECT_EQ(itemAccent("question"), QColor(0x16, 0x91, 0x7C));

  ItemCard* u = v->card(mark.id);
  EXPECT_FALSE(u->pickBox()->isVisible());
  EXPECT_FALSE(u->fieldRow()->isVisible());
  EXPECT_EQ(u->badge()->text(), "Важливо");
  // An unformed item's title opens nothing, and its vague detail stays plain.
  QTest::mouseClick(u->titleButton(), Qt::LeftButton);
  EXPECT_FALSE(m->card().has_value());
  ASSERT_NE(u->detail(), nullptr);
  // The detail "(?)" is vague, but on an unformed item it keeps the normal ink; the alarm colour
  // is for formed items.
  EXPECT_EQ(u->detail()->palette().color(QPalette::WindowText), ink2);
  QTest::mouseClick(t->titleButton(), Qt::LeftButton);
  ASSERT_TRUE(m->card().has_value());
  EXPECT_EQ(m->card()->id, task.id);
  EXPECT_EQ(m->card()->t, txt);

  // The pick box ticks the task for a merge.
  QTest::mouseClick(t->pickBox(), Qt::LeftButton);
  EXPECT_TRUE(m->picked().contains(task.id));
}

TEST_F(TasksViewTest, ReformingKeepsTheIdAndRunsWithABlankHint) {
  MeetItem task = made("Кошторис", "Олена");
  // The "(?)" inside the text is what makes the detail vague.
  task.detail = "Хтось (?) має зробити";
  ASSERT_OK(m->saveItems(txt, {task}));
  tool->setSteps({StandIn::gated("answer", StandIn::step(R"({"title":"Кошторис на квітень"})"))});
  auto v = view(txt);
  ItemCard* card = v->card(task.id);
  // The detail may be a label itself or a widget holding one, so the colour is read from the inner
  // label where there is one.
  EXPECT_EQ(card->detail()->findChild<QLabel*>()
                ? card->detail()->findChild<QLabel*>()->palette().color(QPalette::WindowText)
                : card->detail()->palette().color(QPalette::WindowText),
            alarm)
      << "a vague detail of a formed item is red";
  {
    // As drawn, not only as set: the ink of the detail's letters is red.
    v->resize(900, 700);
    v->show();
    settle();
    const QImage drawn = card->detail()->grab().toImage();
    int red = 0, other = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) {
        const QColor c = drawn.pixelColor(x, y);
        // Skips see-through and light pixels, so what is counted is the solid part of the letters.
        // A pixel is red when its red exceeds its green by more than 60.
        if (c.alpha() < 200 || c.lightness() > 200) continue;  // background and edges
        (c.red() > c.green() + 60 ? red : other)++;
      }
    EXPECT_GT(red, 20);
    // Allows some dark pixels from smoothing: with 100 red ones, up to 24 others pass.
    EXPECT_LT(other, red / 4) << "dark letters that are not red: " << other << " against " << red;
  }
  card->openRework();
  ASSERT_TRUE(card->reworkPopover()->isVisible());
  // The button is found by its text and clicked with the hint left blank, which must still start a
  // run.
  for (auto* b : card->reworkPopover()->findChildren<QAbstractButton*>())
    if (b->text() == "Переформувати") b->click();
  EXPECT_FALSE(card->reworkPopover()->isVisible());
  // Reforming marks the item's own id as busy, where forming a new item marks the transcript.
  EXPECT_TRUE(m->formingItems().contains(task.id));
  EXPECT_TRUE(card->spinner()->isVisible());
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->formingItems().isEmpty(); }, 20000));
  settle();
  // The id is unchanged, so the row keeps the same live card, and that card takes the new title.
  EXPECT_EQ(v->card(task.id), card);
  EXPECT_EQ(card->item().title, "Кошторис на квітень");
  EXPECT_FALSE(card->spinner()->isVisible());
  EXPECT_EQ(tool->calls().size(), 1);
}

TEST_F(TasksViewTest, RendersWithCards) {
  MeetItem a = made("Підготувати кошторис на ремонт офісу", "Олена");
  a.t = 754;
  a.hubRow = 12;
  a.status = "progress";
  MeetItem b = made("Зібрати пропозиції постачальників", "");
  b.due = "";
  b.problem = "Брак техніки";
  MeetItem c = made("Хто веде бюджет?", "Петро", "question");
  c.source = "chat";
  MeetItem d("important", false, "Важливо: натискалось о 21:40, але не сформувалось", "");
  // 1300 seconds is 21:40, the time named in the title.
  d.t = 1300;
  ASSERT_OK(m->saveItems(txt, {a, b, c, d}));
  // Two ticks in one meeting bring the merge bar into the picture.
  m->picked.set({a.id, b.id});
  auto v = view(txt);
  v->resize(760, 760);
  settle();
  const QImage image = v->grab().toImage();
  EXPECT_FALSE(image.isNull());
  // Pictures are saved just when the variable names a directory; otherwise the test ends with the
  // check that the view could be grabbed.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_PNG_DIR"); !dir.isEmpty()) {
    image.save(dir + "/tasks_view.png");
    v->openAdd();
    v->addText()->setPlainText("Узгодити кошторис з бухгалтерією");
    v->addPopover()->grab().save(dir + "/add_popover.png");
    // Each popover is closed before the next opens, so none is left over the view while another is
    // grabbed.
    v->addPopover()->close();
    ItemCard* card = v->card(a.id);
    card->openRework();
    card->reworkPopover()->grab().save(dir + "/rework_popover.png");
    card->reworkPopover()->close();
    card->dueField()->openCalendar();
    card->dueField()->popover()->grab().save(dir + "/due_popover.png");
    card->dueField()->popover()->close();
    JoinDraft draft;
    draft.t = txt;
    draft.ids = {a.id, b.id};
    draft.title = "Кошторис і пропозиції";
    draft.detail = "Зібрати пропозиції та скласти кошторис";
    draft.who = "Олена";
    draft.due = "12.03.2025";
    // The sheet is built straight from the draft, without setting joinDraft, as it is grabbed and
    // not applied.
    JoinSheet sheet(*m, draft);
    sheet.show();
    sheet.grab().save(dir + "/join_sheet.png");
  }
}

}  // namespace
}  // namespace nork::test
