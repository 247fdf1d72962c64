// The task card against the hub stand-in and a stand-in AI tool: what each
// section shows for the task as stored, what its edits write, when typing
// reaches the file and the hub, the hand-over block and the re-forming.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <functional>

#include "core/constants.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "scripted_dialogs.h"
#include "standin.h"
#include "tasks/task_hub_fixture.h"
#include "ui/board/project_block.h"
#include "ui/board/task_card.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/text_button.h"

namespace nork::test {
namespace {

// Requests to this path are counted by several tests: one per opened card for a task not yet on
// the hub, none for a linked one.
const QString kMeta = QStringLiteral("/api/nork_meta");

// A hub answer with entries the form has to drop: a person whose id is the string "8", one without
// a name, a bare string and an unknown key. Of the five people entries the hand-over form keeps
// ids 7 and 10. The usual category stands second here on purpose, because the form is expected to
// list it first.
QJsonObject meta() {
  return QJsonObject{
      {"subs", QJsonArray{"Маркетинг", "Задачі з нарад", "Продажі — опт"}},
      {"people", QJsonArray{QJsonObject{{"id", 7}, {"name", "Олена Коваль"}},
                            QJsonObject{{"id", "8"}, {"name", "Текстовий Ід"}}, QJsonObject{{"id", 9}},
                            QJsonObject{{"id", 10}, {"name", "Петро Іваненко"}}, "ні"}},
      {"зайве", 1}};
}

// "dd.MM.yyyy HH:mm · <text>"
QString stampedText(const QString& line) {
  // The pattern is anchored at the start and the text is cut at the first separator, so a text
  // with its own " · " stays whole. "10.03.2026 09:16 · Додано коментар" gives "Додано коментар".
  // A line without a stamp gives a marker that no expectation matches, so the comparison fails
  // with a readable value.
  static const QRegularExpression stamp("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d · ");
  return stamp.match(line).hasMatch() ? line.section(QStringLiteral(" · "), 1) : QStringLiteral("<no stamp>");
}

// Types the text key by key, as a keyboard with any layout would.
void type(QWidget* field, const QString& text) {
  // The character travels as the event's text while the key code stays unknown, which lets
  // Cyrillic and dashes through without a matching key. Events go straight to the given widget,
  // focused or not. Text is cut into QChars, so a character outside the basic plane would arrive
  // as two halves.
  for (const QChar ch : text)
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Each test writes tasks through the model into a meeting's file, opens a real card on one of
// them, acts on its widgets, and then compares the stored item, the card and the requests the hub
// received. Cards are locals of the test body and so are destroyed before the fixture's hub; that
// order matters, since a closing card still saves waiting text through the model.
class TaskCard : public ::testing::Test {
 protected:
  // Replies are registered before a card can exist, as the hand-over form asks for its lists
  // without a press. The empty object is the default answer to changes of a hub row; tests that
  // need a slow one register their own.
  TaskCard() {
    hub.stub.on(kMeta, HubReply::json(meta()));
    hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
    put(hub.t, "[00:01] Олена: звіт до пʼятниці\n");
  }

  // Reads the whole list, appends and saves it back, so tasks added earlier in the test stay in
  // the file and keep their order. The returned copy carries the id by which the other helpers
  // find the task. The check is an EXPECT because a fatal gtest assertion cannot be used in a
  // function that returns a value.
  MeetItem add(MeetItem task) {
    QList<MeetItem> list = hub.m->itemsOf(target);
    list.append(task);
    EXPECT_OK(hub.m->saveItems(target, list));
    return task;
  }

  // The card gets a reference of file and id, not the item, so it shows what is stored and not
  // what the caller holds. It is built directly and the model's open card is left unset; tests
  // about closing set that themselves. The width of 400 is what the wrapping test measures
  // against.
  std::unique_ptr<TaskCardPanel> open(const MeetItem& task) {
    auto card = std::make_unique<TaskCardPanel>(*hub.m, CardRef{target, task.id});
    card->resize(400, 1400);
    card->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(card.get()));
    return card;
  }

  // Until the card shows the stored task again.
  static void settle() { QCoreApplication::processEvents(); }

  // Takes a fresh copy from the file's items at each call, so it must be asked again after a
  // change. The task has to exist, because the optional is dereferenced unchecked; tests of
  // deletion call item() instead. References into the copy last only until the end of the full
  // expression.
  MeetItem stored(const QString& id) const { return *item(target, id); }

  TaskHub hub;
  // The file that add, open and stored work on. A test may point it elsewhere, and all three
  // follow. It is initialised from the hub, so it has to be declared after it.
  QString target = hub.t;
  // Supplies the answer to the card's question before a delete and records what was asked, so no
  // real dialog blocks the test.
  ScriptedDialogs dialogs;
};

TEST_F(TaskCard, HeaderAndSectionsFollowWhereTheTaskComesFrom) {
  MeetItem timed("task", true, "Кошторис", "", "Олена Коваль", "05.03.2026");
  // 65 seconds into the recording is 1 minute 5 seconds, shown as "1:05" after the meeting's name.
  timed.t = 65;
  add(timed);
  auto card = open(timed);
  EXPECT_EQ(card->origin()->text(), hub.m->name(hub.t) + " · 1:05");
  ASSERT_NE(card->detailRow("Зустріч"), nullptr);
  EXPECT_EQ(card->meetingButton()->text(), hub.m->name(hub.t));
  EXPECT_NE(card->section("Переформувати зі зустрічі"), nullptr);
  EXPECT_TRUE(card->missing()->isHidden());

  // The meeting button opens its overview and leaves the card open.
  hub.m->showAll.set(true);
  // The flag was set to true just before, so finding it false afterwards shows that the click
  // itself cleared it.
  card->meetingButton()->click();
  EXPECT_EQ(hub.m->selected(), hub.t);
  EXPECT_EQ(hub.m->tab(), MeetingTab::overview);
  EXPECT_FALSE(hub.m->showAll());
  EXPECT_NE(card->section("Деталі"), nullptr);

  // Without a time the origin is the bare meeting name, with no separator left hanging. The card
  // here is a temporary and is gone by the end of the statement.
  const MeetItem untimed = add(MeetItem("task", true, "Без часу", ""));
  EXPECT_EQ(open(untimed)->origin()->text(), hub.m->name(hub.t));

  // From here the helpers work on the file of tasks without a meeting. Such a card has neither a
  // meeting row nor the re-forming section, as there is no meeting to go back to, but it keeps its
  // comments.
  target = globals().looseTasks;
  const MeetItem loose = add(MeetItem("task", true, "Вільна", "", "", "", "manual"));
  auto looseCard = open(loose);
  EXPECT_EQ(looseCard->origin()->text(), "Без зустрічі");
  EXPECT_EQ(looseCard->detailRow("Зустріч"), nullptr);
  EXPECT_EQ(looseCard->section("Переформувати зі зустрічі"), nullptr);
  EXPECT_NE(looseCard->section("Коментарі"), nullptr);

  looseCard->closeButton()->click();
  EXPECT_FALSE(hub.m->card().has_value());
}

TEST_F(TaskCard, StateButtonsAndChipsFollowTheStateAndWriteItsHistory) {
  struct Case {
    const char* name;
    std::optional<QString> status;
    std::optional<bool> done;
    bool start, finish;
  };
  // A missing status falls back to the done flag, and with neither set the task counts as not
  // started. The start button goes away once work is in progress or done, the finish button only
  // when it is done; a blocked task offers both.
  const QList<Case> cases{
      {"new", "new", std::nullopt, true, true},
      {"blocked", "blocked", std::nullopt, true, true},
      {"in progress", "progress", std::nullopt, false, true},
      {"done", "done", true, false, false},
      {"no state, done flag", std::nullopt, true, false, false},
      {"no state at all", std::nullopt, std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeetItem task("task", true, c.name, "");
    task.status = c.status;
    task.done = c.done;
    add(task);
    auto card = open(task);
    EXPECT_EQ(card->startButton()->isVisibleTo(card.get()), c.start);
    EXPECT_EQ(card->doneButton()->isVisibleTo(card.get()), c.finish);
    // All highlighted chips are collected instead of stopping at the first, so two lit at once
    // fail as surely as none.
    QStringList current;
    for (TaskStateChip* chip : card->stateChips())
      if (chip->current()) current << chip->stateId();
    EXPECT_EQ(current, QStringList{task.state()});
  }

  const MeetItem task = add(MeetItem("task", true, "Звіт", ""));
  auto card = open(task);
  card->startButton()->click();
  settle();
  EXPECT_EQ(stored(task.id).state(), "progress");
  // History is kept newest first, so the line just written is at the front.
  EXPECT_EQ(stampedText(stored(task.id).history->first()), "Статус: В роботі");
  EXPECT_FALSE(card->startButton()->isVisibleTo(card.get()));
  EXPECT_TRUE(card->doneButton()->isVisibleTo(card.get()));

  // The chip of the current state writes another line too.
  QStringList chips;
  for (TaskStateChip* chip : card->stateChips()) chips << chip->text();
  // Pins the order of the chips, on which the indexes below depend: 1 is in progress, 3 is done.
  EXPECT_EQ(chips, QStringList({"Не почато", "В роботі", "Заблоковано", "Виконано"}));
  card->stateChips()[1]->click();
  card->stateChips()[3]->click();
  settle();
  // One line from the start button, one from pressing the chip of the state already set, one from
  // the last chip: three, with the last press in front.
  EXPECT_EQ(stored(task.id).history->size(), 3);
  EXPECT_EQ(stampedText(stored(task.id).history->first()), "Статус: Виконано");
  // The done flag has to move together with the status, because an item without a status is judged
  // by that flag alone.
  EXPECT_EQ(stored(task.id).done, true);
  EXPECT_FALSE(card->doneButton()->isVisibleTo(card.get()));
  EXPECT_EQ(card->lines("Історія змін").size(), 3);
}

TEST_F(TaskCard, DetailsRowsFollowTheItem) {
  // The bold lead of each bullet is the problem's name, taken without its closing dot. The file is
  // written before any card opens, so that the problem row has something to offer.
  put(descFile(hub.t, Kind::Problems),
      "- **Брак техніки.** Немає ноутбуків.\n- **Затримки оплат.** Висять.\n");
  struct Case {
    const char* name;
    QString kind, source;
    QString kindText, sourceText;
    bool problemRow;
  };
  // The problem row belongs to tasks, whatever their source; questions and important points go
  // without it even though the meeting has problems. A task of the automatic run is worded like
  // one set by hand.
  const QList<Case> cases{
      {"a task from a mark", "task", "mark", "Задача", "натискання під час запису", true},
      {"a task from the chat", "task", "chat", "Задача", "чат зустрічі", true},
      {"a task set by hand", "task", "manual", "Задача", "поставлена вручну", true},
      {"a task of the automatic run", "task", "auto", "Задача", "поставлена вручну", true},
      {"a question", "question", "mark", "Питання", "натискання під час запису", false},
      {"an important point", "important", "chat", "Важливо", "чат зустрічі", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeetItem task = add(MeetItem(c.kind, true, c.name, "", "", "", c.source));
    auto card = open(task);
    // Rows are found by object name, which equals their caption, and the last label in a row is
    // its value.
    EXPECT_EQ(card->findChild<QWidget*>("Тип")->findChildren<QLabel*>().last()->text(), c.kindText);
    EXPECT_EQ(card->findChild<QWidget*>("Джерело")->findChildren<QLabel*>().last()->text(), c.sourceText);
    EXPECT_EQ(card->detailRow("Проблема") != nullptr, c.problemRow);
    EXPECT_EQ(card->section("Обʼєднані задачі"), nullptr);
    EXPECT_TRUE(card->findChild<QLabel*>("noHistory")->isVisibleTo(card.get()));
  }

  // Without problems in the meeting a task has no problem row either.
  put(descFile(hub.t, Kind::Problems), "");
  const MeetItem bare = add(MeetItem("task", true, "Без проблем", ""));
  EXPECT_EQ(open(bare)->detailRow("Проблема"), nullptr);
}

// Both links are given texts too long for one line at a width of 400. They must wrap inside the
// panel and not widen it or run past its edge.
TEST_F(TaskCard, LongNamesWrapWithinThePanel) {
  target =
      globals().folder +
      "/2026-03-02 11-00 — Бюджет відділу на наступний квартал з урахуванням нових закупівель обладнання.txt";
  put(target, "[00:01] текст\n");
  // The new meeting has to be in the model's list beside the first one, as it is a file this test
  // made itself.
  hub.m->items.set({hub.t, target});
  const QString problem = "Постачальники обладнання не відповідають на запити вчасно і зривають терміни";
  put(descFile(target, Kind::Problems), "- **" + problem.toUtf8() + ".** Так.\n");
  MeetItem task("task", true, "Кошторис", "");
  task.problem = problem;
  add(task);
  auto card = open(task);
  card->resize(400, 1400);
  // Sizes are only final after the pending layout events have run; measured before that, the
  // labels could still have their earlier height.
  QCoreApplication::processEvents();
  // The two buttons are cast to their common label type so that the braced list has one element
  // type to loop over.
  for (QLabel* link :
       {static_cast<QLabel*>(card->meetingButton()), static_cast<QLabel*>(card->problemButton())}) {
    SCOPED_TRACE(link->text().toStdString());
    // Maps the label's right edge into the card's coordinates, so an overflow caused by any parent
    // in between is caught too.
    EXPECT_LE(link->mapTo(card.get(), QPoint(link->width(), 0)).x(), 400);
    // Taller than one line and no more than two. With a line spacing of 20, heights from 21 to 40
    // pass: one line fails here, a third line or stray padding fails below.
    EXPECT_GT(link->height(), link->fontMetrics().lineSpacing()) << "wrapped";
    EXPECT_LE(link->height(), 2 * link->fontMetrics().lineSpacing());
  }
}

TEST_F(TaskCard, ProblemMenuLinksAndUnlinksWithItsHistory) {
  put(descFile(hub.t, Kind::Problems), "- **Брак техніки.** Немає ноутбуків.\n- **R&D бюджет.** Немає.\n");
  const MeetItem task = add(MeetItem("task", true, "Купити ноутбуки", ""));
  auto card = open(task);
  EXPECT_EQ(card->problemButton()->text(), "＋ Привʼязати");
  QStringList entries;
  for (QAction* a : card->problemMenu()->actions()) entries << (a->isSeparator() ? "—" : a->text());
  // A single ampersand in an action's text marks a shortcut letter, so the menu has to double it.
  // The stored name and the button keep the plain "R&D", which the checks after the choice
  // confirm.
  EXPECT_EQ(entries, QStringList({"Брак техніки", "R&&D бюджет"}));

  card->problemMenu()->actions()[1]->trigger();
  settle();
  EXPECT_EQ(stored(task.id).problem, "R&D бюджет");
  EXPECT_EQ(stampedText(stored(task.id).history->first()), "Проблема: R&D бюджет");
  EXPECT_EQ(card->problemButton()->text(), "R&D бюджет");

  entries.clear();
  for (QAction* a : card->problemMenu()->actions()) entries << (a->isSeparator() ? "—" : a->text());
  // The separator and the removal entry appear only once a problem is linked. This also shows that
  // the menu is rebuilt after the choice, with removal last, which the next line relies on.
  EXPECT_EQ(entries, QStringList({"Брак техніки", "R&&D бюджет", "—", "Прибрати"}));
  card->problemMenu()->actions().last()->trigger();
  settle();
  // Unlinking takes the field out of the item altogether and does not leave an empty name behind.
  EXPECT_FALSE(stored(task.id).problem.has_value());
  EXPECT_EQ(stampedText(stored(task.id).history->first()), "Проблему прибрано");
}

TEST_F(TaskCard, CommentsAreTrimmedStampedAndOnlyAddedWhenTheyHaveText) {
  MeetItem task("task", true, "Звіт", "");
  task.merged = QStringList{"Звіт за лютий", "Звіт — березень"};
  add(task);
  auto card = open(task);
  EXPECT_EQ(card->lines("Обʼєднані задачі"), QStringList({"• Звіт за лютий", "• Звіт — березень"}));
  // The button follows the raw text: hidden for an empty field, shown even for blanks. Trimming
  // happens on sending, so a press with three spaces writes neither a comment nor history and
  // leaves the field alone.
  EXPECT_FALSE(card->addButton()->isVisibleTo(card.get()));

  type(card->commentField(), "   ");
  EXPECT_TRUE(card->addButton()->isVisibleTo(card.get())) << "spaces show the button";
  card->addButton()->click();
  EXPECT_EQ(card->commentField()->toPlainText(), "   ");
  EXPECT_FALSE(stored(task.id).comments.has_value());
  EXPECT_FALSE(stored(task.id).history.has_value());

  card->commentField()->setPlainText("\n  Чекаю цифри від Олени \n");
  card->addButton()->click();
  settle();
  EXPECT_EQ(card->commentField()->toPlainText(), "");
  ASSERT_EQ(stored(task.id).comments->size(), 1);
  EXPECT_EQ(stampedText(stored(task.id).comments->first()), "Чекаю цифри від Олени");
  // Adding a comment writes two things: the comment itself and a history line that does not repeat
  // its text.
  EXPECT_EQ(stampedText(stored(task.id).history->first()), "Додано коментар");

  // Return sends; Shift+Return breaks the line.
  type(card->commentField(), "друга");
  QTest::keyClick(card->commentField(), Qt::Key_Return, Qt::ShiftModifier);
  type(card->commentField(), "рядок");
  QTest::keyClick(card->commentField(), Qt::Key_Return);
  settle();
  ASSERT_EQ(stored(task.id).comments->size(), 2);
  // Comments grow at the end, unlike history, where the newest line is first. The line break
  // inside the comment survives the trimming, which affects only the outer blanks.
  EXPECT_EQ(stampedText(stored(task.id).comments->last()), "друга\nрядок");
  EXPECT_EQ(card->lines("Коментарі"), *stored(task.id).comments);
  EXPECT_TRUE(hub.stub.requestsTo(setPath()).isEmpty()) << "comments stay here";
}

TEST_F(TaskCard, TypingIsSavedAfterAPauseAndTheHubGetsTheFinalTitle) {
  // The reply is held back 300 ms so that the next title can be typed and stored while the first
  // request is still on its way. The lambda is called on the spot to build it.
  hub.stub.on(setPath(), [] {
    HubReply slow = HubReply::json(QJsonObject{});
    slow.delayMs = 300;
    return slow;
  }());
  const MeetItem task = hub.add("Звіт", 5);
  auto card = open(task);
  card->activateWindow();
  // Focus can only be gained in an active window, and this test depends on a real loss of focus to
  // trigger the last save.
  ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
  GrowingEdit* title = card->titleField();
  EXPECT_EQ(title->toPlainText(), "Звіт");
  title->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return title->hasFocus(); }));
  title->selectAll();

  type(title, "Квартальний звіт");
  // Checked right after the last key, before the pause that triggers a save has passed. The store
  // must still have the old title.
  EXPECT_EQ(stored(task.id).title, "Звіт") << "no save per keystroke";
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(task.id).title == "Квартальний звіт"; }));
  ASSERT_TRUE(hub.waitFor(setPath(), 1));
  // More typing while the hub is busy with the first request, a pause, more.
  type(title, " — чернетка");
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(task.id).title == "Квартальний звіт — чернетка"; }));
  QTest::keyClick(title, Qt::Key_End);
  // The draft word has 8 letters, so 8 backspaces remove just it and leave the dash and space for
  // the new ending.
  for (int i = 0; i < 8; ++i) QTest::keyClick(title, Qt::Key_Backspace);
  type(title, "остаточний");
  // Leaving the field saves at once.
  card->detailField()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->detailField()->hasFocus(); }));
  // Read without waiting: losing the focus has to store the text in the same step, not after the
  // typing pause.
  EXPECT_EQ(stored(task.id).title, "Квартальний звіт — остаточний");
  EXPECT_FALSE(stored(task.id).history.has_value()) << "title edits write no history";

  ASSERT_TRUE(hub.settled(5));
  const QList<QJsonObject> sent = hub.bodies(setPath());
  // The title is stored three times: after each of the two pauses and on leaving the field. So at
  // most three requests may go out, and fewer are fine when a newer title overtakes one that is
  // waiting. What counts is that the last one carries the final title.
  EXPECT_LE(sent.size(), 3);
  EXPECT_EQ(sent.last(), (QJsonObject{{"row", 5}, {"name", "Квартальний звіт — остаточний"}}));
}

TEST_F(TaskCard, TypingStillWaitingIsSavedWhenTheCardCloses) {
  const MeetItem task = hub.add("Звіт", 5);
  auto card = open(task);
  card->titleField()->selectAll();
  type(card->titleField(), "Звіт — другий");
  // The save must still be pending here. Had the pause already run out, the test would pass
  // without the closing card doing anything.
  ASSERT_TRUE(card->titleSaver()->waiting());
  // Destroying the card stores the text at once. The request is only awaited afterwards, so
  // sending must not depend on the card being alive.
  card.reset();
  EXPECT_EQ(stored(task.id).title, "Звіт — другий");
  ASSERT_TRUE(hub.waitFor(setPath(), 1));
  EXPECT_EQ(hub.bodies(setPath()).last(), (QJsonObject{{"row", 5}, {"name", "Звіт — другий"}}));
}

// The two fields treat empty text differently: a task cannot lose its title, so an empty one is
// not stored, while an empty setting-out is a valid value and replaces the old text.
TEST_F(TaskCard, ClearedTitleKeepsTheStoredOneAndAClearedSettingOutIsSaved) {
  const MeetItem task = add(MeetItem("task", true, "Звіт", "Зібрати цифри"));
  auto card = open(task);
  EXPECT_EQ(card->detailField()->toPlainText(), "Зібрати цифри");
  card->titleField()->clear();
  // Commits directly, so the test needs neither the typing pause nor a change of focus.
  card->titleSaver()->commit();
  card->detailField()->clear();
  card->detailSaver()->commit();
  settle();
  EXPECT_EQ(stored(task.id).title, "Звіт");
  EXPECT_EQ(stored(task.id).detail, "");
  EXPECT_EQ(card->titleField()->toPlainText(), "") << "the field keeps what the person left";
}

TEST_F(TaskCard, AValueStoredElsewhereRefillsOnlyAFieldThatIsNotBeingEdited) {
  const MeetItem task = add(MeetItem("task", true, "Звіт", "Зібрати цифри"));
  auto card = open(task);
  card->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
  // The caret is parked in the comment field, so the title is not in use when its stored value
  // changes underneath.
  card->commentField()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->commentField()->hasFocus(); }));
  hub.m->updateItem(hub.t, task.id, std::nullopt, false, [](MeetItem& i) { i.title = "Звіт від пулу"; });
  settle();
  EXPECT_EQ(card->titleField()->toPlainText(), "Звіт від пулу");

  card->detailField()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->detailField()->hasFocus(); }));
  QTest::keyClick(card->detailField(), Qt::Key_End, Qt::ControlModifier);
  type(card->detailField(), " до п'ятниці");
  // This change arrives while the typed text is still unsaved. The field keeps the typing, and
  // moving the focus away then stores it over the other value.
  hub.m->updateItem(hub.t, task.id, std::nullopt, false, [](MeetItem& i) { i.detail = "Інше"; });
  settle();
  EXPECT_EQ(card->detailField()->toPlainText(), "Зібрати цифри до п'ятниці");
  card->titleField()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->titleField()->hasFocus(); }));
  EXPECT_EQ(stored(task.id).detail, "Зібрати цифри до п'ятниці") << "typing wins once it is saved";
}

// The caret still in a field whose typing was already saved: it is being
// edited all the same, and a value stored elsewhere does not replace it.
TEST_F(TaskCard, AFieldInUseIsNotRefilledOnceItsTypingWasSaved) {
  const MeetItem task = add(MeetItem("task", true, "Звіт", "Зібрати цифри"));
  auto card = open(task);
  card->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
  GrowingEdit* detail = card->detailField();
  // The click goes to the viewport, as that is the child which receives the mouse in a scrolling
  // text edit. Ctrl+End then puts the caret after the existing text.
  QTest::mouseClick(detail->viewport(), Qt::LeftButton, Qt::NoModifier, detail->viewport()->rect().center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return detail->hasFocus(); }));
  QTest::keyClick(detail, Qt::Key_End, Qt::ControlModifier);
  type(detail, " — Олена");
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(task.id).detail == "Зібрати цифри — Олена"; }));
  // Nothing may be pending at this point. From here on it is focus alone, not unsaved typing, that
  // protects the field.
  ASSERT_FALSE(card->detailSaver()->waiting());

  // A single update changes both fields, so the same redraw has to skip the focused one and refill
  // the other.
  hub.m->updateItem(hub.t, task.id, std::nullopt, false, [](MeetItem& i) {
    i.detail = "Інше від колеги";
    i.title = "Звіт від колеги";
  });
  settle();
  EXPECT_EQ(detail->toPlainText(), "Зібрати цифри — Олена");
  EXPECT_TRUE(detail->hasFocus());
  EXPECT_EQ(card->titleField()->toPlainText(), "Звіт від колеги") << "a field not in use follows the store";
}

TEST_F(TaskCard, AMissingTaskShowsNotFoundAndComesBackFilled) {
  const MeetItem task = add(MeetItem("task", true, "Звіт", "Зібрати цифри"));
  auto card = open(task);
  // Saving an empty list takes the task away under an open card. The card hides its body and shows
  // the notice, yet keeps watching for its id.
  ASSERT_OK(hub.m->saveItems(hub.t, {}));
  settle();
  EXPECT_TRUE(card->missing()->isVisible());
  EXPECT_EQ(card->missing()->text(), "Задачу не знайдено");
  EXPECT_FALSE(card->body()->isVisible());

  // The copy keeps its id, which is how the open card recognises it. The changed title shows that
  // the fields are refilled and not merely shown again.
  MeetItem back = task;
  back.title = "Звіт повернувся";
  ASSERT_OK(hub.m->saveItems(hub.t, {back}));
  settle();
  EXPECT_FALSE(card->missing()->isVisible());
  EXPECT_EQ(card->titleField()->toPlainText(), "Звіт повернувся");

  // A card opened on an unknown id has no body at all, so callers of body() must expect null; a
  // card whose task vanished later only hides it. This one is not shown, which is why isHidden is
  // asked: isVisible is false for any child of an unshown window.
  TaskCardPanel never(*hub.m, CardRef{hub.t, "немає такого"});
  EXPECT_FALSE(never.missing()->isHidden());
  EXPECT_EQ(never.body(), nullptr);
}

TEST_F(TaskCard, DeleteAsksFirstAndClosesTheCardOnlyWhenConfirmed) {
  const MeetItem task = hub.add("Звіт", 5);
  // Set by hand, since opening the panel directly does not do it. Without it the later check that
  // the card is closed would hold from the start.
  hub.m->card.set(CardRef{hub.t, task.id});
  auto card = open(task);
  // Answer 1 backs out and answer 0 confirms. Backing out has to leave both the task and the open
  // card in place.
  dialogs.alertAnswer = 1;
  card->deleteButton()->click();
  ASSERT_EQ(dialogs.alerts.size(), 1);
  EXPECT_EQ(dialogs.alerts[0].info, "Її не можна буде відновити. У вебі Калин задача лишиться.");
  EXPECT_TRUE(item(hub.t, task.id).has_value());
  EXPECT_TRUE(hub.m->card().has_value());

  dialogs.alertAnswer = 0;
  card->deleteButton()->click();
  EXPECT_FALSE(item(hub.t, task.id).has_value());
  EXPECT_FALSE(hub.m->card().has_value());
}

// Adds a scripted AI tool in place of the configured one, so a re-forming job runs with answers
// the test chooses. The base is built first; each test sets its own steps before it presses the
// button.
class TaskCardReform : public TaskCard {
 protected:
  TaskCardReform() : tool(StandIn::install(globals().claude, {StandIn::step("[]")})) {}
  StandIn tool;
};

TEST_F(TaskCardReform, AFailedJobKeepsTheHintAndLogsNothing) {
  const MeetItem task = add(MeetItem("task", true, "Звіт", "Зібрати цифри"));
  auto card = open(task);
  tool.setSteps({StandIn::step("", 1)});
  card->hintField()->setPlainText("врахуй терміни");
  card->reformButton()->click();
  // The hint leaves the field as soon as the button is pressed and is put back only if the job
  // fails or is refused.
  EXPECT_EQ(card->hintField()->toPlainText(), "") << "the hint is taken";
  ASSERT_TRUE(tool.waitForCalls(1));
  // The id leaving the set of items being formed marks the end of the job. The hint may come back
  // a little later, so it gets a wait of its own.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !hub.m->formingItems().contains(task.id); }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->hintField()->toPlainText() == "врахуй терміни"; }));
  EXPECT_FALSE(stored(task.id).history.has_value());
  EXPECT_EQ(stored(task.id).title, "Звіт");
}

TEST_F(TaskCardReform, ASuccessfulJobRefillsTheFieldsAndLogsOnce) {
  const MeetItem task = add(MeetItem("task", true, "Звіт", "Зібрати цифри"));
  auto card = open(task);
  // The answer is held at a gate, which keeps the job running for as long as the test needs to see
  // the spinner and press a second time.
  tool.setSteps(
      {StandIn::gated("answer", StandIn::step(R"({"title":"Звіт за квартал","detail":"Таблиця"})"))});
  card->hintField()->setPlainText("за квартал");
  card->reformButton()->click();
  ASSERT_TRUE(tool.waitForCalls(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->reformSpinner()->isVisible(); }));
  // A second press while the job runs is refused and keeps its hint.
  card->hintField()->setPlainText("ще раз");
  card->reformButton()->click();
  // Waits because a refused press may clear the hint for a moment before giving it back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->hintField()->toPlainText() == "ще раз"; }));

  tool.openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(task.id).history.has_value(); }, 10000));
  EXPECT_EQ(stored(task.id).title, "Звіт за квартал");
  // Comparing the history with a list made of its own first line passes only if that is the single
  // entry.
  EXPECT_EQ(*stored(task.id).history, QStringList{stored(task.id).history->first()});
  EXPECT_EQ(stampedText(stored(task.id).history->first()), "Переформовано");
  EXPECT_EQ(card->titleField()->toPlainText(), "Звіт за квартал");
  EXPECT_EQ(card->detailField()->toPlainText(), "Таблиця");
  EXPECT_FALSE(card->reformSpinner()->isVisible());
  // The refused second press must not have reached the tool, neither at once nor queued for after
  // the first job.
  EXPECT_EQ(tool.calls().size(), 1);
}

// ---- the hand-over block

TEST_F(TaskCard, HandOverLoadsOnceAndSendsTheTaskAsTheHubAsks) {
  hub.stub.on(newPath(), HubReply::json(QJsonObject{{"row", 41}}));
  MeetItem task("task", true, "Звіт — березень", "Таблиця витрат", "Петро Іваненко", "20.03.2026");
  task.status = "progress";
  add(task);
  auto card = open(task);
  ProjectBlock* block = card->projectBlock();
  ASSERT_TRUE(QTest::qWaitFor([&] { return block->loads() == 1; }));
  // The hub sends this category second and the form lists it first; it is also the one chosen when
  // nobody picks another.
  EXPECT_EQ(block->subs(), QStringList({"Задачі з нарад", "Маркетинг", "Продажі — опт"}));
  QStringList people;
  for (const Person& p : block->people()) people << QString::number(p.id) + " " + p.name;
  EXPECT_EQ(people, QStringList({"7 Олена Коваль", "10 Петро Іваненко"}));
  EXPECT_EQ(block->summary()->text(), "Категорія: Задачі з нарад · дедлайн 20.03.2026");
  EXPECT_TRUE(block->sendButton()->isEnabled());
  EXPECT_FALSE(block->subPicker()->isVisibleTo(block));

  // Redraws load nothing again.
  for (int i = 0; i < 3; ++i) hub.m->setState(hub.t, task.id, "progress");
  settle();
  EXPECT_EQ(hub.stub.requestsTo(kMeta).size(), 1);
  EXPECT_EQ(hub.stub.requestsTo(kMeta)[0].json(), QJsonObject{});

  block->moreButton()->click();
  EXPECT_EQ(block->moreButton()->text(), "Сховати");
  ASSERT_TRUE(block->subPicker()->isVisibleTo(block));
  block->subPicker()->setCurrentIndex(2);
  // Setting the index in code does not emit activated, which Qt reserves for a choice made by the
  // user, so the signal is emitted by hand. Index 2 is the last category listed above.
  Q_EMIT block->subPicker()->activated(2);
  block->endPicker()->setDate(QDate(2026, 4, 1));
  EXPECT_EQ(block->summary()->text(), "Категорія: Продажі — опт · дедлайн 01.04.2026");
  block->moreButton()->click();
  EXPECT_EQ(block->sub(), "Продажі — опт") << "hiding keeps the choice";

  // Western digits whatever the locale says.
  const QLocale before;
  // Under this locale, locale-aware formatting would write the date with Arabic-Indic digits,
  // which the hub's "2026-04-01" form does not allow. The default is process-wide, so it is put
  // back right after the press to keep it out of other tests.
  QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
  block->sendButton()->click();
  QLocale::setDefault(before);
  ASSERT_TRUE(hub.waitFor(newPath(), 1));
  // Category and date come from the pickers and not from the task's own due of 20.03.2026. The
  // assignee is sent as the id found by name in the loaded people.
  EXPECT_EQ(hub.bodies(newPath())[0], (QJsonObject{{"name", "Звіт — березень"},
                                                   {"sub", "Продажі — опт"},
                                                   {"plan_end", "2026-04-01"},
                                                   {"brief", "Таблиця витрат"},
                                                   {"assignee_id", 10}}));
  ASSERT_TRUE(hub.waitFor(setPath(), 1));
  // The request for a new row carries no state, so a task already in progress sends it separately,
  // once the row number 41 is known.
  EXPECT_EQ(hub.bodies(setPath())[0], (QJsonObject{{"row", 41}, {"status", "progress"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return block->linked(); }));
  EXPECT_EQ(stored(task.id).hubRow, 41);
  EXPECT_EQ(stampedText(stored(task.id).history->first()), "Закинуто в проєкт: Продажі — опт, рядок 41");
  settle();
  EXPECT_EQ(block->findChild<QLabel*>("hubSub")->text(), "Продажі — опт");
  // Once linked, the block has no send button at all, so code holding the old pointer must not use
  // it after this.
  EXPECT_EQ(block->sendButton(), nullptr);
}

TEST_F(TaskCard, HandOverNamesTheAssigneeTheWayTheHubKnowsThem) {
  hub.stub.on(newPath(), HubReply::json(QJsonObject{{"row", 3}}));
  struct Case {
    const char* name;
    QString who;
    QJsonObject assignee;  // the keys beside the four always sent
    QString error;
  };
  // A name goes out in one of three ways: the owner as "me", a person the hub lists by id, anyone
  // else as plain text. An empty or vague name stops the hand-over before a request is made.
  const QList<Case> cases{
      {"the owner", ownerName, {{"me", true}}, ""},
      {"a hub person", "Олена Коваль", {{"assignee_id", 7}}, ""},
      {"a name the hub does not list", "Марія — головна", {{"owner", "Марія — головна"}}, ""},
      {"nobody", "", {}, "Спершу поставте відповідального"},
      {"a vague name", "(?)", {}, "Спершу поставте відповідального"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, requests of earlier cases would satisfy the waits and spoil the checks on the
    // first body.
    hub.stub.clearRequests();
    const MeetItem task = add(MeetItem("task", true, c.name, "", c.who, "колись"));
    auto card = open(task);
    ProjectBlock* block = card->projectBlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return block->loads() == 1; }));
    EXPECT_EQ(block->end(), QDate::currentDate().addDays(7)) << "an unreadable due: a week from now";
    // Calls the hand-over directly instead of through the button, so the refusal for a missing
    // assignee is tested in the block itself.
    block->handOver();
    if (!c.error.isEmpty()) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !block->busy(); }));
      EXPECT_EQ(block->error(), c.error);
      EXPECT_TRUE(block->errorLine()->isVisibleTo(block));
      EXPECT_TRUE(hub.stub.requestsTo(newPath()).isEmpty());
      continue;
    }
    ASSERT_TRUE(hub.waitFor(newPath(), 1));
    QJsonObject want{{"name", c.name},
                     {"sub", "Задачі з нарад"},
                     {"plan_end", QDate::currentDate().addDays(7).toString("yyyy-MM-dd")},
                     {"brief", ""}};
    // The expected body is the four common keys plus the case's own, compared as a whole, so
    // sending two forms of the assignee at once would fail.
    for (auto it = c.assignee.begin(); it != c.assignee.end(); ++it) want.insert(it.key(), it.value());
    EXPECT_EQ(hub.bodies(newPath())[0], want);
    // Waits for the answer before the card goes out of scope, so that no request of this case is
    // left open when the next begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return block->linked(); }));
  }
}

TEST_F(TaskCard, HandOverFailuresShowAndLeaveTheTaskAsItWas) {
  const MeetItem task = add(MeetItem("task", true, "Звіт", "", "Олена Коваль", "20.03.2026"));
  // A hub that does not answer: the deadline still comes from the due, no category, no button.
  hub.stub.on(kMeta, HubReply::error("зламано", 500));
  auto card = open(task);
  ProjectBlock* block = card->projectBlock();
  ASSERT_TRUE(QTest::qWaitFor([&] { return block->loads() == 1; }));
  EXPECT_EQ(block->error(), "Хаб не відповідає");
  EXPECT_EQ(block->end(), QDate(2026, 3, 20));
  // With no list from the hub there is no category to send, so the button is off. The deadline
  // needs no hub, as it is read from the task's due.
  EXPECT_FALSE(block->sendButton()->isEnabled());
  EXPECT_EQ(block->summary()->text(), "Категорія: … · дедлайн 20.03.2026");

  hub.stub.on(kMeta, HubReply::json(meta()));
  hub.stub.on(newPath(), HubReply::json(QJsonObject{{"ok", true}}));
  // The lists are loaded once per card, so trying again after a failed load takes a second card.
  // The block pointer is moved over to it.
  auto again = open(task);
  block = again->projectBlock();
  ASSERT_TRUE(QTest::qWaitFor([&] { return block->loads() == 1; }));
  EXPECT_EQ(block->error(), "");
  block->sendButton()->click();
  // Checked right after the click: the block turns busy and disables the button before any answer,
  // which is what keeps a second press out.
  EXPECT_TRUE(block->busy());
  EXPECT_FALSE(block->sendButton()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !block->busy(); }));
  EXPECT_EQ(block->error(), "Хаб не підтвердив задачу");
  EXPECT_EQ(block->errorLine()->text(), "Хаб не підтвердив задачу");
  EXPECT_TRUE(block->sendButton()->isEnabled()) << "the person may try again";
  // The hub may have made the row it did not confirm: only that mark is new.
  MeetItem held = task;
  // The whole item is compared, not just the mark, so a changed state, a history line or a
  // half-made link would all show up here.
  held.hubHeld = true;
  EXPECT_EQ(stored(task.id), held);
}

// What a press in the shown card does, and what it must not do besides: keys
// go to the focused field, clicks to the widget under the mouse.
TEST_F(TaskCard, EachPressDoesItsOneThingAndNothingElse) {
  // The answer waits at a gate, so both clicks of the double-press case land while the first
  // request is open. The other cases expect no such request at all.
  hub.stub.on(newPath(), HubReply::gated("new", HubReply::json(QJsonObject{{"row", 52}})));
  struct Case {
    const char* name;
    std::function<void(TaskCardPanel&)> press;
    std::function<void(TaskCardPanel&, const MeetItem&)> then;
    int sent;  // nork_task_new requests it may cause
  };
  // Gives the field real focus before typing and hands it back, so the call can be nested inside
  // type().
  const auto focused = [](QWidget* field) {
    field->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    return field;
  };
  const QList<Case> cases{
      {"Return in the comment adds it, once, and empties the field",
       [&](TaskCardPanel& c) {
         type(focused(c.commentField()), " Перевірено — ок ");
         QTest::keyClick(c.commentField(), Qt::Key_Return);
       },
       [&](TaskCardPanel& c, const MeetItem& t) {
         // A missing list counts as empty here, so a comment that was not added fails the check
         // instead of dereferencing an empty optional.
         ASSERT_EQ(stored(t.id).comments.value_or(QStringList()).size(), 1);
         EXPECT_EQ(stampedText(stored(t.id).comments->first()), "Перевірено — ок");
         EXPECT_EQ(c.commentField()->toPlainText(), "");
       },
       0},
      {"Shift+Return in the comment breaks the line and adds nothing",
       [&](TaskCardPanel& c) {
         type(focused(c.commentField()), "рядок");
         QTest::keyClick(c.commentField(), Qt::Key_Return, Qt::ShiftModifier);
       },
       [&](TaskCardPanel& c, const MeetItem& t) {
         EXPECT_EQ(c.commentField()->toPlainText(), "рядок\n");
         EXPECT_FALSE(stored(t.id).comments.has_value());
       },
       0},
      {"Змінити shows the pickers and sends nothing",
       [&](TaskCardPanel& c) { QTest::mouseClick(c.projectBlock()->moreButton(), Qt::LeftButton); },
       [&](TaskCardPanel& c, const MeetItem&) {
         EXPECT_TRUE(c.projectBlock()->subPicker()->isVisible());
         EXPECT_EQ(c.projectBlock()->moreButton()->text(), "Сховати");
       },
       0},
      {"Передати в веб pressed twice while the hub works sends once",
       [&](TaskCardPanel& c) {
         QTest::mouseClick(c.projectBlock()->sendButton(), Qt::LeftButton);
         QTest::mouseClick(c.projectBlock()->sendButton(), Qt::LeftButton);
         ASSERT_TRUE(hub.waitFor(newPath(), 1));
         hub.stub.openGate("new");
       },
       [&](TaskCardPanel& c, const MeetItem& t) {
         ASSERT_TRUE(QTest::qWaitFor([&] { return c.projectBlock()->linked(); }));
         EXPECT_EQ(stored(t.id).hubRow, 52);
         EXPECT_FALSE(stored(t.id).hubHeld.has_value());
       },
       1},
      {"✕ closes the card and sends nothing",
       [&](TaskCardPanel& c) { QTest::mouseClick(c.closeButton(), Qt::LeftButton); },
       [&](TaskCardPanel&, const MeetItem&) { EXPECT_FALSE(hub.m->card().has_value()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.stub.clearRequests();
    const MeetItem task =
        add(MeetItem("task", true, "Кошторис — «Склад №2»", "", "Олена Коваль", "20.03.2026"));
    // Gives ✕ something to clear; the model does not learn of a panel opened directly.
    hub.m->card.set(CardRef{target, task.id});
    auto card = open(task);
    card->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
    // The send button works only once the lists are there, so pressing before that would test
    // nothing. It also makes the count of one request at the end reliable.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->projectBlock()->loads() == 1; }));
    c.press(*card);
    settle();
    c.then(*card, task);
    // Runs events once more before counting, so a stray request queued by the press is still
    // caught.
    settle();
    EXPECT_EQ(hub.stub.requestsTo(newPath()).size(), c.sent);
    EXPECT_EQ(hub.stub.requestsTo(kMeta).size(), 1) << "the form asked the hub once";
  }
}

// A hand-over whose answer never came may have made the hub's row: the task
// keeps that mark in its file, and the card says so beside the button that
// sends it again.
TEST_F(TaskCard, AHandOverWithoutAnAnswerIsHeldAndTheCardSaysItMayBeOnTheHub) {
  struct Case {
    const char* name;
    HubReply reply;
    bool held;
  };
  // What decides is whether the hub may have made a row. A lost answer or a row sent as the string
  // "52" leaves that open, so the task is marked; a plain refusal does not mark it. In all three
  // the error shows and the button stays usable.
  const QList<Case> cases{
      {"the answer is lost", HubReply::drop(), true},
      {"the answer has no integer row", HubReply::json(QJsonObject{{"row", "52"}}), true},
      {"the hub refuses", HubReply::error("зайнято", 503), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hub.stub.on(newPath(), c.reply);
    const MeetItem task =
        add(MeetItem("task", true, "Кошторис на обладнання", "", "Олена Коваль", "20.03.2026"));
    auto card = open(task);
    ProjectBlock* block = card->projectBlock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return block->loads() == 1; }));
    EXPECT_FALSE(block->heldLine()->isVisibleTo(block));
    block->sendButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !block->busy(); }));
    settle();
    EXPECT_EQ(stored(task.id).hubHeld.value_or(false), c.held);
    EXPECT_EQ(block->heldLine()->isVisibleTo(block), c.held);
    EXPECT_FALSE(block->error().isEmpty());
    EXPECT_TRUE(block->sendButton()->isEnabled()) << "the person may send it again";
  }
  // Sent again by hand, it gets its row and loses the mark.
  hub.stub.on(newPath(), HubReply::json(QJsonObject{{"row", 53}}));
  // Tasks are appended, so the first in the file is the one whose answer was lost, and it still
  // has its mark. The card must show the warning on opening, from the stored item alone.
  const MeetItem held = hub.m->itemsOf(target).first();
  ASSERT_EQ(held.hubHeld, true);
  auto card = open(held);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->projectBlock()->loads() == 1; }));
  EXPECT_TRUE(card->projectBlock()->heldLine()->isVisibleTo(card->projectBlock()));
  card->projectBlock()->sendButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return card->projectBlock()->linked(); }));
  EXPECT_EQ(stored(held.id).hubRow, 53);
  // A confirmed row removes the mark entirely and does not set it to false.
  EXPECT_FALSE(stored(held.id).hubHeld.has_value());
}

TEST_F(TaskCard, ATaskOnTheHubShowsItsMarkAndLoadsNothing) {
  MeetItem task = hub.add("Звіт", 12);
  // The category shown for a linked task is read from the item itself, which is why the block
  // needs no request to the hub.
  hub.m->updateItem(hub.t, task.id, std::nullopt, false, [](MeetItem& i) { i.hubSub = "Маркетинг"; });
  auto card = open(task);
  ProjectBlock* block = card->projectBlock();
  EXPECT_TRUE(block->linked());
  EXPECT_EQ(block->findChild<QLabel*>("hubSub")->text(), "Маркетинг");
  EXPECT_EQ(block->sendButton(), nullptr);
  settle();
  EXPECT_TRUE(hub.stub.requestsTo(kMeta).isEmpty());

  // Pictures are taken only when the variable names a folder; otherwise the rest of the test is
  // skipped. The filled task is not linked, so its form loads the lists and has to be waited for
  // before the grab.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    MeetItem full("task", true, "Підготувати кошторис на обладнання для нового офісу",
                  "Зібрати три пропозиції постачальників і порівняти ціни.", "Олена Коваль", "20.03.2026");
    full.t = 65;
    full.status = "progress";
    full.comments = QStringList{"10.03.2026 09:15 · Чекаю цифри від Петра"};
    full.history = QStringList{"10.03.2026 09:16 · Додано коментар", "10.03.2026 09:10 · Статус: В роботі"};
    full.merged = QStringList{"Кошторис на ноутбуки"};
    add(full);
    auto shot = open(full);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shot->projectBlock()->loads() == 1; }));
    shot->resize(400, 1500);
    shot->grab().save(dir + "/task_card.png");
    card->grab().save(dir + "/task_card_linked.png");
  }
}

}  // namespace
}  // namespace nork::test
