// The all-tasks board as a user meets it: the head and its counts, the mode,
// grouping and people pills, the meeting menu, the table's sections, the
// kanban columns and their drops, and the new-task form with what it writes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTest>
#include <QUuid>

#include "core/constants.h"
#include "core/settings.h"
#include "model_fixture.h"
#include "pointer_moves.h"
#include "result_checks.h"
#include "row_pictures.h"
#include "tasks/item_queries.h"
#include "tasks/items_store.h"
#include "ui/board/all_row.h"
#include "ui/board/all_tasks.h"
#include "ui/board/board_table.h"
#include "ui/board/kanban.h"
#include "ui/board/task_form.h"
#include "ui/kit/chips.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/in_hub.h"
#include "ui/kit/popover.h"
#include "ui/kit/text_button.h"

namespace nork::test {
namespace {

// Lists a menu's captions from top to bottom with a dash for each separator, so that one
// comparison covers the entries, their order and their grouping.
QStringList entries(QMenu* menu) {
  QStringList out;
  for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
  return out;
}

// The caption must match in full, with the count and any leading check mark: once a meeting is
// chosen its entry reads "✓ name · 7" and the plain caption no longer finds it. Gives null when
// nothing matches.
QAction* entry(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

// Captions in the order of the pills. With onlyOn the switched-off ones are left out, so an empty
// result means that none is on.
QStringList texts(const QList<Pill*>& pills, bool onlyOn = false) {
  QStringList out;
  for (Pill* p : pills)
    if (!onlyOn || p->on()) out << p->text();
  return out;
}

// Gives each test a model with two transcripts and a fixed day. Tasks are added through add(),
// which saves them, and the board reads them back when open() or settle() runs.
class Board : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    budget = transcriber.transcript("2026-03-02 10-00 — Бюджет відділу");
    plan = transcriber.transcript("2026-03-05 09-30 — Нарада — друга");
    // The newer meeting comes first, and the meeting menu keeps this order.
    m->items.set({plan, budget});
    // Section names depend on this date: with 10.03.2026 as today, a task due 09.03.2026 falls
    // under "Вчора". With the real date the expected heads would change from day to day.
    m->today = [] { return QDate(2026, 3, 10); };
  }

  // Saves one more task for the transcript and returns it, so that a test can look it up later by
  // id. For a task without a meeting, t is the looseTasks path.
  MeetItem add(const QString& t, const QString& title, const QString& who = "", const QString& due = "",
               const QString& status = "new") {
    MeetItem item("task", true, title, "Опис задачі", who, due, "manual");
    item.status = status;
    // saveItems takes the whole list, so the tasks already stored are read first and written back
    // with the new one; saving the item alone would drop them.
    QList<MeetItem> list = m->itemsOf(t);
    list << item;
    EXPECT_OK(m->saveItems(t, list));
    return item;
  }

  // The caller owns the board. It is shown at a fixed size and settled, so its rows can be read at
  // once.
  std::unique_ptr<AllTasks> open() {
    auto board = std::make_unique<AllTasks>(*m);
    board->resize(1100, 700);
    board->show();
    settle(*board);
    return board;
  }

  // The read of the items has landed and the redraw it asked for is done.
  void settle(AllTasks& board) {
    // The expectation does not stop the test when the wait runs out; the checks that follow then
    // fail on a board that has not read its tasks.
    EXPECT_TRUE(QTest::qWaitFor([&] { return board.loaded(); }));
    QCoreApplication::processEvents();
    board.refresh();
  }

  // Turns the table's lines into one list, heads marked with "# ", so sections, rows and order are
  // compared together. A folded section shows up as a head with no titles after it.
  static QStringList shownTitles(const AllTasks& board) {
    QStringList out;
    for (const BoardLine& line : board.table()->lines()->rows())
      out << (line.kind == BoardLine::Kind::head ? "# " + line.title : line.row.item.title);
    return out;
  }

  QString budget;
  QString plan;
};

TEST_F(Board, HeadCountsAndTitleFollowTheMeetingFilter) {
  add(budget, "Кошторис", "Олена");
  add(budget, "Звіт", "Петро", "", "done");
  add(plan, "Графік", "Ігор", "", "progress");
  add(g().looseTasks, "Вільна", "");
  auto board = open();
  EXPECT_EQ(board->titleLabel()->text(), "Усі задачі");
  // Three of the four are open: the new one, the one in progress and the loose one. Only the
  // status "done" counts as completed here.
  EXPECT_EQ(board->countsLabel()->text(), "3 відкрито · 1 виконано");

  m->allMeet.set(budget);
  m->allWho.set("Олена");
  m->allDone.set(false);
  settle(*board);
  EXPECT_EQ(board->titleLabel()->text(), m->name(budget));
  // Олена has just the open task in this meeting, and completed tasks are hidden. Had either
  // setting been applied to the counts, the completed task would be missing from them.
  EXPECT_EQ(board->countsLabel()->text(), "Задачі зустрічі · 1 відкрито · 1 виконано")
      << "the counts ignore the person filter";

  m->allMeet.set(g().looseTasks);
  settle(*board);
  EXPECT_EQ(board->titleLabel()->text(), "Без зустрічі");
  EXPECT_EQ(board->countsLabel()->text(), "Задачі зустрічі · 1 відкрито · 0 виконано");

  // No transcript of this name is in the model, which makes the stored filter point at nothing.
  m->allMeet.set(g().folder + "/2020-01-01 10-00 — Зникла.txt");
  settle(*board);
  EXPECT_EQ(board->titleLabel()->text(), "Усі задачі") << "a stale filter acts as none";
  EXPECT_EQ(m->allMeet(), g().folder + "/2020-01-01 10-00 — Зникла.txt") << "and stays stored";
  EXPECT_EQ(entries(board->meetMenu()).first(), "✓ Усі зустрічі");
}

TEST_F(Board, ModeAndGroupingPillsAreSavedAndDoneTasksHideOnlyInTheTable) {
  add(budget, "Відкрита", "Олена", "10.03.2026");
  add(budget, "Виконана", "Олена", "09.03.2026", "done");
  auto board = open();
  EXPECT_EQ(texts(board->modePills(), true), QStringList({"Таблиця"}));
  EXPECT_EQ(shownTitles(*board), QStringList({"# Сьогодні", "Відкрита"}));

  board->donePill()->click();
  settle(*board);
  EXPECT_TRUE(m->allDone());
  // With completed tasks listed, the older day comes first and gets a section of its own; before
  // the click that section was absent, since its only task was hidden.
  EXPECT_EQ(shownTitles(*board), QStringList({"# Вчора", "Виконана", "# Сьогодні", "Відкрита"}));
  board->donePill()->click();

  board->groupPills()[1]->click();
  settle(*board);
  EXPECT_EQ(settings::taskGroup.value(), "meet");
  // The head joins the meeting's name with its day, written 02.03.2026 for a transcript whose file
  // name begins with 2026-03-02. The completed task is hidden again because the pill was clicked a
  // second time.
  EXPECT_EQ(shownTitles(*board), QStringList({"# " + m->name(budget) + " · 02.03.2026", "Відкрита"}));

  board->modePills()[1]->click();
  settle(*board);
  EXPECT_EQ(settings::taskMode.value(), "kanban");
  EXPECT_FALSE(board->donePill()->isVisible());
  EXPECT_FALSE(board->groupPills()[0]->isVisible());
  ASSERT_EQ(board->columns().size(), 4);
  // The first column holds the open task and the fourth the completed one, though the pill for
  // completed tasks is switched off at this point.
  EXPECT_EQ(board->columns()[0]->countLabel()->text(), "1");
  EXPECT_EQ(board->columns()[3]->countLabel()->text(), "1") << "done tasks reach the kanban board";

  // The third and fourth pills lead to pages of their own, the calendar and the protocol, instead
  // of to the table or the columns.
  for (int i : {2, 3}) {
    board->modePills()[i]->click();
    settle(*board);
    QWidget* place = i == 2 ? board->calendarPlace() : board->protocolPlace();
    EXPECT_EQ(board->content()->currentWidget(), place);
  }

  // A stored mode that no pill stands for: the board falls back to the table but highlights no
  // pill.
  m->taskMode.set("grid");
  settle(*board);
  EXPECT_TRUE(texts(board->modePills(), true).isEmpty());
  EXPECT_FALSE(board->donePill()->isVisible());
  EXPECT_EQ(board->content()->currentWidget(), board->table());
  EXPECT_EQ(board->lists().shown.size(), 2) << "an unknown mode lists done tasks";
}

TEST_F(Board, FourPeoplePillsInCodePointOrderAndTheMenuClearsThePerson) {
  for (const char* who : {"Петро", "Ігор", "Андрій", "Євген", "", "Zed", "Марія — головна"})
    add(budget, "Задача " + QString(who), who);
  add(plan, "Графік", "Олена", "", "done");
  add(g().looseTasks, "Вільна", "Олена");
  auto board = open();
  // Seven tasks give six names, since the blank one gets no pill. By code point Z (U+005A) comes
  // first, then Є (U+0404), І (U+0406) and А (U+0410); М, О and П come later and fall outside the
  // four. Sorting by the alphabet would put Андрій before Євген.
  EXPECT_EQ(texts(board->peoplePills()), QStringList({"Zed", "Євген", "Ігор", "Андрій"}));
  EXPECT_TRUE(board->everyonePill()->on());

  board->peoplePills()[2]->click();
  settle(*board);
  EXPECT_EQ(m->allWho(), "Ігор");
  EXPECT_EQ(texts(board->peoplePills(), true), QStringList({"Ігор"}));
  EXPECT_FALSE(board->everyonePill()->on());

  QMenu* menu = board->meetMenu();
  // The numbers count open tasks: the first meeting has a completed one and shows 0. They also
  // ignore the chosen person, for the second shows 7 while Ігор, who has one task there, is
  // selected.
  EXPECT_EQ(entries(menu), QStringList({"✓ Усі зустрічі", "—", m->name(plan) + " · 0",
                                        m->name(budget) + " · 7", "—", "Без зустрічі · 1"}));
  entry(menu, m->name(budget) + " · 7")->trigger();
  settle(*board);
  EXPECT_EQ(m->allMeet(), budget);
  EXPECT_FALSE(m->allWho().has_value()) << "choosing a meeting clears the person";
  EXPECT_TRUE(entry(board->meetMenu(), "✓ " + m->name(budget) + " · 7"));

  board->peoplePills()[0]->click();
  // A person is picked just before, so this click has a filter to clear and must leave the meeting
  // filter as it was.
  board->everyonePill()->click();
  EXPECT_EQ(m->allMeet(), budget) << "\"Усі люди\" keeps the meeting";
  entry(board->meetMenu(), "Без зустрічі · 1")->trigger();
  EXPECT_EQ(m->allMeet(), g().looseTasks);
}

TEST_F(Board, SectionsFoldByKeyAndRowsOpenTheirTaskAndMeeting) {
  const MeetItem today = add(budget, "Сьогоднішня", "Олена", "10.03.2026");
  add(g().looseTasks, "Вільна", "Петро");
  auto board = open();
  EXPECT_EQ(shownTitles(*board), QStringList({"# Сьогодні", "Сьогоднішня", "# Без терміну", "Вільна"}));

  // A picture is written only when NORK_TEST_SNAPSHOTS names a folder. Nothing is compared with
  // it, so the result of the test does not depend on it.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    board->grab().save(dir + "/board_table.png");
  // Sections are found by their date, not by the word on the head, and the same date after "task"
  // makes the key under which the fold is stored.
  FoldHead* head = board->table()->head("2026-03-10");
  ASSERT_NE(head, nullptr);
  head->click();
  EXPECT_TRUE(m->flipped().contains("task2026-03-10"));
  EXPECT_TRUE(settings::flipped.value().contains("task2026-03-10"));
  settle(*board);
  EXPECT_EQ(shownTitles(*board), QStringList({"# Сьогодні", "# Без терміну", "Вільна"}));
  // A day later the same tasks stand under "Вчора". The fold was stored under the date, so the
  // section stays closed although its head now reads differently.
  m->today = [] { return QDate(2026, 3, 11); };
  settle(*board);
  EXPECT_EQ(shownTitles(*board), QStringList({"# Вчора", "# Без терміну", "Вільна"}))
      << "the fold follows the day";

  AllRow* loose = board->table()->row(g().looseTasks, m->itemsOf(g().looseTasks).first().id);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->meetingCell()->text(), "Без зустрічі");
  // A loose task has no meeting to go to, so its meeting cell must leave the selection empty,
  // while its title still opens the card.
  loose->meetingCell()->click();
  EXPECT_FALSE(m->selected().has_value());
  loose->titleCell()->click();
  EXPECT_EQ(m->card(), (CardRef{g().looseTasks, loose->item().id}));

  // Opens the section again, so that the task's row is among the table's lines before it is asked
  // for.
  m->toggleFold("task2026-03-10");
  settle(*board);
  AllRow* row = board->table()->row(budget, today.id);
  ASSERT_NE(row, nullptr);
  row->meetingCell()->click();
  EXPECT_EQ(m->selected(), budget);
  // Going to the meeting also leaves the all-tasks view and lands on the overview tab, so both are
  // checked beside the selection.
  EXPECT_EQ(m->tab(), MeetingTab::overview);
  EXPECT_FALSE(m->showAll());
}

// The user's path around a live row: a click on a task (its row stays live
// under the pointer, as the card opens beside the board) and the window
// narrowing and widening around it. Every row, the live one too, then draws
// as a board built afresh at that size draws it; the same for the kanban
// columns after a click on a card.
TEST_F(Board, RowsDrawAsAfreshAfterAClickAndAResize) {
  add(budget, "Узгодити логістику на січень", "Олена Петренко-Коваль", "10.03.2026");
  add(budget, "Кошторис відділу — друга редакція з уточненнями від бухгалтерії", "Петро", "11.03.2026",
      "progress");
  add(plan, "Графік", "Марія — головна", "12.03.2026", "blocked");
  add(g().looseTasks, "Вільна задача без зустрічі", "Ігор");
  for (const QString mode : {"table", "kanban"}) {
    SCOPED_TRACE(mode.toStdString());
    m->taskMode.set(mode);
    // The click in the table round leaves a card open in the model; without this reset the kanban
    // round would find one and its check of the click would prove nothing.
    m->card.set(std::nullopt);
    auto board = open();
    board->resize(1100, 700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    settle(*board);
    QListView* list = mode == "table" ? board->table()->list() : board->columns()[0]->list();
    const QModelIndex first = list->model()->index(mode == "table" ? 1 : 0, 0);
    const QPoint at = list->visualRect(first).center();
    test::hoverOnto(list->viewport(), at);
    if (mode == "table") {
      // A row turns into a live widget once the pointer is on it, and that takes the event loop a
      // moment. Until then there is no indexWidget to click.
      ASSERT_TRUE(QTest::qWaitFor([&] { return list->isPersistentEditorOpen(first); }));
      auto* row = static_cast<AllRow*>(list->indexWidget(first));
      QTest::mouseClick(row->titleCell(), Qt::LeftButton, {}, row->titleCell()->rect().center());
    } else {
      // Kanban cards are painted by the delegate, so there is no widget to aim at and the click
      // goes to the viewport at the card's place.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    ASSERT_TRUE(m->card().has_value()) << "the click opened the task";
    settle(*board);

    // The card's pane takes its width first; the window then widens for it.
    for (const int width : {700, 1100, 1500}) {
      SCOPED_TRACE(width);
      board->resize(width, 700);
      settle(*board);
      // The new board shares the model with the old one, so both show the same tasks and the same
      // open card. A difference in drawing can then only come from what the old board has been
      // through.
      AllTasks fresh(*m);
      fresh.resize(board->size());
      fresh.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
      settle(fresh);
      if (mode == "table") {
        // The helper returns the rows that look different, so an empty list is the pass and a
        // failure names them.
        EXPECT_EQ(rowsUnlikeAfterLayout(*list, *fresh.table()->list(), "board-table"), QStringList());
      } else {
        // Every column, the clicked one and those beside it.
        ASSERT_EQ(board->columns().size(), fresh.columns().size());
        for (qsizetype i = 0; i < board->columns().size(); ++i)
          EXPECT_EQ(rowsUnlikeAfterLayout(*board->columns()[i]->list(), *fresh.columns()[i]->list(),
                                          "board-kanban-" + board->columns()[i]->state()),
                    QStringList());
      }
      if (mode == "table") EXPECT_TRUE(list->isPersistentEditorOpen(first)) << "the clicked row stays live";
    }
  }
}

// A hub-linked task's title shares its first line with the hub mark and
// wraps over as many lines as it needs: its row is tall enough for all of
// them, at the board's default width (the main window's 1180 less the
// sidebar) and at the widths around it.
TEST_F(Board, AWrappedTitleBesideTheHubMarkKeepsItsLastLine) {
  const QStringList titles{"Узгодити логістику на січень",
                           "Узгодити логістику на січень і лютий з постачальниками — «Опт» і «Роздріб»",
                           "Підготувати кошторис відділу на наступний квартал"};
  QList<MeetItem> items;
  for (const QString& title : titles) {
    MeetItem item("task", true, title, "", "Олена Петренко-Коваль", "10.03.2026", "manual");
    item.hubRow = 41;
    items << item;
  }
  ASSERT_OK(m->saveItems(budget, items));
  auto board = open();
  // Checks 906 first, then jumps to 600 and goes up by 11: 600, 611 and so on to 1293. The steps
  // must not hit 906 again, or the loop would jump back to 600 and never end; 306 is not a
  // multiple of 11, so they miss it.
  for (int width = 906; width <= 1300; width = width == 906 ? 600 : width + 11) {
    board->resize(width, 700);
    settle(*board);
    for (const MeetItem& item : items) {
      AllRow* row = board->table()->row(budget, item.id);
      ASSERT_NE(row, nullptr);
      QLabel* title = row->titleLabel();
      const QRect inRow(title->mapTo(row, QPoint(0, 0)), title->size());
      // The height the label needs to wrap its text at the width it has now. A label that is lower
      // than this loses its last line.
      const int needs = title->heightForWidth(title->width());
      // Two conditions: the label is high enough for its text, and it lies wholly inside the row.
      // A label of the right height could still be cut off by a row that is too low.
      if (title->height() >= needs && row->rect().contains(inRow)) continue;
      ADD_FAILURE() << "at " << width << " the title \"" << item.title.toStdString() << "\" needs " << needs
                    << " of height, has " << title->height() << " in a row " << row->height() << " high";
      // Stops at the first bad width, since the same fault would otherwise be reported again for
      // many widths and titles.
      return;
    }
  }
}

// A resting row of the table is painted from a hidden copy of the row: it
// shows exactly what the live row under the pointer shows, wrapped title
// whole, at the board's width beside the sidebar (window 1180 and 1500 wide)
// and beside the open card (window 1520 wide). The hub mark stands 6 after
// the title's text, on its first line.
TEST_F(Board, ARestingRowShowsWhatItsLiveRowShows) {
  const QStringList words = QString(
                                "Узгодити логістику на січень і лютий з постачальниками — «Опт» і «Роздріб», "
                                "склад у Броварах, перевізники з Одеси, Львова й Харкова, рахунки, накладні "
                                "та акти звірки за квартал для бухгалтерії відділу постачання")
                                .split(' ');
  QList<MeetItem> items;
  // Titles of growing length made from the same words, so that line breaks fall at many different
  // places at each width.
  for (const int count : {2, 3, 4, 6, 9, 12, 16, 21, 27}) {
    MeetItem item("task", true, words.mid(0, count).join(' '), "", "Олена Петренко-Коваль", "10.03.2026",
                  "manual");
    item.hubRow = 41;
    items << item;
  }
  // The same nine words as one of the titles above but without a hub mark, to check the row where
  // the mark must stay hidden.
  items << MeetItem("task", true, words.mid(0, 9).join(' '), "", "Ігор", "10.03.2026", "manual");
  ASSERT_OK(m->saveItems(budget, items));

  // The board beside the sidebar in a window 1180 and 1500 wide, and beside
  // the sidebar and the card in one 1520 wide.
  for (const int width :
       {1180 - int(sideWidth), 1500 - int(sideWidth), 1520 - int(sideWidth) - int(chatWidth)}) {
    SCOPED_TRACE(width);
    auto board = std::make_unique<AllTasks>(*m);
    // High enough to hold the rows without scrolling: the pictures are taken of the viewport, and
    // a row outside it could not be compared.
    board->resize(width, 3000);
    board->show();
    settle(*board);
    QListView* list = board->table()->list();
    // Finds where a task is drawn. The table's lines are looked up by transcript path and task id
    // joined with a line break.
    const auto place = [&](const MeetItem& item) {
      return list->visualRect(
          list->model()->index(board->table()->lines()->find(budget + "\n" + item.id), 0));
    };
    // Waits for the last row to span the viewport; measured before that, the rows could still have
    // the places of an earlier layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return place(items.last()).width() == list->viewport()->width(); }));
    // The pointer is nowhere near: every row rests.
    const QImage resting = list->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = resting.devicePixelRatio();
    QSet<int> lineCounts;
    for (const MeetItem& item : items) {
      SCOPED_TRACE(item.title.toStdString());
      const QRect rect = place(item);
      // Makes the task's row live without the pointer, and the events processed next let it take
      // its place before the second picture.
      AllRow* row = board->table()->row(budget, item.id);
      ASSERT_NE(row, nullptr);
      QCoreApplication::processEvents();
      const QImage live = list->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      // visualRect is in logical units and the picture in device pixels: at a ratio of 2, a row at
      // y 40 starts at pixel row 80.
      const QRect pixels(rect.topLeft() * ratio, rect.size() * ratio);
      const QImage a = resting.copy(pixels), b = live.copy(pixels);
      int strong = 0;
      for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
          const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
          // A pixel counts when one of its colour channels differs by more than 64: 200 against
          // 130 counts, 200 against 140 does not. Up to eight such pixels are let through, so
          // slight differences in smoothing do not fail the row.
          if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))}) > 64)
            ++strong;
        }
      if (strong > 8) {
        if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
          a.save(QString("%1/resting-%2-%3.png").arg(dir).arg(width).arg(item.title.size()));
          b.save(QString("%1/live-%2-%3.png").arg(dir).arg(width).arg(item.title.size()));
        }
        ADD_FAILURE() << strong << " pixels of the resting row differ from its live row";
      }

      // The live row itself: the title whole, the mark 6 after its text.
      QLabel* title = row->titleLabel();
      const QFontMetrics fm(title->font());
      // The box is 1 << 20 high, in effect without a limit, so the result depends on the label's
      // width alone. Its width is that of the widest wrapped line and its height covers all the
      // lines.
      const QRect text =
          fm.boundingRect(QRect(0, 0, title->width(), 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, item.title);
      EXPECT_GE(title->height(), text.height());
      EXPECT_TRUE(row->rect().contains(QRect(title->mapTo(row, QPoint(0, 0)), title->size())));
      // Height over line spacing gives the number of lines: 48 with a spacing of 16 is 3. The set
      // is checked after the loop.
      lineCounts.insert(text.height() / fm.lineSpacing());
      if (item.hubRow) {
        ASSERT_TRUE(row->inHub()->isVisible());
        const QPoint at = row->inHub()->mapTo(row, QPoint(0, 0)) - title->mapTo(row, QPoint(0, 0));
        // The offset is taken from the title's own corner, so it holds wherever the title stands
        // in the row. It is measured from the widest line, so the mark clears the whole block of
        // text.
        EXPECT_EQ(at.x(), text.width() + 6);
        EXPECT_LT(at.y(), fm.lineSpacing()) << "beside the first line";
      } else {
        EXPECT_FALSE(row->inHub()->isVisible());
      }
    }
    // Guards the test itself: if the titles stopped wrapping to two and three lines at this width,
    // the comparisons above would pass without trying the hard cases.
    EXPECT_TRUE(lineCounts.contains(2) && lineCounts.contains(3)) << "titles of two and three lines";
  }
}

TEST_F(Board, AKanbanDropIsTakenOnlyFromThisProgram) {
  const MeetItem task = add(budget, "Перенести", "Олена");
  m->taskMode.set("kanban");
  auto board = open();
  KanbanColumn* done = board->columns()[3];
  ASSERT_EQ(done->state(), "done");

  // Text from another program, even when it names a task, is refused.
  QMimeData outside;
  outside.setText(task.id);
  // The event is made by hand with no drag under way, so it has no source widget, just as with a
  // drop from another program.
  QDropEvent fromOutside(QPointF(20, 40), Qt::CopyAction | Qt::MoveAction, &outside, Qt::LeftButton, {});
  QCoreApplication::sendEvent(done, &fromOutside);
  EXPECT_FALSE(fromOutside.isAccepted());
  // Here the source is the board and plain text is still refused: the drop must carry the task
  // format as well as come from inside.
  EXPECT_FALSE(KanbanColumn::acceptable(&outside, board.get()));
  // taskMime hands over a new object that the caller has to delete. During a real drag Qt would
  // own it.
  std::unique_ptr<QMimeData> own(taskMime({budget, task}));
  EXPECT_FALSE(KanbanColumn::acceptable(own.get(), nullptr)) << "no source: another program's drag";
  EXPECT_TRUE(KanbanColumn::acceptable(own.get(), board.get()));
  EXPECT_EQ(m->itemsOf(budget).first().state(), "new");

  // An id the board does not know changes nothing.
  MeetItem ghost = task;
  ghost.id = "НЕМАЄ-ТАКОЇ";
  std::unique_ptr<QMimeData> unknown(taskMime({budget, ghost}));
  // The tick shows whether the model has changed. It must stand still when the dropped id is not
  // found, which proves more than an unchanged task would.
  const int tick = m->tick();
  done->take(unknown.get());
  EXPECT_EQ(m->tick(), tick);

  done->take(own.get());
  const MeetItem moved = m->itemsOf(budget).first();
  // Moving to the last column sets both the status and the separate done flag; the two must agree,
  // as both are stored with the task.
  EXPECT_EQ(moved.status, QString("done"));
  EXPECT_EQ(moved.done, true);
  ASSERT_TRUE(moved.history.has_value());
  EXPECT_TRUE(moved.history->first().endsWith(" · Статус: Виконано"));
  settle(*board);
  EXPECT_EQ(done->countLabel()->text(), "1");
  done->take(own.get());
  // take() does not compare the old column with the new one, so the second drop is saved like the
  // first and the history grows from one line to two.
  EXPECT_EQ(m->itemsOf(budget).first().history->size(), 2) << "the same column again adds a line";
}

// The first frame drawn after the tasks are read holds the cards: a column is
// never shown empty while its lines wait for a later layout pass.
TEST_F(Board, KanbanCardsAreInTheFirstFrameAfterTheTasksArrive) {
  // Half of the tasks go to each meeting and all of them are new, so the first column gets 160
  // cards, far more than fit on the screen.
  for (int i = 0; i < 160; ++i)
    add(i % 2 ? budget : plan, QStringLiteral("Зібрати пропозиції — постачальник №%1").arg(i),
        "Олена Петренко");
  m->taskMode.set("kanban");
  auto board = open();
  // The list is taken beforehand so that it can be handed to the board directly, with no read to
  // wait for.
  const QList<ItemAt> read = allItems(m->items());
  // Another mode first, so that the tasks reach the columns anew.
  m->taskMode.set("table");
  settle(*board);
  m->taskMode.set("kanban");
  // No events may be processed between this call and the grab. A settle() here would allow the
  // later layout pass and hide the empty frame that the test looks for.
  board->take(read);
  QListView* cards = board->columns()[0]->list();
  ASSERT_EQ(board->columns()[0]->countLabel()->text(), "160");
  const QImage frame = cards->viewport()->grab().toImage();
  const QRect first = cards->visualRect(cards->model()->index(0, 0));
  ASSERT_TRUE(first.isValid()) << "the first card has its place in the first frame";
  const qreal ratio = frame.devicePixelRatio();
  const QPoint inCard(first.center().x(), first.top() + 3);
  // A card's rectangle includes the gap below it, so half a gap up from the bottom lies on the
  // background. With a gap of 8 and a bottom of 99 that is 95. A frame without cards would give
  // the same colour at both points.
  const QPoint between(first.center().x(), first.bottom() - KanbanDelegate::gap / 2);
  EXPECT_NE(frame.pixelColor(inCard * ratio), frame.pixelColor(between * ratio))
      << "the first frame shows the first card";
}

// A kanban card's assignee that does not fit beside the due date ends in
// "…" before it: neither is cut mid-letter at the board's default width (the
// main window's less the sidebar) nor in the widened window.
TEST_F(Board, AKanbanCardEndsALongAssigneeBeforeItsDueDate) {
  const QString longName = "Олена Петренко-Коваль — головний бухгалтер відділу";
  add(budget, "Кошторис відділу", longName, "10.03.2026");
  add(plan, "Графік", "Ігор", "11.03.2026");
  m->taskMode.set("kanban");
  auto board = open();
  for (const int width : {1180 - int(sideWidth), 1580 - int(sideWidth)}) {
    SCOPED_TRACE(width);
    board->resize(width, 700);
    settle(*board);
    KanbanColumn* column = board->columns()[0];
    // Both tasks are new, so they share the first column: one with a name that is too long and one
    // with a name that fits.
    ASSERT_EQ(column->lines()->rowCount(), 2);
    auto* cards = static_cast<KanbanDelegate*>(column->list()->itemDelegate());
    QMap<QString, QString> names;  // title → the name drawn
    for (const KanbanLine& line : column->lines()->rows()) {
      // The card as the column paints it.
      const KanbanCard* card = cards->stamp(line, column->list()->viewport()->width());
      const ElidedLabel* who = card->whoLabel();
      const QLabel* due = card->dueLabel();
      const QRect inside = card->contentsRect();
      // Measures the text as drawn, after shortening. The full text may be wider than the label;
      // the shown one may not.
      EXPECT_LE(QFontMetrics(who->font()).horizontalAdvance(who->shown()), who->width()) << "the name fits";
      EXPECT_LE(who->geometry().right(), due->geometry().left());
      EXPECT_GE(due->width(), QFontMetrics(due->font()).horizontalAdvance(due->text()))
          << "the date is whole";
      EXPECT_LE(due->geometry().right(), inside.right());
      // Either the name is whole or it ends in the ellipsis character U+2026; a name cut off
      // without that sign fails.
      EXPECT_TRUE(who->shown() == who->text() || who->shown().endsWith(QChar(0x2026)))
          << who->shown().toStdString();
      names.insert(line.row.item.title, who->shown());
    }
    EXPECT_EQ(names.value("Графік"), "Ігор") << "a short name shows whole";
    // The cut is required at the narrow width only. In the wider window the name may or may not
    // fit, and the checks above cover both.
    if (width == 1180 - int(sideWidth)) {
      const QString cut = names.value("Кошторис відділу");
      EXPECT_NE(cut, longName);
      // chopped(1) takes off the ellipsis, and the rest must be the beginning of the full name:
      // "Олена Петр…" leaves "Олена Петр".
      EXPECT_TRUE(longName.startsWith(cut.chopped(1))) << cut.toStdString();
    }
  }
}

TEST_F(Board, TheNewTaskFormWritesTheTaskTrimmedAndCloses) {
  // The form takes its meeting from the board's filter, so this must be set before the form is
  // opened.
  m->allMeet.set(budget);
  auto board = open();
  board->newTaskButton()->click();
  TaskForm* form = board->taskForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(board->newTaskPopover()->isVisible());
  EXPECT_EQ(form->whoField()->text(), defaultWho);
  EXPECT_TRUE(form->dueSwitch()->isChecked());
  // The proposed date is tomorrow by the system clock and not by the model's fixed day, so it is
  // worked out here in the same way.
  EXPECT_EQ(form->dueField()->date(), QDateTime::currentDateTime().addSecs(86400).date());
  EXPECT_EQ(form->meetPicker()->currentData().toString(), budget);
  EXPECT_EQ(form->statePicker()->currentData().toString(), "new");
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty())
    board->newTaskPopover()->grab().save(dir + "/task_form.png");

  form->nameField()->setText("   ");
  form->submit();
  EXPECT_TRUE(board->newTaskPopover()->isVisible()) << "a blank title creates nothing";
  EXPECT_TRUE(m->itemsOf(budget).isEmpty());

  form->nameField()->setText("  Підготувати звіт — квартал  ");
  // The spaces at both ends are deliberate: the detail is stored as typed, while the title and the
  // name lose theirs.
  form->detailField()->setPlainText(" перший рядок\nдругий ");
  form->whoField()->setText("  Мирдан Коваль ");
  form->dueField()->setDate(QDate(2026, 4, 1));
  // Chooses the state by its stored value, so the test does not depend on the caption or its place
  // in the list.
  form->statePicker()->setCurrentIndex(form->statePicker()->findData("done"));
  form->submit();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !board->newTaskPopover(); }));

  // Reads the file itself instead of asking the model, so the keys and values on disk are what is
  // checked.
  QFile file(itemsFile(budget));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).array();
  ASSERT_EQ(stored.size(), 1);
  QJsonObject task = stored.first().toObject();
  const QString id = task.take("id").toString();
  // The id differs on each run, so its form is checked instead: parsed and written back in
  // capitals without braces it must come out the same. Text that is no UUID would turn into zeros
  // and fail.
  EXPECT_EQ(QUuid::fromString(id).toString(QUuid::WithoutBraces).toUpper(), id);
  // The whole object is compared after the id has been taken out, so an extra key fails as well. A
  // task created as completed has no history yet.
  EXPECT_EQ(task, QJsonObject({{"kind", "task"},
                               {"formed", true},
                               {"title", "Підготувати звіт — квартал"},
                               {"detail", " перший рядок\nдругий "},
                               {"who", "Мирдан Коваль"},
                               {"due", "01.04.2026"},
                               {"source", "manual"},
                               {"done", true},
                               {"status", "done"}}));
  EXPECT_TRUE(m->knownPeople().contains("Мирдан Коваль"));

  // With the due switched off, the hidden date is not written.
  m->allMeet.set(std::nullopt);
  settle(*board);
  board->newTaskButton()->click();
  board->taskForm()->nameField()->setText("Без дати");
  board->taskForm()->dueSwitch()->setChecked(false);
  // With no meeting filter the picker stands on the entry with empty data, and the task goes to
  // the list of tasks without a meeting.
  EXPECT_EQ(board->taskForm()->meetPicker()->currentData().toString(), "");
  board->taskForm()->submit();
  // Read straight after submit with no wait: the task is stored by the time submit returns, even
  // though the popover may close later.
  const QList<MeetItem> loose = m->itemsOf(g().looseTasks);
  ASSERT_EQ(loose.size(), 1);
  EXPECT_EQ(loose.first().due, "");
  EXPECT_EQ(loose.first().status, QString("new"));
  EXPECT_EQ(loose.first().done, false);
}

TEST_F(Board, ADamagedItemsFileIsKeptAsideWhenATaskIsAdded) {
  // Nothing has been saved in this test yet, so the folder may not exist and the damaged file
  // could not be created.
  QDir().mkpath(g().tasksDir);
  QFile broken(itemsFile(g().looseTasks));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // An array that breaks off in the middle, which cannot be parsed as JSON.
  broken.write("[{\"id\": \"зламано\"");
  broken.close();
  auto board = open();
  board->newTaskButton()->click();
  board->taskForm()->nameField()->setText("Нова вільна");
  board->taskForm()->submit();
  // The new task is the only one in the list: nothing is salvaged from the damaged text, and
  // saving goes on with a new file.
  ASSERT_EQ(m->itemsOf(g().looseTasks).size(), 1);
  QStringList kept = QDir(g().tasksDir).entryList({"Без зустрічі.json.broken-*"}, QDir::Files);
  // Exactly one copy is set aside, named after the items file with ".broken-" and a varying
  // ending, hence the pattern.
  ASSERT_EQ(kept.size(), 1);
  QFile copy(g().tasksDir + "/" + kept.first());
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // The copy must match byte for byte, so that whatever the damaged file still held can be
  // recovered by hand.
  EXPECT_EQ(copy.readAll(), QByteArray("[{\"id\": \"зламано\""));
}

TEST_F(Board, AFailedWriteKeepsTheFormOpenWithTheReason) {
  // A folder where the items file should be: the write cannot land.
  ASSERT_TRUE(QDir().mkpath(itemsFile(budget)));
  m->allMeet.set(budget);
  auto board = open();
  board->newTaskButton()->click();
  board->taskForm()->nameField()->setText("Не ляже");
  board->taskForm()->submit();
  EXPECT_TRUE(board->newTaskPopover()->isVisible());
  EXPECT_TRUE(board->taskForm()->errorLabel()->isVisible());
  // The wording is left open and must merely not be empty, so the user sees a reason beside the
  // form.
  EXPECT_FALSE(board->taskForm()->errorLabel()->text().isEmpty());
  EXPECT_EQ(board->taskForm()->nameField()->text(), "Не ляже") << "the typed task stays";
}

}  // namespace
}  // namespace nork::test
