#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMainWindow>
#include <QTest>

#include "ai/descriptions.h"
#include "ai/notify.h"
#include "ai/sections_job.h"
#include "app/app.h"
#include "bounded_wait.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "file_fixture.h"
#include "hotkeys/fixed_hotkeys.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "library/sections.h"
#include "library/titles.h"
#include "model/model.h"
#include "model/model_ai.h"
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

// The times fit kSectionMarks: its second section starts at 600 s, which is the line at 00:10:00.
const QByteArray kText = "[00:00:05] Говоримо про бюджет.\n[00:10:00] Далі про людей.\n";
const QByteArray kSectionMarks =
    R"([{"id":"S1","kind":"section","t":0,"text":"Вступ"},{"id":"S2","kind":"section","t":600}])";
// Starts with the two line breaks that join it to a section list. The long description's input
// takes it as it is; the other two cut the breaks with mid(2) and add their own.
const QString kAttachHead =
    "\n\nПід час наради додано (секунда запису → файл; скріншоти й відео показують, що було на екрані):\n";

// Members are destroyed in reverse order after TearDown(): the notifier, the model, the tool and
// last the temporary home, so the files outlive what works on them.
class AiJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Goes first because the next line reads globals(): the tool is installed at the path named
    // there.
    home.installGlobals();
    tool = std::make_unique<StandIn>(StandIn::install(globals().claude, {StandIn::step("# Опис\n")}));
    m = std::make_unique<Model>();
    setNotifier(&notes);
  }
  // `notes` is a member and dies after this call, so the pointer to it is withdrawn while it still
  // lives.
  void TearDown() override { setNotifier(nullptr); }

  QString meeting(const QString& stem, const QByteArray& text = kText) {
    return put(globals().folder + "/" + stem + ".txt", text);
  }
  // Waits for the job's end. True means the description was written, false that the job failed or
  // was refused because its key was busy.
  bool run(const QString& t, Kind kind) { return test::waitDone(describe(*m, t, kind)); }
  void sections(const QString& t) { test::waitDone(makeSections(*m, t)); }
  static void age(const QString& path, int secondsAgo) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
  }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
  PostedNotifications notes;
};

// Compares the whole prompt and the whole input as exact texts, so a changed heading, line break
// or order in the material shows up here.
TEST_F(AiJobs, EachDescriptionSendsItsOwnPromptAndMaterial) {
  const QString t = meeting("2025-03-07 10-00 — Бюджет");
  put(globals().marksDir + "/2025-03-07 10-00 — Бюджет.json", kSectionMarks);
  put(globals().attachDir + "/2025-03-07 10-00 — Бюджет/index.json",
      R"([{"id":"a","name":"екран.png","at":3725},{"id":"b","name":"перший.png","at":59.9},)"
      R"({"id":"c","name":"без часу.pdf"},{"id":"d","name":"другий.png","at":59.9}])");
  // The expected inputs below are built from this list; were it empty, they would no longer prove
  // that the sections are sent.
  const QString list = sectionList(sectionsOf(t));
  ASSERT_FALSE(list.isEmpty());
  // The files are ordered by time, not as in the index: 3725 s comes last, as 1:02:05. 59.9 s is
  // cut to 0:59, not rounded to 1:00; the two files of that time keep their index order, and the
  // one without a time is left out.
  const QString block = kAttachHead + "[0:59] перший.png\n[0:59] другий.png\n[1:02:05] екран.png";
  const QString text = QString::fromUtf8(kText);

  struct Case {
    Kind kind;
    QString prompt;
    QString input;
  };
  // With sections, the long description gets an extra sentence in its prompt that asks for topics
  // by section. The other two keep their plain prompt and differ in the heading of the list, which
  // speaks of the person's notes.
  const QList<Case> cases{
      {Kind::Long,
       Kind(Kind::Long).prompt() + " Нарада ділилась на розділи, межі поставила людина. Теми подавай по "
                                   "розділах: для кожного розділу "
                                   "заголовок ## з номером, назвою і часом розділу, під ним пункти; далі "
                                   "спільні «Рішення», «Доручення», "
                                   "«Відкриті питання».",
       "Розділи наради:\n" + list + block + "\n\n" + text},
      {Kind::Short, Kind(Kind::Short).prompt(),
       "Розділи наради з нотатками людини:\n" + list + "\n\n" + block.mid(2) + "\n\n" + text},
      {Kind::Problems, Kind(Kind::Problems).prompt(),
       "Розділи наради з нотатками людини:\n" + list + "\n\n" + block.mid(2) + "\n\n" + text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.id().toStdString());
    // Forgets the calls of the previous kind, so the count below is this kind's own.
    tool->clearCalls();
    const int tick = m->tick();
    ASSERT_TRUE(run(t, c.kind));
    const auto calls = tool->calls();
    ASSERT_EQ(calls.size(), 1);
    // The instructions travel as a program argument, the meeting's material through standard
    // input.
    EXPECT_EQ(calls[0].argv.value(1), c.prompt);
    EXPECT_EQ(QString::fromUtf8(calls[0].stdinData), c.input);
    EXPECT_EQ(test::bytesOf(globals().folder + "/2025-03-07 10-00 — Бюджет · " + c.kind.id() + ".md"),
              QByteArray("# Опис\n"));
    // A written description raises the tick by exactly one; the failure test below expects it to
    // stand still.
    EXPECT_EQ(m->tick(), tick + 1);
    ASSERT_FALSE(notes.posted.isEmpty());
    EXPECT_EQ(notes.posted.last().title, "Готово: " + c.kind.id());
    EXPECT_EQ(notes.posted.last().body, "2025-03-07 10-00 — Бюджет");
    EXPECT_EQ(notes.posted.last().category, "");
    // The transcript's path goes along under "txt", the same entry the last test hands back when
    // it answers a notification.
    EXPECT_EQ(notes.posted.last().userInfo, QVariantMap({{"txt", t}}));
  }

  // Without sections or timed attachments only the transcript goes, after the
  // shaped one and the person's clarifications when they exist.
  const QString plain = meeting("2025-03-08 10-00 — Проста", "сирий текст");
  put(globals().folder + "/2025-03-08 10-00 — Проста · оформлено.md", "[00:01] Спікер 1: оформлений");
  put(globals().contextDir + "/2025-03-08 10-00 — Проста.txt", "Петро — це Пилип.");
  tool->clearCalls();
  ASSERT_TRUE(run(plain, Kind::Long));
  // The shaped text takes the place of the raw one, which appears nowhere in the input, and the
  // clarifications follow under their own heading.
  EXPECT_EQ(QString::fromUtf8(tool->calls().value(0).stdinData),
            "[00:01] Спікер 1: оформлений\n\nУточнення людини до цієї зустрічі, вони мають пріоритет:\n"
            "Петро — це Пилип.");
}

// Nine starts fall on three different keys, so three jobs may run. The gate holds the replies
// back, which keeps the keys busy while the repeated starts arrive.
TEST_F(AiJobs, OneJobPerMeetingAndKindHowEverOftenItIsStarted) {
  tool->setSteps({StandIn::gated("answer", StandIn::step("опис"))});
  const QString a = meeting("2025-03-07 10-00 — А");
  const QString b = meeting("2025-03-07 11-00 — Б");
  for (int i = 0; i < 3; ++i) {
    generate(*m, a, Kind::Short);
    generate(*m, a, Kind::Long);
    generate(*m, b, Kind::Short);
  }
  EXPECT_EQ(m->busy(), TextSet({key(a, Kind::Short), key(a, Kind::Long), key(b, Kind::Short)}));
  // A start on a busy key ends at once with false; if it waited for the running job, it would hang
  // here, since the gate is still closed.
  EXPECT_FALSE(test::waitDone(describe(*m, a, Kind::Short)));
  // The gate opens only after three calls have come in, which proves that the jobs run side by
  // side and do not queue behind one another.
  ASSERT_TRUE(tool->waitForCalls(3, 30000));
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->busy().isEmpty(); }, 60000));
  EXPECT_EQ(tool->calls().size(), 3);
  // No job failed; if one did, say which and why.
  for (auto it = m->errors().cbegin(); it != m->errors().cend(); ++it)
    ADD_FAILURE() << it.key().toStdString() << ": " << it.value().toStdString();

  // Once done, the same job can run again.
  tool->setSteps({StandIn::step("новий")});
  EXPECT_TRUE(run(a, Kind::Short));
  // The calls were not cleared in between: three from before and this one.
  EXPECT_EQ(tool->calls().size(), 4);
  EXPECT_EQ(test::bytesOf(descFile(a, Kind::Short)), QByteArray("новий"));
}

// The busy key goes only once the reply is in its file. A run started the
// moment the key goes (a second press, the next periodic pass) then always
// writes after the first one, and the newer reply stays.
TEST_F(AiJobs, TheBusyKeyStaysUntilTheReplyIsWrittenSoANewerReplyWins) {
  const QString t = meeting("2025-03-07 10-00 — Бюджет, друга спроба");
  const QString file = descFile(t, Kind::Short);
  const QString k = key(t, Kind::Short);
  tool->setSteps({StandIn::step("старий опис"), StandIn::step("новий опис")});

  QList<std::optional<QByteArray>> whenFreed;  // the file each time the key went
  bool wasBusy = false;
  bool restarted = false;
  // Watches the busy set from inside the model's signal, the earliest moment at which anyone could
  // start the job again, and reads the file right there.
  const auto connection = QObject::connect(m.get(), &Model::changed, [&](ModelField field) {
    if (field != ModelField::busy) return;
    const bool busy = m->busy().contains(k);
    // Other busy changes are announced here too; only the step from busy to not busy for this key
    // counts.
    const bool freed = wasBusy && !busy;
    wasBusy = busy;  // before the start below changes it again
    if (!freed) return;
    whenFreed << test::bytesOf(file);
    if (!restarted) {
      // Set before the start, so that the second job's end does not start a third and so on
      // without end.
      restarted = true;
      generate(*m, t, Kind::Short);
    }
  });
  EXPECT_TRUE(run(t, Kind::Short));
  // run() waited for the first job only; the second, started from within the signal, may still be
  // under way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return whenFreed.size() == 2; }, 60000));
  // The lambda refers to local variables of this test, while the model lives on in the fixture
  // after they are gone.
  QObject::disconnect(connection);

  // If the key went before the write, the first entry would hold no file, and the second would
  // hold the older reply.
  EXPECT_EQ(whenFreed,
            (QList<std::optional<QByteArray>>{QByteArray("старий опис"), QByteArray("новий опис")}));
  EXPECT_EQ(tool->calls().size(), 2);
  EXPECT_EQ(test::bytesOf(file), QByteArray("новий опис"));
  EXPECT_TRUE(m->errors().isEmpty());
}

// Goes through a failing tool, a failing write and blank texts in one model, so the errors of
// different keys stand side by side.
TEST_F(AiJobs, FailuresShowUnderTheMeetingAndKeepTheEarlierFile) {
  const QString t = meeting("2025-03-07 10-00 — Нарада");
  const QString file = put(descFile(t, Kind::Problems), "попередні проблеми");
  const int tick = m->tick();

  // The tool fails.
  QJsonObject failing = StandIn::step("", 1);
  // The message shown is this text with the tool's name replaced by Nork AI and the line break
  // trimmed.
  failing.insert("stderr", "Claude Code: немає доступу\n");
  tool->setSteps({failing});
  EXPECT_FALSE(run(t, Kind::Problems));
  EXPECT_EQ(m->errors().value(key(t, Kind::Problems)), "Nork AI: немає доступу");
  ASSERT_EQ(notes.posted.size(), 1);
  EXPECT_EQ(notes.posted[0].title, "Не вдалося зробити опис");
  EXPECT_EQ(notes.posted[0].body, "Nork AI: немає доступу");
  EXPECT_EQ(test::bytesOf(file), QByteArray("попередні проблеми"));
  // No file changed, so the tick stays and nothing is told to read the descriptions anew.
  EXPECT_EQ(m->tick(), tick);

  // The reply cannot be written: the failure says so instead of a blank.
  tool->setSteps({StandIn::step("нові проблеми")});
  // A folder at the description's own path makes the write fail after the tool has answered well.
  const QString blocked = descFile(t, Kind::Long);
  ASSERT_TRUE(QDir().mkpath(blocked));
  EXPECT_FALSE(run(t, Kind::Long));
  const QString why = m->errors().value(key(t, Kind::Long));
  // The wording of the reason depends on the system, so only the file's name in it is checked.
  EXPECT_TRUE(why.contains("довгий опис.md")) << why.toStdString();
  EXPECT_EQ(notes.posted.last().title, "Не вдалося зробити опис");
  EXPECT_EQ(notes.posted.last().body, why);
  EXPECT_EQ(m->tick(), tick);

  // A new run clears the earlier failure of the same key.
  EXPECT_TRUE(run(t, Kind::Problems));
  EXPECT_FALSE(m->errors().contains(key(t, Kind::Problems)));

  // A blank transcript never reaches the tool and posts nothing.
  const int posted = int(notes.posted.size());
  tool->clearCalls();
  const QString blank = meeting("2025-03-07 12-00 — Порожня", "  \n\n");
  EXPECT_FALSE(run(blank, Kind::Short));
  put(globals().folder + "/2025-03-07 12-00 — Порожня · оформлено.md", " \n");
  // The transcript has text now, but the shaped file is blank. The shaped one is preferred even
  // then, with no fall back to the raw text.
  EXPECT_FALSE(run(meeting("2025-03-07 12-00 — Порожня", "текст є, але оформлений порожній"), Kind::Short));
  // Nothing is posted, yet the reason stands under the meeting's key.
  EXPECT_EQ(m->errors().value(key(blank, Kind::Short)), "Текст транскрибації порожній");
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_EQ(notes.posted.size(), posted);
  EXPECT_TRUE(m->busy().isEmpty());
}

// A meeting with two sections, three problems and three items, one of them unformed. The tool
// answers with positions in these lists, so the order given here decides what the numbers in the
// replies mean.
class AiSections : public AiJobs {
 protected:
  void SetUp() override {
    // The base goes first: meeting() and the file paths need the globals it installs.
    AiJobs::SetUp();
    t = meeting("2025-03-07 10-00 — Розділи");
    put(marksFile(t), kSectionMarks);
    // The titles are the bold starts of the top bullets, without a closing colon or dot: Бюджет,
    // Люди, Офіс. The indented bold line belongs to its bullet and is no problem of its own.
    put(descFile(t, Kind::Problems),
        "- **Бюджет**: мало\n- **Люди.** хто\n  **Чому:** так\n- **Офіс** далеко\n");
    MeetItem task("task", true, "Зробити звіт", "");
    task.id = "id1";
    // Not formed, so it is not sent and takes no number: the question after it becomes item 1, not
    // 2.
    MeetItem loose("task", false, "Не сформована", "");
    loose.id = "id2";
    MeetItem question("question", true, "Хто платить", "");
    question.id = "id3";
    question.t = 75;
    ASSERT_OK(saveItems(t, {task, loose, question}));
  }
  QString t;
};

// Follows one reply from the tool to the disk: the numbers in it are turned into problem titles
// and item ids, and what points outside the lists is dropped.
TEST_F(AiSections, SendsSectionsProblemsFormedItemsAndTheTranscript) {
  const QString longName = "Дуже довга назва розділу, яку інструмент повернув попри всі прохання";
  // Two sections exist, so the entries numbered 2 and -1 and the one without a number are dropped.
  // Entry 1 comes last and is still taken.
  const QJsonArray reply{
      QJsonObject{{"i", 0},
                  {"name", longName},
                  {"short", QJsonArray{"коротко"}},
                  {"problems", QJsonArray{0, 5, 2, -1}},
                  {"tasks", QJsonArray{1, 0, 7, 1}}},
      QJsonObject{{"i", 2}, {"name", "поза межами"}},
      QJsonObject{{"i", -1}},
      QJsonObject{{"long", QJsonArray{"без номера"}}},
      QJsonObject{{"i", 1}, {"long", QJsonArray{"довго"}}},
  };
  // The array is found although words and a code fence surround it.
  tool->setSteps({StandIn::step("Ось:\n```json\n" + QJsonDocument(reply).toJson() + "```\n")});
  EXPECT_TRUE(needsSections(t));
  const int tick = m->tick();
  sections(t);

  const auto calls = tool->calls();
  ASSERT_EQ(calls.size(), 1);
  const QString prompt = calls[0].argv.value(1);
  EXPECT_TRUE(prompt.startsWith(globals().rules + " Людина під час наради ділила її на розділи кнопкою"));
  EXPECT_TRUE(prompt.endsWith(
      R"(Поверни лише JSON-масив без пояснень: [{"i": номер розділу, "name": "назва", "short": ["..."], )"
      R"("long": ["..."], "problems": [0], "tasks": [0]}].)"));
  // Problems and items are numbered from 0, as the reply refers to them. The question was pressed
  // at 75 s, shown as 1:15; the task has no time, so none is given.
  EXPECT_EQ(QString::fromUtf8(calls[0].stdinData),
            "Розділи:\n" + sectionList(sectionsOf(t)) +
                "\n\nПроблеми зустрічі:\n0: Бюджет\n1: Люди\n2: Офіс" +
                "\n\nЗадачі:\n0: " + markTitle("task") + ": Зробити звіт\n1: " + markTitle("question") +
                ": Хто платить (натиснуто о 1:15)\n\nСтенограма:\n" + QString::fromUtf8(kText));

  EXPECT_TRUE(m->errors().isEmpty());
  EXPECT_EQ(m->tick(), tick + 1);
  EXPECT_TRUE(m->sectioning().isEmpty());
  const auto stored = decodeSectionInfos(test::bytesOf(sectionsFile(t)).value_or(""));
  ASSERT_TRUE(stored.has_value());
  SectionInfo first;
  first.i = 0;
  first.name = fitTitle(longName);
  first.short_ = QStringList{"коротко"};
  // From 0, 5, 2, -1 the numbers 0 and 2 remain, as there are three problems.
  first.problems = QStringList{"Бюджет", "Офіс"};
  // From 1, 0, 7, 1 only 7 is dropped; the order and the repeated item stay as the tool gave them.
  first.tasks = QStringList{"id3", "id1", "id3"};
  SectionInfo second;
  second.i = 1;
  second.long_ = QStringList{"довго"};
  // The reply named no problems or tasks for this section: they are stored as empty lists, while
  // the missing name and short text stay unset.
  second.problems = QStringList{};
  second.tasks = QStringList{};
  EXPECT_EQ(*stored, (QList<SectionInfo>{first, second}));
  // The expected name came from fitTitle() itself, so its limit is checked apart.
  EXPECT_LE(first.name->size(), 44);
  EXPECT_TRUE(QString::fromUtf8(*test::bytesOf(sectionsFile(t))).contains(R"("problems":[])"));
  EXPECT_FALSE(needsSections(t));
  // Unlike a description, a finished sections job posts no notification.
  EXPECT_TRUE(notes.posted.isEmpty());
}

TEST_F(AiSections, FailuresLandUnderTheSectionKeyAndKeepTheEarlierFile) {
  const QString earlier = R"([{"i":0,"problems":[],"tasks":[]}])";
  struct Case {
    const char* name;
    QJsonObject step;
    bool blockFile;
    QString error;  // empty: the write's own reason
  };
  QJsonObject failing = StandIn::step("", 1);
  failing.insert("stderr", "Claude впав");
  // An empty array is valid JSON but holds no section, so it counts as a wrong reply. In the last
  // case the reply is good and only the write fails.
  const QList<Case> cases{
      {"the tool fails", failing, false, "Nork AI впав"},
      {"no JSON in the reply", StandIn::step("Не можу."), false, "Nork AI повернув не те, спробуйте ще раз"},
      {"an empty array", StandIn::step("[]"), false, "Nork AI повернув не те, спробуйте ще раз"},
      {"the file cannot be written", StandIn::step(R"([{"i":0}])"), true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = sectionsFile(t);
    // The previous case may have left a folder or a file at this path; the two removals cover
    // both.
    QDir(file).removeRecursively();
    QFile::remove(file);
    if (c.blockFile)
      ASSERT_TRUE(QDir().mkpath(file));
    else
      put(file, earlier.toUtf8());
    tool->setSteps({c.step});
    const int tick = m->tick();
    sections(t);
    const QString error = m->errors().value(sectionKey(t));
    if (c.error.isEmpty())
      EXPECT_TRUE(error.contains(".json")) << error.toStdString();
    else
      EXPECT_EQ(error, c.error);
    EXPECT_EQ(m->tick(), tick);
    // In the blocked case a folder stands there and there are no earlier bytes to compare.
    if (!c.blockFile) {
      EXPECT_EQ(test::bytesOf(file), earlier.toUtf8());
    }
    EXPECT_TRUE(m->sectioning().isEmpty());
  }

  // A meeting without section marks: nothing runs, nothing changes.
  tool->clearCalls();
  const QString none = meeting("2025-03-07 11-00 — Без розділів");
  sections(none);
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_FALSE(m->errors().contains(sectionKey(none)));
  EXPECT_FALSE(needsSections(none));
}

// The sections are due when their file is missing or older than the problems description, whose
// titles they refer to. Equal times do not count as older, and without a problems description an
// existing file stays good.
TEST_F(AiSections, NeedsSectionsFollowsTheProblemsDescription) {
  const QString sectionsPath = sectionsFile(t);
  const QString problemsPath = descFile(t, Kind::Problems);
  struct Case {
    const char* name;
    std::optional<int> sectionsAge;  // seconds ago; none: no file
    std::optional<int> problemsAge;
    bool needs;
  };
  const QList<Case> cases{
      {"no sections file", std::nullopt, 100, true},        {"sections newer", 10, 100, false},
      {"problems rewritten later", 100, 10, true},          {"the same time", 50, 50, false},
      {"no problems description", 10, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(sectionsPath);
    QFile::remove(problemsPath);
    // Taken once per case, so that equal ages give exactly equal file times.
    const QDateTime now = QDateTime::currentDateTime();
    const auto at = [&](const QString& path, int ago) {
      put(path, "[]");
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      // Set after the write, which would otherwise leave the current time on the file.
      ASSERT_TRUE(f.setFileTime(now.addSecs(-ago), QFileDevice::FileModificationTime));
    };
    if (c.sectionsAge) at(sectionsPath, *c.sectionsAge);
    if (c.problemsAge) at(problemsPath, *c.problemsAge);
    EXPECT_EQ(needsSections(t), c.needs);
  }
  QFile::remove(marksFile(t));
  QFile::remove(sectionsPath);
  EXPECT_FALSE(needsSections(t));
}

// The second reload comes while the job of the first is running, the third when its file is
// already there; neither may start another.
TEST_F(AiSections, TheReloadStartsTheSectionsJobOnce) {
  tool->setSteps({StandIn::step(R"([{"i":0,"name":"Вступ"}])")});
  m->autoJobs = new ModelAutoJobs(*m);
  m->reload();
  m->reload();
  // The file appears before the job takes its key off, so the wait for the key comes second.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(sectionsFile(t)); }, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->sectioning().isEmpty(); }, 10000));
  m->reload();
  EXPECT_TRUE(m->sectioning().isEmpty()) << "a job starts at once, or not at all";
  EXPECT_EQ(tool->calls().size(), 1);
}

// The buttons of a new-transcript notification write their description.
TEST(AiNotificationButtons, WriteTheirDescriptionOfAListedMeeting) {
  test::TempHome home;
  home.installGlobals();
  StandIn tool = StandIn::install(globals().claude, {StandIn::step("проблеми")});
  const QString t = put(globals().folder + "/2025-03-07 10-00 — Нарада.txt", "текст");
  auto posted = std::make_unique<PostedNotifications>();
  // The app owns the notifier from here on; this pointer is good only while the app lives, hence
  // the inner block.
  PostedNotifications* notes = posted.get();
  {
    App app(std::move(posted));
    // An hour, far longer than the waits below, so that no periodic pass adds calls of its own.
    app.setCheckInterval(3600 * 1000);
    app.launch();

    // Answers without a button first: that opens the meeting and starts no description, as the
    // call count at the end confirms.
    Q_EMIT app.notifications().answered("default", {{"txt", t}});
    Q_EMIT app.notifications().answered("проблеми зустрічі", {{"txt", t}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(descFile(t, Kind::Problems)); }, 60000));
    // The notification may come a little after the file, so it gets a wait of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notes->posted.isEmpty(); }, 10000));
    EXPECT_EQ(notes->posted.last().title, "Готово: проблеми зустрічі");
    EXPECT_EQ(app.model().selected(), t);
    EXPECT_EQ(app.model().tab(), MeetingTab::overview);

    // A meeting no longer listed is opened only.
    const QString gone = globals().folder + "/2025-03-06 10-00 — Зникла.txt";
    Q_EMIT app.notifications().answered("короткий опис", {{"txt", gone}});
    EXPECT_EQ(app.model().selected(), gone);
    EXPECT_TRUE(app.model().busy().isEmpty()) << "a description starts at once, or not at all";
    // Still the single call of the problems button; the meeting that is gone never reached the
    // tool.
    EXPECT_EQ(tool.calls().size(), 1);
  }
  // A global that outlives the app; it is emptied so that nothing kept in it can reach into the
  // destroyed one.
  hotKeyAction = nullptr;
}

}  // namespace
}  // namespace nork
