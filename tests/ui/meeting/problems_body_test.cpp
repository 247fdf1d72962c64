// The problems block: its groups and head, the folds kept per meeting, the
// row that shows, creates or links a problem's task, and the editing form.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include "library/meeting_files.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "tasks/problems.h"
#include "ui/kit/colors.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/meeting/problems_body.h"

namespace nork::test {
namespace {

// Drives the problems block through a model and real files, then reads the results back from file
// bytes, stored items and the dismissed list. A test writes the description with problems(), saves
// items made by task(), and hands the text from shown() to problemGroups or to a ProblemsBody.
// That text is taken at construction, so the files must be written first, and a later save is
// passed on with setText(shown()). Clicks go through the links, tools and folds, which are looked
// up again after the model changes. This helper reduces a group to its titles, with a dash for a
// chunk that has none.
QStringList titles(const QList<ShownProblem>& shown) {
  QStringList out;
  for (const ShownProblem& s : shown) out << s.chunk.title.value_or("—");
  return out;
}

// Holds one meeting that has a transcript but no problems and no items; each test adds what it
// needs before building a body.
class ProblemsBodyTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    txt = transcriber.transcript("2025-03-07 14-30 — Нарада з постачальником");
  }

  // problem names the one problem the task solves, also lists further titles. With neither set the
  // task is linked to nothing, and with formed false the menu of a link row leaves it out.
  MeetItem task(const QString& id, const QString& title, std::optional<QString> problem,
                std::optional<QStringList> also = {}, bool formed = true) {
    MeetItem item("task", formed, title, "");
    item.id = id;
    item.problem = std::move(problem);
    item.also = std::move(also);
    return item;
  }
  // Replaces the whole description file of the meeting. A body built earlier holds the old text.
  void problems(const QByteArray& text) { put(descFile(txt, Kind::Problems), text); }
  // Reads through fullText, which can return more than the file holds: notes are joined on after
  // it, as AChunkFoundInNoFileChangesNothingAndSaysSo relies on. No text at all becomes an empty
  // string.
  QString shown() const { return fullText(txt, Kind::Problems).value_or(QString()); }
  // The link row of one problem in the block.
  static ProblemLink* linkOf(const ProblemsBody& body, int index) { return body.links().value(index); }
  // The tools of the first problem with this title; the add tools for none.
  static ProblemTools* toolsFor(const ProblemsBody& body, const std::optional<QString>& title) {
    // Both sides are optionals, so std::nullopt equals the missing title of the add tools. Of two
    // problems with equal titles this finds the first, and with no match the result is null, so
    // callers assert before use.
    for (ProblemTools* tools : body.tools())
      if (tools->title() == title) return tools;
    return nullptr;
  }

  // Identifies the meeting in every call here: description file, items, dismissed titles and,
  // through its stem, the fold keys.
  QString txt;
};

TEST_F(ProblemsBodyTest, GroupsFollowTasksAndTheDismissedList) {
  problems(
      "Вступ: що обговорили.\n\n"
      "- **Затримка поставок.** Тиждень.\n\n"
      "- **Брак техніки:** Нема ноутбуків.\n\n"
      "- **Бюджет** не погоджено.\n\n"
      "- **Склад** переповнений.\n\n"
      "- **Звіт** запізнюється.\n");
  // Task A reaches its problem through also alone, written with a leading space and in lower case,
  // so titles must match without regard to either. B and C use the exact title.
  ASSERT_OK(m->saveItems(txt, {task("A", "Купити ноутбуки", std::nullopt, QStringList{" брак техніки"}),
                               task("B", "Домовитись про склад", QString("Склад")),
                               task("C", "Зібрати звіт", QString("Звіт"))}));
  // Both titles are dismissed in a spelling that differs from the text. "Звіт" is also solved by
  // task C, which shows that dismissal wins over a task.
  m->setDismissed(txt, "  ЗВІТ ", true);
  m->setDismissed(txt, "бюджет", true);

  const ProblemGroups groups = problemGroups(*m, txt, shown());
  // Groups keep the order of the text, not of the calls: "Бюджет" comes before "Звіт" in the off
  // group below although "Звіт" was dismissed first.
  EXPECT_EQ(titles(groups.unsplit), (QStringList{"—", "Затримка поставок"}));
  EXPECT_EQ(groups.unsplitCount, 1);  // the text before the first problem is listed, not counted
  EXPECT_EQ(titles(groups.formed), (QStringList{"Брак техніки", "Склад"}));  // also counts like problem
  EXPECT_EQ(titles(groups.off), (QStringList{"Бюджет", "Звіт"}));            // a solved one too

  ProblemsBody body(*m, txt, shown());
  body.show();
  EXPECT_EQ(body.headWord()->text(), "Нерозділені");
  // One problem is unsplit, so the head word takes the alarm colour; with a count of 0 it is
  // muted, as the next test checks.
  EXPECT_EQ(body.headWord()->palette().color(QPalette::WindowText), alarm);
  EXPECT_EQ(body.headCount()->text(), "1");
  ASSERT_TRUE(body.doneFold() && body.offFold());
  // The starting state of the two folds when the meeting has no key in flipped: done open, off
  // closed.
  EXPECT_TRUE(body.doneFold()->open());
  EXPECT_FALSE(body.offFold()->open());
  EXPECT_EQ(body.doneFold()->bad(), 0);
  // Unsplit and formed problems each carry a link row and tools; the preamble none.
  EXPECT_EQ(body.links().size(), 3);
  EXPECT_EQ(body.tools().size(), 4);  // three changes and the one add

  // "Повернути" takes every variant of the title off the list.
  QTest::mouseClick(body.offFold(), Qt::LeftButton);
  ASSERT_TRUE(body.offFold()->open());
  // One button per dismissed problem, in the order of groups.off, so index 1 is "Звіт".
  ASSERT_EQ(body.restoreButtons().size(), 2);
  QTest::mouseClick(body.restoreButtons()[1], Qt::LeftButton);
  // The entry was stored as "  ЗВІТ " while the button belongs to "Звіт", so removal compares
  // loosely too. The other entry keeps the spelling it was given.
  EXPECT_EQ(dismissed(txt), QStringList{"бюджет"});
  // Back from the off group, "Звіт" goes to formed and not to unsplit, because task C still names
  // it.
  EXPECT_EQ(titles(body.groups().formed), (QStringList{"Брак техніки", "Склад", "Звіт"}));
}

TEST_F(ProblemsBodyTest, EmptyTextShowsTheHeadAndTheAddButtonOnly) {
  ProblemsBody body(*m, txt, QString());
  body.show();
  EXPECT_EQ(body.headCount()->text(), "0");
  EXPECT_EQ(body.headWord()->palette().color(QPalette::WindowText), muted);
  // With no problems the one set of tools left is the add tools. There is nothing to dismiss, so
  // its dismissButton() is null.
  ASSERT_EQ(body.tools().size(), 1);
  EXPECT_EQ(body.tools()[0]->editButton()->text(), "＋ Додати проблему");
  EXPECT_EQ(body.tools()[0]->dismissButton(), nullptr);
  // A fold exists when its group has something in it. Code that reaches for doneFold() or
  // offFold() must expect null.
  EXPECT_EQ(body.doneFold(), nullptr);
  EXPECT_EQ(body.offFold(), nullptr);
}

TEST_F(ProblemsBodyTest, FoldsBelongToTheirMeeting) {
  const QString other = transcriber.transcript("2025-03-08 09-00 — Нарада");
  // Both meetings get the same text and the same dismissed title, so nothing but the meeting's
  // part of the key can keep their folds apart.
  for (const QString& t : {txt, other}) {
    put(descFile(t, Kind::Problems), "- **Бюджет** a\n");
    m->setDismissed(t, "Бюджет", true);
  }
  ProblemsBody first(*m, txt, shown());
  ProblemsBody second(*m, other, fullText(other, Kind::Problems).value_or(QString()));
  QTest::mouseClick(first.offFold(), Qt::LeftButton);
  EXPECT_TRUE(first.offFold()->open());
  EXPECT_FALSE(second.offFold()->open());
  // flipped records a departure from the starting state. The off fold starts closed, so its key in
  // the set means open.
  EXPECT_TRUE(m->flipped().contains(offKey(txt)));
  EXPECT_EQ(offKey(txt), "off2025-03-07 14-30 — Нарада з постачальником");
  EXPECT_EQ(doneKey(txt), "done2025-03-07 14-30 — Нарада з постачальником");
}

TEST_F(ProblemsBodyTest, LinkRowOffersCreateAndOnlyRealCandidates) {
  problems("- **Затримка** a\n\n- **Склад** b\n");
  MeetItem point("important", true, "Важливо", "");
  // Each item left out fails for its own reason: U is not formed, P already has a problem, and the
  // point is not a task. S stays on offer because a title in also does not count as taken; F is
  // plainly free.
  ASSERT_OK(m->saveItems(
      txt, {task("U", "Не сформована", std::nullopt, {}, false), task("P", "Вже прив'язана", QString("Інше")),
            task("S", "Лише також", std::nullopt, QStringList{"Інше"}), task("F", "Вільна R&D", std::nullopt),
            point}));
  ProblemsBody body(*m, txt, shown());
  body.show();
  ProblemLink* link = linkOf(body, 0);
  ASSERT_TRUE(link);
  ASSERT_TRUE(link->missing());
  EXPECT_EQ(link->missing()->property("text").toString(), "Немає задачі");
  ASSERT_TRUE(link->create());
  EXPECT_EQ(link->create()->text(), "＋ Створити");
  ASSERT_TRUE(link->linkMenu());
  QStringList offered;
  for (QAction* a : link->linkMenu()->actions()) offered << a->text();
  // The ampersand is doubled because QAction reads a single one as the mark of a shortcut letter;
  // the menu shows "R&D".
  EXPECT_EQ(offered, (QStringList{"Лише також", "Вільна R&&D"}));

  // The whole meeting being formed: no create, the menu stays.
  m->forming.update([&](TextSet& s) { s.insert(txt); });
  // The row is fetched afresh after the model change instead of trusting the earlier pointer.
  link = linkOf(body, 0);
  EXPECT_EQ(link->create(), nullptr);
  // forming holds meetings and formingItems holds problem titles. A meeting in the first removes
  // the create button but does not make a single row show progress.
  EXPECT_EQ(link->creating(), nullptr);
  EXPECT_NE(link->linkButton(), nullptr);
  // Only the problem whose own title is being formed shows "Створюю…".
  m->formingItems.update([&](TextSet& s) { s.insert("Склад"); });
  EXPECT_EQ(linkOf(body, 0)->creating(), nullptr);
  ASSERT_NE(linkOf(body, 1)->creating(), nullptr);
  EXPECT_TRUE(linkOf(body, 1)->creating()->findChild<QLabel*>()->text() == "Створюю…");

  // Linking moves the problem to the formed group with the task under it.
  link->linkMenu()->actions()[1]->trigger();
  // Action 1 is "Вільна R&D", the second candidate offered above, and that task was saved fourth,
  // hence index 3.
  const MeetItem linked = m->itemsOf(txt)[3];
  EXPECT_EQ(linked.problem, QString("Затримка"));
  ASSERT_TRUE(linked.history);
  // Compares the end of the history line alone, so what stands before the separator is left open.
  EXPECT_TRUE(linked.history->first().endsWith(" · Проблема: Затримка"));
  // The groups are already right before the event loop runs; the rows are looked up after it has.
  EXPECT_EQ(titles(body.groups().formed), QStringList{"Затримка"});
  QCoreApplication::processEvents();
  ProblemLink* formed = nullptr;
  // Linking changes the grouping, so the row is found by its task button and not by an index. The
  // other problem has no task, which leaves one match.
  for (ProblemLink* l : body.links())
    if (!l->taskButtons().isEmpty()) formed = l;
  ASSERT_TRUE(formed);
  ASSERT_EQ(formed->taskButtons().size(), 1);
  // Clicks near the top left corner; without a point mouseClick would take the centre.
  QTest::mouseClick(formed->taskButtons()[0], Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(m->card(), (CardRef{txt, "F"}));
}

TEST_F(ProblemsBodyTest, FormAddsTheTemplateChangesOneChunkAndDismisses) {
  // Two chunks equal to the last character: a search by title or by text cannot tell which of them
  // was edited.
  problems("- **Затримка** a\n\n- **Затримка** a\n");
  ASSERT_OK(m->saveItems(txt, {task("A", "Зібрати", QString("Затримка"))}));
  ProblemsBody body(*m, txt, shown());
  body.show();
  ProblemTools* add = toolsFor(body, std::nullopt);
  ASSERT_TRUE(add);
  ASSERT_EQ(add->editButton()->text(), "＋ Додати проблему");
  QTest::mouseClick(add->editButton(), Qt::LeftButton);
  ASSERT_TRUE(add->formOpen());
  EXPECT_EQ(add->editor()->toPlainText(), "- **Назва.** Чому це проблема");
  QStringList labels;
  for (QLabel* l : add->popover()->findChildren<QLabel*>()) labels << l->text();
  EXPECT_EQ(labels, (QStringList{"Нова проблема", "Назва проблеми між ** **"}));
  QTest::mouseClick(add->saveButton(), Qt::LeftButton);
  EXPECT_FALSE(add->formOpen());
  // The new chunk goes to the end after one blank line, and the file still ends with a newline.
  EXPECT_EQ(*bytesOf(descFile(txt, Kind::Problems)),
            "- **Затримка** a\n\n- **Затримка** a\n\n- **Назва.** Чому це проблема\n");

  // Gives the block the saved text and lets the events run before its tools are collected again.
  body.setText(shown());
  QCoreApplication::processEvents();
  // The second of two equal problems changes, at its own place.
  QList<ProblemTools*> twins;
  // Collects both, since toolsFor would stop at the first.
  for (ProblemTools* tools : body.tools())
    if (tools->title() == QString("Затримка")) twins << tools;
  ASSERT_EQ(twins.size(), 2);
  ProblemTools* change = twins[1];
  QTest::mouseClick(change->editButton(), Qt::LeftButton);
  EXPECT_EQ(change->editor()->toPlainText(), "- **Затримка** a");
  change->editor()->setPlainText("- **Затримка поставок** a");
  QTest::mouseClick(change->saveButton(), Qt::LeftButton);
  EXPECT_EQ(*bytesOf(descFile(txt, Kind::Problems)),
            "- **Затримка** a\n\n- **Затримка поставок** a\n\n- **Назва.** Чому це проблема\n");
  // The task follows the renamed problem, although a chunk with the old title is still in the
  // text.
  EXPECT_EQ(m->itemsOf(txt)[0].problem, QString("Затримка поставок"));

  body.setText(shown());
  QCoreApplication::processEvents();
  ProblemTools* last = toolsFor(body, QString("Назва"));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->dismissButton()->text(), "Це не проблема");
  QTest::mouseClick(last->dismissButton(), Qt::LeftButton);
  EXPECT_EQ(dismissed(txt), QStringList{"Назва"});
}

// The form of a problem whose text runs on into the notes changes no file and
// no task, and says why; the block stays as it was.
TEST_F(ProblemsBodyTest, AChunkFoundInNoFileChangesNothingAndSaysSo) {
  problems("- **Затримка** a\n");
  // The line has no list mark, so after joining it reads as a continuation of the last problem.
  // The chunk in the form is then two lines, of which the description file holds one.
  put(globals().notesDir + "/" + stemOf(txt) + ".md", "і ще з нотаток\n");
  // Kept for a comparison of the whole item after the save, which would show an added history line
  // as well as a changed problem.
  const MeetItem solving = task("A", "Зібрати", QString("Затримка"));
  ASSERT_OK(m->saveItems(txt, {solving}));
  ProblemsBody body(*m, txt, shown());
  body.show();
  ProblemTools* change = toolsFor(body, QString("Затримка"));
  ASSERT_TRUE(change);
  QTest::mouseClick(change->editButton(), Qt::LeftButton);
  EXPECT_EQ(change->editor()->toPlainText(), "- **Затримка** a\nі ще з нотаток");
  // An emptied form is refused just like a changed one, because the chunk it was opened with has
  // to be found first.
  change->editor()->setPlainText("");
  QTest::mouseClick(change->saveButton(), Qt::LeftButton);
  EXPECT_EQ(*bytesOf(descFile(txt, Kind::Problems)), "- **Затримка** a\n");
  EXPECT_EQ(m->itemsOf(txt), QList<MeetItem>{solving});
  // The reason reaches the user through importError, not through the form.
  EXPECT_EQ(m->importError(), problemNotFoundText());
}

TEST_F(ProblemsBodyTest, Rendering) {
  setLook(*qApp);  // the application's font and icons, as the pictures show them
  problems(
      "Коротко: три проблеми (?).\n\n"
      "- **Затримка поставок.** Постачальник не назвав дату (?).\n\n"
      "- **Брак техніки:** Нема ноутбуків для нових людей.\n\n"
      "- **Бюджет** не погоджено.\n");
  MeetItem buy = task("A", "Купити три ноутбуки", QString("Брак техніки"));
  buy.who = "Олена Коваль";
  buy.due = "14.03.2025";
  ASSERT_OK(m->saveItems(txt, {buy, task("F", "Домовитись з постачальником", std::nullopt)}));
  m->setDismissed(txt, "Бюджет", true);
  // Set before the body is built, so the off fold starts open and its restore button is there to
  // count and to draw.
  m->flipped.update([&](TextSet& s) { s.insert(offKey(txt)); });
  QWidget frame;
  frame.setStyleSheet("background: white");
  auto* layout = new QVBoxLayout(&frame);
  layout->setContentsMargins(16, 16, 16, 16);
  // The frame owns the body through the parent, and being on the stack it deletes it at the end of
  // the test.
  auto* body = new ProblemsBody(*m, txt, shown(), &frame);
  layout->addWidget(body);
  layout->addStretch(1);
  frame.resize(560, 620);
  frame.show();
  QCoreApplication::processEvents();
  // "Затримка поставок" and "Брак техніки" have link rows; the dismissed "Бюджет" and the opening
  // text have none.
  EXPECT_EQ(body->links().size(), 2);
  EXPECT_EQ(body->restoreButtons().size(), 1);
  // The pictures are written when the variable names a directory. The checks above run either way.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    frame.grab().save(dir + "/problems_body.png");
    // The click opens the form, so the popover is on screen before it is grabbed.
    QTest::mouseClick(body->tools().first()->editButton(), Qt::LeftButton);
    body->tools().first()->popover()->grab().save(dir + "/problem_form.png");
  }
}

}  // namespace
}  // namespace nork::test
