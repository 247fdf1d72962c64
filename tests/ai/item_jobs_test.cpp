/*
 * Runs the three item jobs end to end against a scripted tool: formFromMarks turns button presses
 * into items, generateTasks plans tasks from the problems, and form makes or re-forms a single
 * item. A test writes its input files, scripts the reply with answer(), waits for the job, then
 * reads the stored items, the posted notices and the input the tool received. The model shows
 * running work in forming(), by meeting, and formingItems(), by key; both must be empty again once
 * a job ends, whether it succeeded or failed.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

#include "ai/item_forming.h"
#include "ai/notify.h"
#include "bounded_wait.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/timecode.h"
#include "file_fixture.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "log_capture.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "model/model_forming.h"
#include "platform/notifications.h"
#include "posted_notifications.h"
#include "result_checks.h"
#include "standin.h"
#include "tasks/items_store.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::PostedNotifications;
using test::put;
using test::StandIn;

// The transcript, the marks and the manual notes of a meeting are tied together by this stem, each
// in its own folder.
const QString kStem = QStringLiteral("2025-03-07 10-00 — Нарада");
const QByteArray kText = "[00:01:00] Петро зробить кошторис.\n[00:05:00] Олена питає про бюджет.\n";
// task 1:00 for Петро (blanks around the name), important 2:05, question 3:20
// to Олена, task 5:00; the section mark is not an item mark.
const QByteArray kMarks =
    R"([{"id":"a","kind":"task","t":60,"text":" Петро\t"},{"id":"b","kind":"important","t":125},)"
    R"({"id":"s","kind":"section","t":130},{"id":"c","kind":"question","t":200,"text":"Олена"},)"
    R"({"id":"d","kind":"task","t":300,"text":"  "}])";
// The bold start of each bullet is the problem's title, without its closing full stop: "**Брак
// техніки.**" gives "Брак техніки". Replies name a problem by its position, here 0 to 2.
const QByteArray kProblems =
    "# Проблеми\n\n- **Брак техніки.** Немає ноутбуків.\n- **Затримки оплат.** Рахунки висять.\n"
    "- **Плинність кадрів.** Люди йдуть.\n";
const QStringList kProblemTitles{"Брак техніки", "Затримки оплат", "Плинність кадрів"};

// A formed task whose detail is derived from its title, so the text sent to the tool can be
// predicted.
MeetItem task(const QString& title, const QString& source = QStringLiteral("manual")) {
  return MeetItem(QStringLiteral("task"), true, title, title + " докладно", QString(), QString(), source);
}

// The title an item gets when its press could not be turned into anything. It names the kind and
// the time, so the person can find the place in the recording.
QString notFormedTitle(const QString& kind, double t) {
  return markTitle(kind) + ": натискалось о " + timecode(t) + ", але не сформувалось";
}

class ItemJobs : public ::testing::Test {
 protected:
  // In this workspace applied links are echoed; LinksAreNotEchoedOutsideTheRemoteWorkspace starts
  // again in another one.
  void SetUp() override { start(QStringLiteral("kalyn")); }
  // The notifier points at `notes`, a member of the fixture, so it is unset before the fixture
  // goes away.
  void TearDown() override { setNotifier(nullptr); }

  void start(const QString& workspace) {
    m.reset();
    home.installGlobals(workspace);
    tool = std::make_unique<StandIn>(StandIn::install(globals().claude, {StandIn::step("[]")}));
    m = std::make_unique<Model>();
    m->echoTaskEdit = [this](const MeetItem& before, const MeetItem& after) {
      echoed << qMakePair(before, after);
    };
    setNotifier(&notes);
    t = put(globals().folder + "/" + kStem + ".txt", kText);
  }

  // With `held` the answer waits until the test opens the gate "answer".
  void answer(const QString& reply, bool held = false) {
    // Clearing the recorded calls makes calls()[0] the first call of the job that follows, even
    // when a test runs several jobs.
    const QJsonObject step = StandIn::step(reply);
    tool->setSteps({held ? StandIn::gated("answer", step) : step});
    tool->clearCalls();
  }
  void marks() { put(globals().marksDir + "/" + kStem + ".json", kMarks); }
  void problems() { put(descFile(t, Kind::Problems), kProblems); }
  void items(const QList<MeetItem>& list) { ASSERT_OK(nork::saveItems(t, list)); }
  QList<MeetItem> stored() const { return nork::itemsOf(t); }
  // Gives an empty string when nothing was posted, so a missing notice fails the comparison
  // instead of reading past the list.
  QString lastTitle() const { return notes.posted.isEmpty() ? QString() : notes.posted.last().title; }
  QString lastBody() const { return notes.posted.isEmpty() ? QString() : notes.posted.last().body; }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
  PostedNotifications notes;
  QList<QPair<MeetItem, MeetItem>> echoed;
  QString t;
};

// ---- Items from marks ----

TEST_F(ItemJobs, MarkRepliesOfEveryShapeGiveOneItemPerMark) {
  struct Expect {
    bool formed;
    QString title, who, due;
  };
  struct Case {
    const char* name;
    QString reply;
    QList<Expect> items;
    QString body;
  };
  // The not formed result for each of the four item marks, by index. The person stays empty even
  // for mark 0, which names Петро.
  const Expect nf0{false, notFormedTitle("task", 60), "", ""};
  const Expect nf1{false, notFormedTitle("important", 125), "", ""};
  const Expect nf2{false, notFormedTitle("question", 200), "", ""};
  const Expect nf3{false, notFormedTitle("task", 300), "", ""};
  // In the first row mark 0 is answered twice and its first answer, not formed, stands. Mark 2
  // keeps its own person Олена over the reply's Іван. The text of mark 3 is only blanks, so Іван
  // is taken, trimmed because it is a task. Marks 9 and -1 do not exist. In the second row the
  // task's due "колись" is not a readable date and is dropped, while a question or an important
  // point keeps free text such as "як вийде".
  const QList<Case> cases{
      {"only the first reply of a mark counts; strays are ignored; who and due by kind",
       R"(Ось: [{"mark":0,"formed":false,"title":"Перша"},{"mark":0,"formed":true,"title":"Друга"},)"
       R"({"mark":1,"formed":true,"title":"Важливе","detail":"д","who":" Іван ","due":"як вийде"},)"
       R"({"mark":2,"formed":true,"title":" Питання ","who":"Іван","due":"до п'ятниці"},)"
       R"({"mark":3,"formed":true,"title":"Кошторис","who":" Іван\t","due":"15.04.2025"},)"
       R"({"mark":9,"formed":true,"title":"Зайве"},{"mark":-1,"formed":true,"title":"Зайве"}])",
       {nf0,
        {true, "Важливе", " Іван ", "як вийде"},
        {true, " Питання ", "Олена", "до п'ятниці"},
        {true, "Кошторис", "Іван", "15.04.2025"}},
       "3 із 4"},
      {"the mark's own person wins; a missing or empty title is not formed",
       R"([{"mark":0,"formed":true,"title":"Кошторис","who":"Іван","due":"колись"},)"
       R"({"mark":1,"formed":true,"title":""},{"mark":2,"formed":true},{"mark":3,"title":"Без прапорця"}])",
       {{true, "Кошторис", "Петро", ""}, nf1, nf2, nf3},
       "1 із 4"},
      {"prose without JSON", "Вибачте, не можу допомогти.", {nf0, nf1, nf2, nf3}, "0 із 4"},
      {"one entry of the wrong type spoils the list",
       R"([{"mark":"0","formed":true,"title":"Кошторис"}])",
       {nf0, nf1, nf2, nf3},
       "0 із 4"},
  };
  marks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the store, so no item of the case before can be kept or matched by time.
    items({});
    answer(c.reply);
    test::waitDone(formFromMarks(*m, t));
    const QList<MeetItem> got = stored();
    ASSERT_EQ(got.size(), c.items.size());
    const double times[] = {60, 125, 200, 300};
    const char* kinds[] = {"task", "important", "question", "task"};
    for (int i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].formed, c.items[i].formed);
      EXPECT_EQ(got[i].title, c.items[i].title);
      EXPECT_EQ(got[i].who, c.items[i].who);
      EXPECT_EQ(got[i].due, c.items[i].due);
      EXPECT_EQ(got[i].t, times[i]);
      EXPECT_EQ(got[i].kind, kinds[i]);
      EXPECT_EQ(got[i].source, "mark");
      if (!got[i].formed) {
        // The detail is fixed text, so nothing of a refused or broken reply reaches the item.
        EXPECT_EQ(got[i].detail, "У цьому місці запису не вдалось знайти, що саме малось на увазі.");
      }
    }
    EXPECT_EQ(lastTitle(), "Задачі сформовано");
    EXPECT_EQ(lastBody(), c.body);
    EXPECT_TRUE(m->forming().isEmpty());
  }
}

TEST_F(ItemJobs, MarksSendTheirLinesNotesAndTranscript) {
  marks();
  // The notes are found by the meeting's stem and sent between the presses and the transcript.
  put(globals().manualDir + "/" + kStem + ".txt", "купити ноутбуки");
  answer("[]");
  test::waitDone(formFromMarks(*m, t));
  ASSERT_EQ(tool->calls().size(), 1);
  // The instructions go in the arguments and the meeting's own text goes through standard input,
  // so the two are checked apart.
  const QString prompt = tool->calls()[0].argv.value(1);
  EXPECT_TRUE(prompt.startsWith(globals().taskRules + " Людина під час наради натискала кнопки."))
      << prompt.toStdString();
  EXPECT_TRUE(prompt.endsWith(R"("due": "термін або порожньо"}].)")) << prompt.toStdString();
  const QString input = QString::fromUtf8(tool->calls()[0].stdinData);
  const QString lines = "0: " + markTitle("task") +
                        " о 1:00, виконавець: Петро\n1: " + markTitle("important") +
                        " о 2:05\n2: " + markTitle("question") +
                        " о 3:20, питання до: Олена\n3: " + markTitle("task") + " о 5:00";
  EXPECT_TRUE(
      input.contains("\n\nНатискання:\n" + lines + "\n\nНотатки людини:\nкупити ноутбуки\n\nСтенограма:\n"))
      << input.toStdString();
  EXPECT_TRUE(input.startsWith("Учасники зустрічі: ")) << input.toStdString();
}

// A formed or hub-linked mark item keeps its identity; other items are never
// taken over, even at the very second of a press, and stay in front.
TEST_F(ItemJobs, ToolFailureStillListsEveryPressAndKeepsLinkedItems) {
  marks();
  MeetItem manual = task("Ручна");
  // The same second as mark 0, yet the item was entered by hand, so the mark must get an item of
  // its own.
  manual.t = 60;
  MeetItem linked(QStringLiteral("important"), false, "Передане", "у вебі");
  linked.t = 125;
  // The hub row is what saves this item: it is not formed, just like `stale` below, but `stale`
  // has no row and is replaced by a new item with a new id.
  linked.hubRow = 42;
  linked.status = "done";
  MeetItem stale(QStringLiteral("question"), false, "Старе", "");
  stale.t = 200;
  // Stored out of order on purpose. Afterwards the manual item is in front and the four mark items
  // follow in the order of the marks: 1 + 4 = 5.
  items({stale, manual, linked});

  // The tool ends with an error and explains itself on stderr. That text becomes the body of the
  // notice, with the tool's own name at its start replaced.
  QJsonObject failing = StandIn::step("", 1);
  failing.insert("stderr", "Claude Code: немає доступу\n");
  tool->setSteps({failing});
  test::waitDone(formFromMarks(*m, t));

  const QList<MeetItem> got = stored();
  ASSERT_EQ(got.size(), 5);
  EXPECT_EQ(got[0], manual);
  EXPECT_EQ(got[1].title, notFormedTitle("task", 60));
  EXPECT_NE(got[1].id, manual.id);
  EXPECT_EQ(got[2], linked);
  EXPECT_EQ(got[3].title, notFormedTitle("question", 200));
  EXPECT_NE(got[3].id, stale.id);
  EXPECT_EQ(got[4].title, notFormedTitle("task", 300));
  EXPECT_EQ(lastTitle(), "Не вдалося сформувати задачі");
  EXPECT_EQ(lastBody(), "Nork AI: немає доступу");
}

TEST_F(ItemJobs, WithoutTheToolEveryMarkBecomesANotFormedItem) {
  marks();
  // With the program file gone no run can start, but the presses must still end up as items and
  // not be lost.
  ASSERT_TRUE(QFile::remove(globals().claude));
  test::waitDone(formFromMarks(*m, t));
  const QList<MeetItem> got = stored();
  ASSERT_EQ(got.size(), 4);
  for (const MeetItem& item : got) EXPECT_FALSE(item.formed) << item.title.toStdString();
  EXPECT_EQ(got[3].title, notFormedTitle("task", 300));
  EXPECT_EQ(lastTitle(), "Не вдалося сформувати задачі");
  EXPECT_FALSE(lastBody().isEmpty());
  EXPECT_TRUE(m->forming().isEmpty());
}

TEST_F(ItemJobs, NoMarksNoRunAndOneItemJobPerMeeting) {
  // There is no marks file yet, so the job ends without calling the tool and without creating an
  // items file.
  test::waitDone(formFromMarks(*m, t));
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_FALSE(QFile::exists(Model::itemsFile(t)));

  marks();
  problems();
  // The held answer keeps the first job running while the others are tried.
  answer("[]", true);
  // The job runs at once up to its first wait, so the meeting is already in forming() when the
  // call returns.
  formFromMarks(*m, t);
  EXPECT_EQ(m->forming(), TextSet({t}));
  // Both waits finish with the gate still closed, which shows that these jobs gave up at once. The
  // problems file is there, so a missing description is not the reason.
  test::waitDone(generateTasks(*m, t));
  test::waitDone(formFromMarks(*m, t));
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->forming().isEmpty(); }, 30000));
  EXPECT_EQ(tool->calls().size(), 1);
}

TEST_F(ItemJobs, TheReloadFormsTheMarksOfAMeetingOnce) {
  put(globals().marksDir + "/" + kStem + ".json", R"([{"id":"a","kind":"task","t":60}])");
  answer(R"([{"mark":0,"formed":true,"title":"Кошторис"}])");
  // With the auto jobs attached, reload() may start jobs by itself; no other test here sets them.
  m->autoJobs = new ModelAutoJobs(*m);
  m->reload();
  // The second reload comes while the job of the first may still be running and must not start
  // another.
  m->reload();
  // The file alone does not mean the job has ended, so the wait goes on until forming() is empty.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Model::itemsFile(t)); }, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->forming().isEmpty(); }, 10000));
  m->reload();
  EXPECT_TRUE(m->forming().isEmpty()) << "a job starts at once, or not at all";
  EXPECT_EQ(tool->calls().size(), 1);
  EXPECT_EQ(stored().value(0).title, "Кошторис");
}

// ---- Task generation ----

TEST_F(ItemJobs, PlanLinksTasksAndAddsNewOnesUpToTheLimit) {
  problems();
  // The plan numbers formed tasks only. The stored positions are 0, 2 and 4, but the tool sees t0,
  // t1 and t2 as 0, 1 and 2; `loose` is not formed and `point` is no task, so neither gets a
  // number.
  MeetItem t0 = task("Закупити ноутбуки");
  t0.hubRow = 7;
  // A closed task is still shown to the tool and still holds a number, but it does not use up room
  // for new ones.
  MeetItem t1 = task("Закрита");
  t1.status = "done";
  MeetItem t2 = task("Оплатити рахунки");
  t2.problem = "Брак техніки";
  t2.also = QStringList{"Затримки оплат"};
  MeetItem loose(QStringLiteral("task"), false, "Несформована", "");
  MeetItem point(QStringLiteral("important"), true, "Важливе", "");
  items({t0, loose, t1, point, t2});

  // Links: task 0 to problem 1 is applied, task 7 and problem 5 are out of range, and one link
  // names no task. New tasks: [2,0] makes problem 2 the main one and puts problem 0 in `also`. An
  // empty `problems` list wins over `problem`, so "Доручення" has no problem. The entry without a
  // title is dropped before the limit is counted.
  answer(R"({"links":[{"task":0,"problem":1},{"task":7,"problem":0},{"task":2,"problem":1},)"
         R"({"task":1,"problem":5},{"problem":0}],)"
         R"("new":[{"problems":[2,0],"title":"Утримати людей","who":" Олена\t","due":"01.05.2025"},)"
         R"({"problem":1,"title":"Графік оплат"},{"problems":[],"problem":1,"title":"Доручення"},)"
         R"({"title":""},{"problems":[9],"title":"Зайва"}]})");
  test::waitDone(generateTasks(*m, t));

  const QList<MeetItem> got = stored();
  // Five items from before plus three new ones; the old ones keep their places and the new ones
  // are added at the end.
  ASSERT_EQ(got.size(), 8);
  EXPECT_EQ(got[0].problem, "Затримки оплат");
  EXPECT_EQ(got[2], t1);
  EXPECT_EQ(got[4], t2);  // already solved it
  // Two open tasks: room for three of the four usable new ones.
  EXPECT_EQ(got[5].title, "Утримати людей");
  EXPECT_EQ(got[5].problem, "Плинність кадрів");
  EXPECT_EQ(got[5].also, QStringList{"Брак техніки"});
  EXPECT_EQ(got[5].who, "Олена");
  EXPECT_EQ(got[5].due, "01.05.2025");
  EXPECT_EQ(got[5].source, "auto");
  EXPECT_TRUE(got[5].formed);
  // A planned task comes from no moment of the recording, so it has no time.
  EXPECT_FALSE(got[5].t);
  EXPECT_EQ(got[6].title, "Графік оплат");
  EXPECT_EQ(got[6].problem, "Затримки оплат");
  EXPECT_FALSE(got[6].also);
  EXPECT_EQ(got[7].title, "Доручення");
  EXPECT_FALSE(got[7].problem);
  EXPECT_EQ(lastTitle(), "Задачі згенеровано");
  EXPECT_EQ(lastBody(), "Нових: 3");

  // In the remote workspace both applied links go to the hub's echo.
  ASSERT_EQ(echoed.size(), 2);
  EXPECT_EQ(echoed[0].first, t0);
  EXPECT_EQ(echoed[0].second.problem, "Затримки оплат");

  // The input is compared as one piece to pin the numbering too, since the links in a reply mean
  // nothing without it.
  const QString input = QString::fromUtf8(tool->calls().value(0).stdinData);
  EXPECT_TRUE(
      input.contains(".\n\nПроблеми:\n[0] Брак техніки\n[1] Затримки оплат\n[2] Плинність кадрів\n\nНаявні "
                     "задачі:\n[0] Закупити ноутбуки. Закупити ноутбуки докладно\n[1] Закрита. Закрита "
                     "докладно\n[2] Оплатити рахунки. Оплатити рахунки докладно\n\nПовний текст проблем:\n"))
      << input.toStdString();
  // The limit is stated to the tool as well as applied to its reply.
  EXPECT_TRUE(tool->calls().value(0).argv.value(1).contains("суворо не більше 5. Обʼєднуй"));
}

TEST_F(ItemJobs, PlanRepliesOfEveryShape) {
  struct Case {
    const char* name;
    // Room for new tasks is 5 minus this number and never below zero: 4 leaves 1, while 5 and 6
    // leave 0.
    int open;  // open tasks before the run
    QJsonObject step;
    QString title, body;
    int added;
  };
  QJsonObject failing = StandIn::step("", 1);
  failing.insert("stderr", "зламано\n");
  const QString three = R"({"new":[{"title":"А"},{"title":"Б"},{"title":"В"}]})";
  // Two results without a new task read differently. Titled tasks that found no room give "Нових:
  // 0", while a plan with nothing usable says that no tasks were found. A reply that is not an
  // object is a failure, not an empty plan.
  const QList<Case> cases{
      {"four open leave room for one", 4, StandIn::step(three), "Задачі згенеровано", "Нових: 1", 1},
      {"five open leave none", 5, StandIn::step(three), "Задачі згенеровано", "Нових: 0", 0},
      {"more than the limit counts as none", 6, StandIn::step(three), "Задачі згенеровано", "Нових: 0", 0},
      {"an empty object", 0, StandIn::step("{}"), "Задачі згенеровано", "На цій зустрічі задач не знайдено",
       0},
      {"only untitled tasks", 0, StandIn::step(R"({"new":[{"detail":"без назви"}]})"), "Задачі згенеровано",
       "На цій зустрічі задач не знайдено", 0},
      {"a list is not a plan", 0, StandIn::step(R"([{"title":"А"}])"), "Не вдалося згенерувати задачі",
       "Nork AI не повернув список", 0},
      {"the tool fails", 0, failing, "Не вдалося згенерувати задачі", "зламано", 0},
  };
  problems();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<MeetItem> before;
    for (int i = 0; i < c.open; ++i) before << task("Відкрита " + QString::number(i));
    // Closed by its `done` flag, where the test above closes one by its status. It must not count
    // as open, or the first case would have no room left.
    MeetItem closed = task("Закрита");
    closed.done = true;
    before << closed;
    items(before);
    tool->setSteps({c.step});
    test::waitDone(generateTasks(*m, t));
    const QList<MeetItem> got = stored();
    ASSERT_EQ(got.size(), before.size() + c.added);
    // Whatever the reply, the items from before stay as they were and in the same order.
    EXPECT_EQ(got.mid(0, before.size()), before);
    EXPECT_EQ(lastTitle(), c.title);
    EXPECT_EQ(lastBody(), c.body);
    EXPECT_TRUE(m->forming().isEmpty());
  }
}

TEST_F(ItemJobs, LinksAreNotEchoedOutsideTheRemoteWorkspace) {
  // Builds the model again under another workspace. The item below has a hub row and its link is
  // applied, so the workspace alone decides that nothing is echoed.
  start(QStringLiteral("stev"));
  problems();
  MeetItem linked = task("Закупити ноутбуки");
  linked.hubRow = 7;
  items({linked});
  answer(R"({"links":[{"task":0,"problem":0}]})");
  test::waitDone(generateTasks(*m, t));
  EXPECT_EQ(stored().value(0).problem, "Брак техніки");
  EXPECT_TRUE(echoed.isEmpty());
}

// The steps are served in order: the first run writes the problems file, and the second plans from
// it, so its problem 0 is "Брак техніки".
TEST_F(ItemJobs, WithoutProblemsTheDescriptionIsWrittenFirst) {
  tool->setSteps(
      {StandIn::step(QString::fromUtf8(kProblems)), StandIn::step(R"({"new":[{"problem":0,"title":"А"}]})")});
  tool->clearCalls();
  test::waitDone(generateTasks(*m, t));
  ASSERT_EQ(tool->calls().size(), 2);
  EXPECT_EQ(test::bytesOf(descFile(t, Kind::Problems)), kProblems);
  EXPECT_EQ(stored().value(0).problem, "Брак техніки");

  // A description that cannot be made ends the job without its own notice.
  const QString other = put(globals().folder + "/2025-03-08 10-00 — Порожня.txt", "  \n");
  // The first half has already posted notices, so the count is compared rather than an empty list.
  const int posted = int(notes.posted.size());
  test::waitDone(generateTasks(*m, other));
  EXPECT_EQ(notes.posted.size(), posted);
  // The job stops before it stores anything, so not even an empty items file appears.
  EXPECT_FALSE(QFile::exists(Model::itemsFile(other)));
  EXPECT_TRUE(m->forming().isEmpty());
}

// ---- Forming one item ----

TEST_F(ItemJobs, FormingKeysAndWhatIsNeverStarted) {
  // Without an item to re-form, a comment of only blanks gives the tool nothing to work from, so
  // no key is taken and no run starts.
  form(*m, t, "task", std::nullopt, " \n\t \n");
  EXPECT_TRUE(m->formingItems().isEmpty());
  EXPECT_TRUE(tool->calls().isEmpty());

  answer(R"({"title":"Кошторис"})", true);
  const MeetItem old = task("Стара");
  items({old});
  // Each key allows one run at a time, and every second call here repeats the key before it and is
  // ignored. The key is the meeting for a plain new item, the problem's title for a task made for
  // a problem, and the item's id for a re-forming. So six calls give three keys and three runs.
  form(*m, t, "task", std::nullopt, "кошторис");
  form(*m, t, "task", std::nullopt, "ще раз");
  form(*m, t, "task", std::nullopt, "для проблеми", "manual", QString("Брак техніки"));
  form(*m, t, "task", std::nullopt, "і ще", "manual", QString("Брак техніки"));
  // An empty comment is fine here, because the existing item itself is the input.
  form(*m, t, "task", old, "");
  form(*m, t, "task", old, "знову");
  EXPECT_EQ(m->formingItems(), TextSet({t, "Брак техніки", old.id}));
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->formingItems().isEmpty(); }, 30000));
  EXPECT_EQ(tool->calls().size(), 3);
  // A formed item is its own sign of success; only failures are announced.
  EXPECT_TRUE(notes.posted.isEmpty());
}

TEST_F(ItemJobs, FormReplyShapes) {
  struct Case {
    const char* name;
    QString kind, reply;
    // A row sets either all three or none, so once `title` is known to be set the other two may be
    // read as well.
    std::optional<QString> title, who, due;  // none: nothing written
  };
  // The first reply is wrapped in a code fence and still read. Only a task has its person trimmed
  // and its due checked; a question keeps both as written. The title keeps its leading blank in
  // either case.
  const QList<Case> cases{
      {"a task's who is trimmed and its due read", "task",
       R"(```json {"title":" Кошторис","who":" Петро\t","due":"15.04.2025"} ```)", " Кошторис", "Петро",
       "15.04.2025"},
      {"an unreadable due of a task is dropped", "task", R"({"title":"Кошторис","due":"колись"})", "Кошторис",
       "", ""},
      {"a question keeps who and due", "question", R"({"title":"Бюджет?","who":" Олена ","due":"колись"})",
       "Бюджет?", " Олена ", "колись"},
      {"an empty title", "task", R"({"title":"","detail":"д"})", std::nullopt, std::nullopt, std::nullopt},
      {"no title", "task", R"({"detail":"д"})", std::nullopt, std::nullopt, std::nullopt},
      {"a list", "task", R"([{"title":"А"}])", std::nullopt, std::nullopt, std::nullopt},
      {"a field of the wrong type", "task", R"({"title":"А","who":3})", std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeetItem other = task("Інша");
    items({other});
    // Cleared so that the check for no notice concerns this case only.
    notes.posted.clear();
    answer(c.reply);
    test::waitDone(form(*m, t, c.kind, std::nullopt, "коментар", "chat"));
    const QList<MeetItem> got = stored();
    EXPECT_TRUE(m->formingItems().isEmpty());
    if (!c.title) {
      EXPECT_EQ(got, QList<MeetItem>{other});
      EXPECT_EQ(lastTitle(), "Не вдалося сформувати");
      EXPECT_EQ(lastBody(), "Nork AI не повернув запис");
      continue;
    }
    EXPECT_TRUE(notes.posted.isEmpty());
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], other);
    EXPECT_EQ(got[1].title, *c.title);
    EXPECT_EQ(got[1].who, *c.who);
    EXPECT_EQ(got[1].due, *c.due);
    EXPECT_EQ(got[1].kind, c.kind);
    EXPECT_EQ(got[1].source, "chat");
    EXPECT_TRUE(got[1].formed);
    // An item made from a comment belongs to no moment of the recording.
    EXPECT_FALSE(got[1].t);
  }

  // Without the tool the runner's text is the notice.
  ASSERT_TRUE(QFile::remove(globals().claude));
  notes.posted.clear();
  test::waitDone(form(*m, t, "task", std::nullopt, "коментар"));
  EXPECT_EQ(lastTitle(), "Не вдалося сформувати");
  // The text must differ from the one for an unusable reply, because here the tool never ran.
  EXPECT_NE(lastBody(), "Nork AI не повернув запис");
  EXPECT_FALSE(lastBody().isEmpty());
}

// The items store reads at most 4 MiB: a 5 MB field from the tool is cut
// before it is stored, so the meeting's items stay readable, and the cut is
// logged.
TEST_F(ItemJobs, HugeFieldsFromTheToolAreCutSoTheItemsStayReadable) {
  // The capture is created before the job, so the lines about the cuts are caught.
  const test::LogCapture log("nork.ai");
  // The letter takes two bytes in UTF-8, so 2,500,000 of them make 5,000,000 bytes, more than the
  // store's limit in a single field.
  const QString huge(2'500'000, QChar(u'ї'));  // 5 MB as UTF-8
  const QJsonObject reply{{"title", huge}, {"detail", huge}, {"who", huge}, {"due", huge}};
  answer(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
  // A question, because a task would drop a due that is not a date and leave only three fields to
  // cut.
  test::waitDone(form(*m, t, "question", std::nullopt, "коментар", "chat"));

  const QList<MeetItem> got = stored();
  ASSERT_EQ(got.size(), 1);
  // The ellipsis counts towards the cap: the text keeps one code unit less than the cap, then the
  // sign is added.
  EXPECT_EQ(got[0].title, huge.left(aiCap::title - 1) + "…");
  EXPECT_EQ(got[0].detail, huge.left(aiCap::detail - 1) + "…");
  EXPECT_EQ(got[0].who, huge.left(aiCap::who - 1) + "…");
  EXPECT_EQ(got[0].due, huge.left(aiCap::due - 1) + "…");
  // All four fields together stay below 16,384 bytes, so a meeting can hold many such items before
  // it nears the limit.
  EXPECT_LT(QFileInfo(itemsFile(t)).size(), 16 << 10);
  EXPECT_EQ(log.linesWith("cut to").size(), 4) << log.lines().join('\n').toStdString();
}

TEST(AiCuts, AnAiTextIsCutWithAnEllipsisNeverInsideACharacter) {
  const QString thumb = QString::fromUtf8("👍");  // two code units
  const struct {
    QString text;
    int most;
    QString cut;
  } cases[] = {
      {"коротко", 7, "коротко"},
      {"задовго", 5, "задо…"},
      {"аб" + thumb + "в", 4, "аб…"},
      {"а" + thumb + "бв", 4, "а" + thumb + "…"},
  };
  // Lengths are in UTF-16 code units and include the ellipsis. "коротко" has exactly 7 and stays
  // whole. In the third row a limit of 4 leaves 3 units for text, which would split the emoji, so
  // it is left out and the result is one unit shorter than allowed. In the fourth the emoji ends
  // at unit 3 and fits.
  for (const auto& c : cases) EXPECT_EQ(cutAiText(c.text, c.most, "test"), c.cut) << c.text.toStdString();
  // The list is held to 2 entries of at most 3 units each: "один" is cut, "два" just fits and
  // "три" is dropped.
  EXPECT_EQ(cutAiTexts({"один", "два", "три"}, 2, 3, "test"), QStringList({"од…", "два"}));
}

TEST_F(ItemJobs, ReformingKeepsTheItemsStateAndLinks) {
  MeetItem old(QStringLiteral("task"), true, "Стара", "було", "Петро", "01.05.2025", "mark");
  old.t = 125;
  old.status = "progress";
  old.hubRow = 9;
  old.comments = QStringList{"к"};
  old.problem = "Брак техніки";
  old.also = QStringList{"Затримки оплат"};
  items({task("Перша"), old});
  // The reply has no person and its due cannot be read as a date. Neither may wipe what the item
  // had, so Петро and 01.05.2025 stay.
  answer(R"({"title":"Нова","detail":"стало","due":"не знаю"})");
  test::waitDone(form(*m, t, "task", old, ""));

  const QList<MeetItem> got = stored();
  ASSERT_EQ(got.size(), 2);
  // Comparing with a full copy of the old item proves that the id, time, status, hub row, comments
  // and problem links all survive.
  MeetItem want = old;
  want.title = "Нова";
  want.detail = "стало";
  EXPECT_EQ(got[1], want);

  // The tool sees the old item in full, with its person, due and time, and the comment's heading
  // stays even when the comment is empty.
  const QString input = QString::fromUtf8(tool->calls().value(0).stdinData);
  EXPECT_TRUE(
      input.contains("\n\nЧинний запис: Стара. було Хто: Петро. Термін: 01.05.2025. Тайм-код: 2:05.\n\n"
                     "Коментар людини:\n\n\nСтенограма:\n"))
      << input.toStdString();
  EXPECT_TRUE(
      tool->calls().value(0).argv.value(1).contains("» на основі стенограми, чинного запису і коментаря"));
}

// ---- Edits made while the tool runs ----

TEST_F(ItemJobs, EditsMadeWhileTheToolRunsSurvive) {
  marks();
  problems();
  MeetItem first = task("Перша");
  items({first});
  // Holds the reply, starts the job and waits until the tool has really been called, so the job
  // has already read its input when the edit is made. Then it opens the gate and waits for both
  // sets to empty. A failed ASSERT in here leaves only this lambda; the test itself goes on.
  const auto whileRunning = [&](auto job, const std::function<void()>& edit, const QString& reply) {
    answer(reply, true);
    job();
    ASSERT_TRUE(tool->waitForCalls(1, 30000));
    edit();
    tool->openGate("answer");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m->forming().isEmpty() && m->formingItems().isEmpty(); }, 30000));
  };

  // Marks: an item typed meanwhile stays before the mark items.
  const MeetItem typed = task("Набрана під час запису");
  whileRunning([&] { formFromMarks(*m, t); },
               [&] {
                 items({first, typed});
               },
               R"([{"mark":3,"formed":true,"title":"Кошторис"}])");
  QList<MeetItem> got = stored();
  // Two typed items and one for each of the four marks. Only mark 3 was answered, so the formed
  // one is last.
  ASSERT_EQ(got.size(), 6);
  EXPECT_EQ(got[0], first);
  EXPECT_EQ(got[1], typed);
  EXPECT_EQ(got[5].title, "Кошторис");

  // Plan: a title changed and an item removed meanwhile; the link lands on the
  // changed item and the removed one stays removed.
  whileRunning([&] { generateTasks(*m, t); },
               [&] {
                 QList<MeetItem> now = stored();
                 now[0].title = "Перша, виправлена";
                 // Removes `typed`, which the tool had been shown as task 1. The reply links tasks
                 // 0 and 1, so the second link points at an item that no longer exists.
                 now.removeAt(1);
                 items(now);
               },
               R"({"links":[{"task":0,"problem":0},{"task":1,"problem":0}],"new":[{"title":"Нова"}]})");
  got = stored();
  EXPECT_EQ(got[0].title, "Перша, виправлена");
  EXPECT_EQ(got[0].problem, "Брак техніки");
  EXPECT_FALSE(std::any_of(got.begin(), got.end(), [&](const MeetItem& i) { return i.id == typed.id; }));
  EXPECT_EQ(got.last().title, "Нова");
  // Counted here because the next run takes one item away, adds one, and brings the first back: -1
  // + 1 + 1 leaves one more than this.
  const qsizetype afterPlan = got.size();

  // Forming: a re-formed item deleted meanwhile comes back with its id; an
  // item added meanwhile stays.
  const MeetItem gone = got[0];
  const MeetItem added = task("Додана");
  whileRunning([&] { form(*m, t, "task", gone, "уточни"); },
               [&] {
                 QList<MeetItem> now = stored();
                 now.removeAt(0);
                 now << added;
                 items(now);
               },
               R"({"title":"Перша, сформована"})");
  got = stored();
  ASSERT_EQ(got.size(), afterPlan + 1);
  // The returning item goes to the end, after the one added meanwhile, and not back to its old
  // place.
  EXPECT_EQ(got[got.size() - 2], added);
  EXPECT_EQ(got.last().id, gone.id);
  EXPECT_EQ(got.last().title, "Перша, сформована");

  // A task for the problem that appears meanwhile makes a second one needless.
  MeetItem solver = task("Вирішує");
  solver.problem = "Плинність кадрів";
  // Declared outside the edit so that the list saved during the run can be compared with the final
  // one.
  QList<MeetItem> withSolver;
  whileRunning(
      [&] { form(*m, t, "task", std::nullopt, "зроби задачу", "manual", QString("Плинність кадрів")); },
      [&] {
        withSolver = stored() << solver;
        items(withSolver);
      },
      R"({"title":"Друга для тієї ж"})");
  // The reply was good but is dropped whole: the job looks at the stored items again before adding
  // a task for this problem.
  EXPECT_EQ(stored(), withSolver);
}

}  // namespace
}  // namespace nork
