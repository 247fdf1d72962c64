/*
 * Checks how problem entries are cut out of a meeting's Markdown, and what an edit to one of them
 * does to the stored files and the linked items. The first tests call the parsing functions
 * directly; the rest use a fixture that writes a description and sometimes a notes file, saves
 * items, calls the Model and reads the results back. Title text is what links the two sides here,
 * so a changed title has to be carried into the items. The home is installed before paths or the
 * Model are made, since the paths come from its globals.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "model/model.h"
#include "result_checks.h"
#include "tasks/problems.h"
#include "temp_home.h"

namespace {

using nork::MeetItem;
using nork::ProblemChunk;
using nork::test::bytesOf;
using nork::test::put;

// The bold run must open the line, at most after a list marker such as "- ", "* ", "1) " or "12. "
// with its blank; leading spaces rule a line out. A closing full stop or colon inside the bold is
// dropped, so "**Затримка:**" reads as "Затримка". Labels like "**Чому:**" and "**Хто:**" are not
// titles, yet "**Хто**: Олена" is one, because there the colon stands outside the bold.
TEST(ProblemTitle, ReadsTheBoldTitleOfAListItemOnly) {
  struct Case {
    const char* line;
    std::optional<QString> title;
  };
  const Case cases[] = {
      {"- **Брак техніки.** Чому: …", QString("Брак техніки")},
      {"1) **Затримка поставок** — …", QString("Затримка поставок")},
      {"**Чому:** бо …", std::nullopt},
      {"**Хто:** Олена", std::nullopt},
      {"**Хто**: Олена", QString("Хто")},
      {"**Чому** так вийшло", QString("Чому")},
      {"  - **Відступ**", std::nullopt},
      {"**   **", std::nullopt},
      {"* **Зірочка**", QString("Зірочка")},
      {"12. **Номер**: далі", QString("Номер")},
      {"**Затримка:** далі", QString("Затримка")},
      {"**Що пропонували:** нове", std::nullopt},
      {"**Рішення прийнято:**", std::nullopt},
      {"-**Без пробілу**", std::nullopt},
      {"- **Перший** і **другий**", QString("Перший")},
      {"Звичайний рядок", std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    EXPECT_EQ(nork::problemTitle(QString::fromUtf8(k.line)), k.title);
  }
}

// A chunk runs from one title line to the next and loses the blank lines at its end. The indented
// "**Чому:**" line is not a title, so it stays in the body of its problem. Text before the first
// title becomes a chunk without one.
TEST(ProblemChunks, CutAtTitleLinesWithAnUntitledPreamble) {
  const QString text =
      "Вступ до проблем\n\n- **Брак техніки.** Нема ноутбуків.\n  **Чому:** бюджет\n\n"
      "- **Затримка**\n\n\n";
  const QList<ProblemChunk> chunks = nork::problemChunks(text);
  const QList<ProblemChunk> expected{
      {std::nullopt, "Вступ до проблем"},
      {QString("Брак техніки"), "- **Брак техніки.** Нема ноутбуків.\n  **Чому:** бюджет"},
      {QString("Затримка"), "- **Затримка**"},
  };
  EXPECT_EQ(chunks, expected);
  // Blank text gives an empty list, not one untitled empty chunk.
  EXPECT_TRUE(nork::problemChunks("\n  \n").isEmpty());
}

TEST(SameProblem, BlanksAndLetterCaseAsideLineBreaksCount) {
  EXPECT_TRUE(nork::sameProblem(QString(" Брак Техніки\t"), "брак техніки"));
  // A line break is not trimmed the way a space or tab is, so these two stay different.
  EXPECT_FALSE(nork::sameProblem(QString("Брак\n"), "Брак"));
  // A missing problem does not equal an empty title.
  EXPECT_FALSE(nork::sameProblem(std::nullopt, ""));
}

class Problems : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    t = nork::transcriptFor("2025-03-07 12-05 — Нарада");
    m = std::make_unique<nork::Model>();
  }
  QString description() const { return nork::descFile(t, nork::Kind::Problems); }
  QString notes() const { return nork::globals().notesDir + "/" + nork::stemOf(t) + ".md"; }
  // A missing file reads as empty text here; a test that must tell the two apart compares bytesOf
  // directly.
  QString text() const { return QString::fromUtf8(bytesOf(description()).value_or("")); }
  // Leaving out also keeps it unset, which the tests treat as different from an empty list: an
  // item that loses its last extra problem must end with no value.
  MeetItem task(const QString& title, std::optional<QString> problem, std::optional<QStringList> also = {}) {
    MeetItem item("task", true, title, "");
    item.problem = std::move(problem);
    item.also = std::move(also);
    return item;
  }

  // Members are destroyed in reverse order, so the Model goes before the temporary home it works
  // in.
  nork::test::TempHome home;
  std::unique_ptr<nork::Model> m;
  QString t;  // set once the home is installed
};

TEST_F(Problems, ListedOnceEachWithoutDismissedOnesAndWithTheNotes) {
  // Four entries give three titles from the description: the repeated spelling is folded, while
  // the one in capitals stays because listing compares titles exactly.
  put(description(), "- **Брак техніки** a\n- **Затримка** b\n- **Брак техніки** c\n- **БРАК ТЕХНІКИ** d\n");
  put(notes(), "- **З нотаток** e\n");
  EXPECT_EQ(nork::problemsOf(t), (QStringList{"Брак техніки", "Затримка", "БРАК ТЕХНІКИ", "З нотаток"}));

  // Dismissal matches loosely, unlike the listing above: one entry with stray blanks and small
  // letters hides both spellings.
  m->setDismissed(t, " брак техніки ", true);
  EXPECT_EQ(nork::problemsOf(t), (QStringList{"Затримка", "З нотаток"}));

  // A blank description hides the notes as well.
  put(description(), " \n");
  EXPECT_TRUE(nork::problemsOf(t).isEmpty());
}

TEST_F(Problems, DismissKeepsOneEntryAndRestoreMatchesLooselyMalformedFileKeptAside) {
  // The list does not parse, so the first dismissal must keep these bytes elsewhere before it
  // writes a fresh list.
  put(nork::dismissFile(t), "{not json");
  // Seeded so that the emptying of the cache by a dismissal can be seen.
  m->issueCache.insert(t, 4);
  const int tick = m->tick();

  m->setDismissed(t, "Затримка", true);
  // The same problem in another letter case: the later spelling replaces the earlier entry, so the
  // list does not grow.
  m->setDismissed(t, "ЗАТРИМКА", true);
  EXPECT_EQ(nork::dismissed(t), QStringList{"ЗАТРИМКА"});
  EXPECT_TRUE(m->issueCache.isEmpty());
  EXPECT_EQ(m->tick(), tick + 2);
  // One kept copy is expected, not two, because the second dismissal already finds a valid list.
  const QStringList kept = QDir(nork::globals().dismissDir).entryList({"*.broken-*"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(bytesOf(nork::globals().dismissDir + "/" + kept.first()), QByteArray("{not json"));

  m->setDismissed(t, "  затримка\t", false);
  EXPECT_TRUE(nork::dismissed(t).isEmpty());
  // Restoring the last entry leaves a file with an empty list; the file itself is not removed.
  EXPECT_EQ(bytesOf(nork::dismissFile(t)), QByteArray("[]"));
}

TEST_F(Problems, OrphansAreTheProblemsNoTaskSolves) {
  put(description(), "- **Брак техніки** a\n- **Затримка** b\n- **Звіт** c\n");
  // An important point may carry a problem too, but it must not count as solving it, so "Звіт"
  // stays an orphan. The two tasks do count: one matches by its problem in another letter case,
  // the other through its also list despite a trailing blank.
  MeetItem point("important", true, "Важливо", "");
  point.problem = "Звіт";
  ASSERT_OK(m->saveItems(t, {task("Купити", QString("брак техніки")), point,
                             task("Інше", std::nullopt, QStringList{"Затримка "})}));
  EXPECT_EQ(m->orphanProblems(t), QStringList{"Звіт"});
  EXPECT_EQ(m->tasksFor(t, "Затримка").size(), 1);
  EXPECT_TRUE(m->tasksFor(t, "Звіт").isEmpty());  // only tasks solve problems
}

TEST_F(Problems, EditReplacesOnlyTheChunkItselfAndLeavesOtherBytesAlone) {
  // The one-line chunk's text also stands, indented, inside the chunk before it;
  // a stray byte and a replacement character live elsewhere in the file.
  const QByteArray before =
      "Вступ \xff і \xef\xbf\xbd.\n\n- **Брак техніки** бо:\n  - **Затримка**\n\n- **Затримка**\n\n- "
      "**Склад** z\n";
  put(description(), before);
  // A plain search for the old text would hit the indented line inside the first problem, so the
  // match must be a whole chunk. The new text loses its outer blanks and line break, while the
  // blank lines around the chunk stay. Bytes outside it must be copied as they are: decoding the
  // lone 0xff and writing it back would turn it into a replacement character.
  m->saveProblem(t, "- **Затримка**", QString("  - **Затримка поставок** — уже тиждень\n"));
  EXPECT_EQ(bytesOf(description()),
            QByteArray("Вступ \xff і \xef\xbf\xbd.\n\n- **Брак техніки** бо:\n  - **Затримка**\n\n"
                       "- **Затримка поставок** — уже тиждень\n\n- **Склад** z\n"));
}

TEST_F(Problems, EditFallsToTheNotesAndATextFoundNowhereChangesNoFile) {
  put(description(), "- **Брак техніки** a\n");
  put(notes(), "- **З нотаток** e\n");
  // The description holds no such chunk, so the edit lands in the notes.
  m->saveProblem(t, "- **З нотаток** e", QString("- **З нотаток** f"));
  EXPECT_EQ(bytesOf(notes()), QByteArray("- **З нотаток** f\n"));
  EXPECT_EQ(bytesOf(description()), QByteArray("- **Брак техніки** a\n"));

  m->saveProblem(t, "- **Зникла** x", QString("- **Нова** y"));
  EXPECT_EQ(bytesOf(notes()), QByteArray("- **З нотаток** f\n"));
  EXPECT_EQ(bytesOf(description()), QByteArray("- **Брак техніки** a\n"));
}

TEST_F(Problems, RenameMovesTheNewTitleToTheFrontOfEveryLinkedItem) {
  put(description(), "- **Затримка** a\n");
  MeetItem point("important", true, "Важливо", "");
  point.also = QStringList{"затримка"};
  // Here the old title sits in also, in capitals and with a leading blank. The rename takes it
  // out, makes the new title the problem and moves the former problem to the front of also, which
  // gives "Бюджет", "Склад".
  const MeetItem a = task("A", QString("Бюджет"), QStringList{" ЗАТРИМКА", "Склад"});
  const MeetItem other = task("B", QString("Бюджет"));
  ASSERT_OK(m->saveItems(t, {a, point, other}));

  m->saveProblem(t, "- **Затримка** a", QString("- **Затримка поставок.** a"));
  EXPECT_EQ(text(), "- **Затримка поставок.** a\n");
  const QList<MeetItem> items = m->itemsOf(t);
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0].problem, QString("Затримка поставок"));
  EXPECT_EQ(items[0].also, (QStringList{"Бюджет", "Склад"}));
  // Asserted first, since the next check reads through the optional.
  ASSERT_TRUE(items[0].history);
  EXPECT_TRUE(items[0].history->first().endsWith(" · Проблему змінено"));
  EXPECT_EQ(items[1].problem, QString("Затримка поставок"));  // any kind follows its problem
  // Its one extra link was the renamed title, so also becomes unset and not an empty list.
  EXPECT_EQ(items[1].also, std::nullopt);
  // An item that does not name the problem stays as it was, history included.
  EXPECT_EQ(items[2], other);

  // An edit that keeps the title still leaves a line in the history.
  m->saveProblem(t, "- **Затримка поставок.** a", QString("- **Затримка поставок** b"));
  // One line comes from the rename and one from this edit. The full stop is not part of the title,
  // so both texts carry the same one.
  EXPECT_EQ(m->itemsOf(t)[0].history->size(), 2);
}

TEST_F(Problems, DeleteTakesTheTitleOffEveryTaskAndLogsIt) {
  put(description(), "- **Затримка** a\n\n- **Склад** b\n");
  ASSERT_OK(m->saveItems(
      t, {task("A", QString("Затримка")), task("B", QString("Склад"), QStringList{"затримка"})}));
  // No new text means deletion. The chunk goes but the line breaks after it stay, so the
  // description now starts with them.
  m->saveProblem(t, "- **Затримка** a", std::nullopt);
  EXPECT_EQ(text(), "\n\n- **Склад** b\n");
  const QList<MeetItem> items = m->itemsOf(t);
  EXPECT_EQ(items[0].problem, std::nullopt);
  EXPECT_EQ(items[0].also, std::nullopt);
  EXPECT_TRUE(items[0].history->first().endsWith(" · Проблему прибрано: Затримка"));
  // Task B keeps its main problem; losing its last extra one leaves also unset.
  EXPECT_EQ(items[1].problem, QString("Склад"));
  EXPECT_EQ(items[1].also, std::nullopt);
}

TEST_F(Problems, AdditionAppendsAfterABlankLineAndABlankOneDoesNothing) {
  put(description(), "\n- **Брак** a\n\n");
  m->issueCache.insert(t, 2);
  const int tick = m->tick();
  // A blank addition must be a complete no-op: neither the cache nor the tick moves.
  m->saveProblem(t, "", QString(" \n"));
  EXPECT_EQ(m->issueCache.value(t), 2);
  EXPECT_EQ(m->tick(), tick);

  // An empty old text marks an addition. The description is trimmed at both ends, then joined to
  // the new entry by a blank line, with one line break at the end.
  m->saveProblem(t, "", QString("- **Нова** x\n"));
  EXPECT_EQ(text(), "- **Брак** a\n\n- **Нова** x\n");
  EXPECT_TRUE(m->issueCache.isEmpty());
  EXPECT_EQ(m->tick(), tick + 1);
}

TEST_F(Problems, AdditionNeverReplacesADescriptionItCannotRead) {
  // One byte over the cap makes the description too large to read. Taking it for empty would write
  // the new entry over the user's text, so the unchanged size shows that it was left alone.
  QFile big(description());
  // The folder has to exist first because QFile does not create directories.
  QDir().mkpath(nork::globals().folder);
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(nork::storeCap::text + 1));
  big.close();
  m->saveProblem(t, "", QString("- **Нова** x"));
  EXPECT_EQ(QFileInfo(description()).size(), nork::storeCap::text + 1);
  EXPECT_FALSE(m->importError().isEmpty());
}

TEST_F(Problems, RelinkedTasksGoToTheHubHookOnlyInTheRemoteWorkspace) {
  put(description(), "- **Затримка** a\n");
  const MeetItem a = task("A", QString("Затримка"));
  ASSERT_OK(m->saveItems(t, {a}));
  QList<std::pair<MeetItem, MeetItem>> sent;
  // Set after saveItems, so saving the starting item is not among the collected pairs.
  m->echoTaskEdit = [&](const MeetItem& before, const MeetItem& after) { sent.append({before, after}); };
  m->saveProblem(t, "- **Затримка** a", QString("- **Нова** a"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].first, a);
  EXPECT_EQ(sent[0].second, m->itemsOf(t)[0]);

  // The same Model goes on in another workspace, so a new transcript path is built after the
  // switch. The link still changes there, but the hook stays silent and sent keeps its single
  // pair.
  home.installGlobals("stev");
  const QString s = nork::transcriptFor("інша");
  put(nork::descFile(s, nork::Kind::Problems), "- **Затримка** a\n");
  ASSERT_OK(m->saveItems(s, {a}));
  m->saveProblem(s, "- **Затримка** a", QString("- **Нова** a"));
  EXPECT_EQ(sent.size(), 1);
  EXPECT_EQ(m->itemsOf(s)[0].problem, QString("Нова"));
}

}  // namespace

namespace {

// The view hands saveProblem a chunk of the problems text it shows (the
// description with the notes after it): exactly one place changes, and tasks
// follow only when that place was really rewritten.
TEST_F(Problems, EditChangesOnePlaceAndRelinksOnlyWhatItRewrote) {
  // A row is a starting state, one edit and the state it must leave. A description without a value
  // means no file and an empty one means an empty file; for the notes, empty means no file.
  struct Case {
    const char* name;
    std::optional<QByteArray> description;
    QByteArray notes;
    int chunk;  // which chunk of the shown text is edited; -1 adds
    QString fresh;
    QByteArray descriptionAfter;
    QByteArray notesAfter;
    // The task starts out linked to "Затримка", so that value here means it was left alone.
    std::optional<QString> linkAfter;  // the task's problem afterwards
    bool reported;
  };
  const QString blocked = nork::problemNotFoundText();
  // Two rules explain the harder rows. Notes that start without a title line continue the last
  // problem of the description, so the joined chunk exists in neither file and the edit is
  // refused. An addition goes after the trimmed description and two line breaks, so an empty or
  // missing description ends up starting with them.
  const Case cases[] = {
      {"two equal bodies: the first one changes alone",
       QByteArray("- **Затримка** a\n\n- **Склад** b\n\n- **Затримка** a\n"), "", 0,
       "- **Затримка поставок** a", "- **Затримка поставок** a\n\n- **Склад** b\n\n- **Затримка** a\n", "",
       QString("Затримка поставок"), false},
      {"two equal bodies: the second one changes at its place",
       QByteArray("- **Затримка** a\n\n- **Склад** b\n\n- **Затримка** a\n"), "", 2,
       "- **Затримка поставок** a", "- **Затримка** a\n\n- **Склад** b\n\n- **Затримка поставок** a\n", "",
       QString("Затримка поставок"), false},
      {"a twin in the notes changes there, not in the description", QByteArray("- **Затримка** a\n"),
       "- **Затримка** a\n", 1, "- **Затримка поставок** a", "- **Затримка** a\n",
       "- **Затримка поставок** a\n", QString("Затримка поставок"), false},
      {"a chunk that runs on into the notes is in neither file", QByteArray("- **Затримка** a\n"),
       "ще рядок нотаток\n", 0, "- **Затримка поставок** a", "- **Затримка** a\n", "ще рядок нотаток\n",
       QString("Затримка"), true},
      {"a problem of the notes changes there", QByteArray("- **Склад** b\n"), "- **Затримка** a\n", 1,
       "- **Затримка поставок** a", "- **Склад** b\n", "- **Затримка поставок** a\n",
       QString("Затримка поставок"), false},
      {"an empty description takes the template after two line breaks", QByteArray(""), "", -1,
       "- **Назва.** Чому це проблема", "\n\n- **Назва.** Чому це проблема\n", "", QString("Затримка"),
       false},
      {"no description at all", std::nullopt, "", -1, "- **Назва.** Чому це проблема",
       "\n\n- **Назва.** Чому це проблема\n", "", QString("Затримка"), false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // One home and one Model serve the whole table, so files and error are cleared before a row; a
    // leftover message would fail the last check of the next one.
    QFile::remove(description());
    QFile::remove(notes());
    m->importError.set(QString());
    if (k.description) put(description(), *k.description);
    if (!k.notes.isEmpty()) put(notes(), k.notes);
    // Saved afresh without a history, so one seen afterwards comes from this row's edit.
    const MeetItem solving = task("Зібрати — постачальників", QString("Затримка"));
    ASSERT_OK(m->saveItems(t, {solving}));

    // As the view does: the chunk's text, and how many chunks before it have the same.
    QString old;
    // Equal bodies cannot be told apart by their text, so the edit needs an ordinal as well.
    // Editing chunk 2 of the second row finds one equal body before it, at chunk 0, and passes 1.
    // An addition leaves old empty and nth at 0.
    int nth = 0;
    if (k.chunk >= 0) {
      const QList<ProblemChunk> chunks =
          nork::problemChunks(nork::fullText(t, nork::Kind::Problems).value_or(QString()));
      ASSERT_GT(chunks.size(), k.chunk);
      old = chunks[k.chunk].body;
      for (int i = 0; i < k.chunk; ++i) nth += chunks[i].body == old;
    }
    m->saveProblem(t, old, k.fresh, nth);

    // The placeholder keeps a missing description from passing as an empty one.
    EXPECT_EQ(bytesOf(description()).value_or("<none>"), k.descriptionAfter);
    EXPECT_EQ(bytesOf(notes()).value_or(""), k.notesAfter);
    const MeetItem after = m->itemsOf(t).value(0);
    EXPECT_EQ(after.problem, k.linkAfter);
    // A history must appear exactly when the link changed.
    EXPECT_EQ(after.history.has_value(), k.linkAfter != solving.problem);
    EXPECT_EQ(m->importError(), k.reported ? blocked : QString());
  }
}

}  // namespace
