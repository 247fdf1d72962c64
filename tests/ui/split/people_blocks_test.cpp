// The duties and speakers blocks of the task split and the deadline editor of
// a duty: their order, colours and texts, and the lines they write into the
// short description and the speaker transcript.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDir>
#include <QLabel>
#include <QTest>

#include "core/constants.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "library/transcript_turns.h"
#include "model/model.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "tasks/parse_due.h"
#include "ui/kit/colors.h"
#include "ui/kit/popover.h"
#include "ui/kit/text_button.h"
#include "ui/kit/wrapped_text.h"
#include "ui/split/duty_due.h"
#include "ui/split/people_blocks.h"

namespace nork::test {
namespace {

// Drives the duties and speakers blocks by simulated clicks and checks what reaches the files. The
// first tests feed the pure ordering and date helpers literal input. The fixture tests store a
// description or transcript, build a block over the model and the transcript path, click a chip or
// button, then read the file back as lines. A block keeps the rows it read earlier, so tests call
// refresh() and fetch rows or cards again before judging a new order. Line numbers count from
// zero, in a duty as in the lists read back.
QStringList linesOf(const QString& path) {
  // A file that cannot be read becomes the single line "<missing>", so a failed comparison shows
  // the cause.
  return readText(path).value_or("<missing>").split('\n');
}

Turn turn(int id, const QString& who, const QString& text) {
  Turn t;
  t.id = id;
  // Holds for one-digit ids only: 6 gives "00:06", but 10 would give "00:010".
  t.time = QString("00:0%1").arg(id);
  t.who = who;
  t.text = text;
  return t;
}

TEST(SplitOrder, UnassignedDutiesFirstThenTheAssignedEachInFileOrder) {
  const QList<Duty> read = dutiesIn(
      "## Хто що робить\n"
      "- **Олена:** звіт\n"
      "- **Не визначено:** кошторис\n"
      "- **Петро:** закупівля\n"
      "- **Ігор:** договір (?)\n"
      "- бюджет без імені\n");
  QList<int> order;
  for (const Duty& d : dutiesInOrder(read)) order << d.line;
  EXPECT_EQ(order, QList<int>({2, 4, 5, 1, 3}));
}

TEST(SplitOrder, TheLongestThreeRemarksOfASpeakerEqualLengthsInTranscriptOrder) {
  const QList<Turn> turns{
      turn(0, "Спікер 1", "коротко"),         turn(1, "Спікер 10", "найдовша з усіх реплік"),
      turn(2, "Спікер 1", "середня ок"),      turn(3, "Спікер 1", "довга репліка"),
      turn(4, "Спікер 1", "середня 2"),       turn(5, "Спікер 1", "середня 3"),
      turn(6, "Спікер 1", "ще довша репліка")};
  QList<int> ids;
  for (const Turn& t : longestRemarks(turns, "Спікер 1")) ids << t.id;
  // Lengths for "Спікер 1" are 16 for id 6, 13 for id 3 and 10 for id 2. Id 1 is longer than them
  // all but belongs to "Спікер 10", so the label has to match whole, not as a prefix.
  EXPECT_EQ(ids, QList<int>({6, 3, 2}));
  ids.clear();
  for (const Turn& t : longestRemarks(turns, "Спікер 1", 5)) ids << t.id;
  // Ids 4 and 5 both have 9 characters, so the transcript decides between them; id 0, with 7,
  // falls outside the limit of five.
  EXPECT_EQ(ids, QList<int>({6, 3, 2, 4, 5}));
}

TEST(DutyCalendar, OpensOnTheDeadlineOrOnTheSameMomentTomorrow) {
  // Late on the last day of a year, so "tomorrow" has to carry over into a new month and year.
  const QDateTime now(QDate(2026, 12, 31), QTime(23, 30));
  EXPECT_EQ(dutyCalendarDay("", now), QDate(2027, 1, 1));
  EXPECT_EQ(dutyCalendarDay("05.02.2027", now), QDate(2027, 2, 5));
  // A deadline that does not read as a date is treated like none at all.
  EXPECT_EQ(dutyCalendarDay("колись", now), QDate(2027, 1, 1));
}

class PeopleBlocksTest : public ModelFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, because the lines below already use its transcriber and model.
    ModelFixture::SetUp();
    t = transcriber.transcript("2025-03-07 10-00 — Бюджет відділу", "просто текст без спікерів\n");
    m->items.set({t});
  }
  void description(const QString& text) {
    ASSERT_OK(writeFileAtomic(descFile(t, Kind::Short), text.toUtf8()));
  }
  QStringList described() const { return linesOf(descFile(t, Kind::Short)); }
  // Asks whether the widget is hidden anywhere between itself and its window, so a shown label
  // inside a hidden block counts as not seen.
  static bool seen(const QWidget* w) { return w->isVisibleTo(w->window()); }

  QString t;
};

TEST_F(PeopleBlocksTest, DutiesShowUnassignedFirstInAlarmAndChipsWriteThePerson) {
  description(
      "# Нарада\n\n## Хто що робить\n"
      "- **Олена:** готує **звіт** (до 20.03.2031)\n"
      "- **Не визначено:** кошторис\n"
      "- **Петро:** закупівля (?)\n"
      "\n## Далі\n- **Ігор:** не обовʼязок\n");
  m->remember("Петро");
  DutiesBlock block(*m, t);
  block.show();
  EXPECT_FALSE(seen(block.emptyLabel()));
  QStringList shown;
  for (DutyRow* row : block.rows()) shown << row->textLabel()->text();
  // The row text drops the bold marks and the deadline but keeps the "(?)", which also sorts
  // Петро's duty among the unassigned.
  EXPECT_EQ(shown, QStringList({"кошторис", "закупівля (?)", "готує звіт"}));
  // Unassigned by its "(?)", the named one keeps the ink of a set person.
  EXPECT_EQ(block.rows()[0]->textLabel()->palette().color(QPalette::WindowText), alarm);
  EXPECT_EQ(block.rows()[1]->textLabel()->palette().color(QPalette::WindowText), ink);
  ASSERT_TRUE(block.rows()[1]->people()->chip("Петро"));
  EXPECT_TRUE(block.rows()[1]->people()->chip("Петро")->current());

  // A person for the vague one: the line is rewritten without " (?)", and it moves below.
  QTest::mouseClick(block.rows()[1]->people()->other(), Qt::LeftButton);  // cancelled: nothing
  dialogs.names = {QString("Ганна")};
  QTest::mouseClick(block.rows()[1]->people()->other(), Qt::LeftButton);
  // Index 1, since the cancelled prompt was recorded too, at index 0.
  EXPECT_EQ(dialogs.namesAsked.value(1), qMakePair(QString("Хто це робить"), QString()));
  EXPECT_EQ(described().value(5), "- **Ганна:** закупівля");
  // Only the person chosen joins the meeting; Петро was remembered and named in the line, yet is
  // not added.
  EXPECT_EQ(m->participants(t), QStringList({ownerName, "Ганна"}));
  block.refresh();
  shown.clear();
  for (DutyRow* row : block.rows()) shown << row->textLabel()->text();
  EXPECT_EQ(shown, QStringList({"кошторис", "готує звіт", "закупівля"}));

  QTest::mouseClick(block.rows()[0]->people()->chip(ownerName), Qt::LeftButton);
  EXPECT_EQ(described().value(4), "- **" + ownerName + ":** кошторис");
  // The other lines stay as they were.
  EXPECT_EQ(described().value(3), "- **Олена:** готує **звіт** (до 20.03.2031)");
  EXPECT_EQ(described().value(8), "- **Ігор:** не обовʼязок");
}

TEST_F(PeopleBlocksTest, NoSectionNoDuties) {
  for (const QString& text : {QString("# Нарада\nбез розділу\n"), QString()}) {
    SCOPED_TRACE(text.toStdString());
    // The second round takes the file away instead of writing one: a missing description must look
    // the same as one without the section.
    if (text.isEmpty())
      QFile::remove(descFile(t, Kind::Short));
    else
      description(text);
    DutiesBlock block(*m, t);
    block.show();
    EXPECT_TRUE(seen(block.emptyLabel()));
    EXPECT_EQ(block.emptyLabel()->text(), "У короткому описі цього розділу немає");
    EXPECT_TRUE(block.rows().isEmpty());
  }
}

TEST_F(PeopleBlocksTest, TheDeadlineEditorSetsMovesAndRemovesTheDate) {
  description("## Хто що робить\n- кошторис\n- **Олена:** звіт (?) (до 05.02.2031)\n");
  DutiesBlock block(*m, t);
  block.show();
  ASSERT_EQ(block.rows().size(), 2);
  DutyDue* plain = block.rows()[0]->due();
  EXPECT_EQ(plain->deadlineButton()->text(), "＋ Дедлайн");
  EXPECT_EQ(plain->quickButton()->text(), "Завтра");
  EXPECT_EQ(plain->deadlineButton()->symbolName(), "calendar");

  // "Завтра" on a duty with nobody writes the placeholder person, and it stays unassigned.
  const QString tomorrow = defaultDue();
  QTest::mouseClick(plain->quickButton(), Qt::LeftButton);
  EXPECT_EQ(described().value(1), "- **Не визначено:** кошторис (до " + tomorrow + ")");
  EXPECT_EQ(block.rows()[0]->due()->duty().line, 1);
  EXPECT_EQ(block.rows()[0]->textLabel()->palette().color(QPalette::WindowText), alarm);
  EXPECT_EQ(block.rows()[0]->due()->deadlineButton()->text(), tomorrow);

  // The one with a deadline shows it; its calendar opens on that day.
  DutyDue* dated = block.rows()[1]->due();
  ASSERT_EQ(dated->duty().line, 2);
  EXPECT_EQ(dated->deadlineButton()->text(), "05.02.2031");
  EXPECT_EQ(dated->quickButton()->text(), "Прибрати");
  EXPECT_EQ(dated->quickButton()->color(), muted);
  QTest::mouseClick(dated->deadlineButton(), Qt::LeftButton);
  ASSERT_TRUE(dated->isOpen());
  EXPECT_EQ(dated->date(), QDate(2031, 2, 5));

  // A redraw keeps the calendar open; another day and "Поставити" write it and close.
  block.refresh();
  // The pointer taken before the refresh is used on purpose: the row with the open calendar has to
  // survive as the same object.
  EXPECT_TRUE(dated->isOpen());
  // Picking a day only moves the selection; the press on the button in the popover is what writes
  // it.
  dated->popover()->findChild<QCalendarWidget*>()->setSelectedDate(QDate(2031, 3, 9));
  QTest::mouseClick(dated->popover()->findChild<Action*>(), Qt::LeftButton);
  EXPECT_FALSE(dated->isOpen());
  // With a person named, the rewrite drops the "(?)".
  EXPECT_EQ(described().value(2), "- **Олена:** звіт (до 09.03.2031)");

  block.refresh();
  // Fetched again after the refresh, as the rewritten line may have got a new row.
  DutyDue* moved = block.rows()[1]->due();
  ASSERT_EQ(moved->duty().line, 2);
  EXPECT_EQ(moved->deadlineButton()->text(), "09.03.2031");
  QTest::mouseClick(moved->quickButton(), Qt::LeftButton);
  // The whole "(до …)" goes, together with the space before it.
  EXPECT_EQ(described().value(2), "- **Олена:** звіт");

  // Without a deadline the calendar opens on tomorrow.
  block.refresh();
  QTest::mouseClick(block.rows()[1]->due()->deadlineButton(), Qt::LeftButton);
  EXPECT_EQ(block.rows()[1]->due()->date(), QDateTime::currentDateTime().addSecs(86400).date());
}

TEST_F(PeopleBlocksTest, ADutyRewrittenElsewhereMeanwhileIsLeftAlone) {
  description("## Хто що робить\n- **Не визначено:** кошторис\n");
  DutiesBlock block(*m, t);
  description("## Хто що робить\n- **Олена:** кошторис і звіт\n");
  QTest::mouseClick(block.rows()[0]->due()->quickButton(), Qt::LeftButton);
  EXPECT_EQ(described().value(1), "- **Олена:** кошторис і звіт");
}

TEST_F(PeopleBlocksTest, ASpeakerCardShowsItsCountAndLongestRemarksAndANameReplacesOnlyItsLabel) {
  const QString shaped = shapedFile(t);
  const QString before =
      "## Бюджет\n"
      "[00:01] Спікер 1: так\n"
      "[00:02] Спікер 10: у мене є питання щодо кошторису\n"
      "[00:03] Спікер 1: бюджет на квартал уже затверджено\n"
      "[00:04] Спікер 1: ні\n"
      "[00:05] Спікер 1: закупівлю перенесемо на квітень\n"
      "[00:06] Олена: добре\n"
      "[00:07] Спікер 1: звіт готує Олена\n";
  ASSERT_OK(writeFileAtomic(shaped, before.toUtf8()));
  m->remember("Петро");
  SpeakersBlock block(*m, t);
  block.show();
  EXPECT_FALSE(seen(block.shapeOffer()));
  EXPECT_FALSE(seen(block.doneMark()));
  // Олена already has a name, so only the two numbered speakers get cards.
  ASSERT_EQ(block.cards().size(), 2);
  SpeakerCard* first = block.cards()[0];
  EXPECT_EQ(first->heading()->text(), "Спікер 1 · реплік: 5");
  QStringList remarks;
  for (WrappedText* r : first->remarks()) remarks << r->text();
  // These run to 33, 31 and 16 characters; "так" and "ні" are the two of the five remarks left
  // out.
  EXPECT_EQ(remarks, QStringList({"00:03  бюджет на квартал уже затверджено",
                                  "00:05  закупівлю перенесемо на квітень", "00:07  звіт готує Олена"}));
  EXPECT_EQ(block.cards()[1]->label(), "Спікер 10");
  for (ChoiceChip* chip : first->people()->chips()) EXPECT_FALSE(chip->current());

  QTest::mouseClick(first->people()->chip("Петро"), Qt::LeftButton);
  QString after = before;
  // The bracket before and the colon after pin the whole label, so "Спікер 10:" cannot match.
  after.replace("] Спікер 1:", "] Петро:");
  EXPECT_EQ(readText(shaped), after);
  EXPECT_TRUE(after.contains("[00:02] Спікер 10: у мене"));
  EXPECT_EQ(m->participants(t), QStringList({ownerName, "Петро"}));
  // The text before the name went in stays beside it.
  const QStringList kept =
      QDir(g().folder).entryList({QFileInfo(shaped).fileName() + ".before-*"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(readText(g().folder + "/" + kept.first()), before);

  block.refresh();
  // The named speaker's card is gone, so `first` is not touched from here on.
  ASSERT_EQ(block.cards().size(), 1);
  EXPECT_EQ(block.cards()[0]->label(), "Спікер 10");
  dialogs.names = {QString("Ганна Шевчук")};
  QTest::mouseClick(block.cards()[0]->people()->other(), Qt::LeftButton);
  EXPECT_EQ(dialogs.namesAsked.value(0), qMakePair(QString("Хто це"), QString()));
  block.refresh();
  EXPECT_TRUE(block.cards().isEmpty());
  EXPECT_TRUE(seen(block.doneMark()));
}

TEST_F(PeopleBlocksTest, AnUnshapedTranscriptOffersShaping) {
  SpeakersBlock block(*m, t);
  block.show();
  EXPECT_TRUE(seen(block.shapeOffer()));
  EXPECT_EQ(block.shapeButton()->text(), "Оформити");
  // No cards can mean that all are named or that no speakers were told apart; only the first earns
  // the done mark.
  EXPECT_FALSE(seen(block.doneMark()));
  EXPECT_TRUE(block.cards().isEmpty());

  // A transcript with names of its own counts as shaped.
  ASSERT_OK(writeFileAtomic(t, "[00:01] Олена: бюджет\n[00:02] Петро: так\n"));
  block.refresh();
  EXPECT_FALSE(seen(block.shapeOffer()));
  EXPECT_TRUE(seen(block.doneMark()));
}

TEST_F(PeopleBlocksTest, ARenameThatCannotBeWrittenIsReportedAndChangesNothing) {
  // The speaker text is a link: the program never writes through one.
  const QString real = g().folder + "/справжній текст.md";
  const QByteArray text = "[00:01] Спікер 1: бюджет\n[00:02] Спікер 1: так\n";
  ASSERT_OK(writeFileAtomic(real, text));
  ASSERT_TRUE(QFile::link(real, shapedFile(t)));
  SpeakersBlock block(*m, t);
  // Reading through the link works and gives a card; it is the write that gets refused.
  ASSERT_EQ(block.cards().size(), 1);
  dialogs.names = {QString("Олена")};
  QTest::mouseClick(block.cards()[0]->people()->other(), Qt::LeftButton);
  EXPECT_FALSE(m->importError().isEmpty());
  // After the refusal the linked file, the tick and the participants must all be as before, so
  // Олена is not put on the meeting for a name that never reached the text.
  EXPECT_EQ(readBytes(real), text);
  EXPECT_EQ(m->tick(), 0);
  EXPECT_TRUE(m->participants(t) == QStringList({ownerName}));
}

}  // namespace
}  // namespace nork::test
