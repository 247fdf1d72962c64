#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTest>

#include "ai/notify.h"
#include "ai/speaker_shaping.h"
#include "bounded_wait.h"
#include "core/constants.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "file_fixture.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "library/transcript_turns.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "model/model_shaping.h"
#include "platform/notifications.h"
#include "posted_notifications.h"
#include "scripted_dialogs.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::PostedNotifications;
using test::put;
using test::StandIn;

// The limit of 10 counts the breaks between a chunk's lines but not the one that closes it. "aaaa"
// and "bbbbb" make 4 + 1 + 5 = 10 and share a chunk; one more letter makes 11 and starts the next.
TEST(ShapeChunks, NeverSendAnEmptyChunkAndCutLongLinesAtBlanks) {
  struct Case {
    const char* name;
    QStringList lines;
    QStringList chunks;
  };
  // In the line of 19 characters "один два три" would already be 12, so the cut falls at the blank
  // after "два" and that blank is dropped. What remains is exactly 10. With no blank to use, 25
  // letters split into 10, 10 and 5.
  const QList<Case> cases{
      {"nothing", {}, {}},
      {"only blank lines", {"", "  ", "\t"}, {}},
      {"lines that fit share a chunk", {"abc", "def"}, {"abc\ndef\n"}},
      {"exactly the limit still fits", {"aaaa", "bbbbb"}, {"aaaa\nbbbbb\n"}},
      {"one more starts a new chunk", {"aaaa", "bbbbbb"}, {"aaaa\n", "bbbbbb\n"}},
      {"a first line over the limit leaves no empty chunk in front",
       {"один два три чотири"},
       {"один два\n", "три чотири\n"}},
      {"a long line without blanks is cut hard",
       {"abcdefghijklmnopqrstuvwxy"},
       {"abcdefghij\n", "klmnopqrst\n", "uvwxy\n"}},
      {"the rest of a cut line shares the next chunk", {"xxxxxxxxxxxx", "a"}, {"xxxxxxxxxx\n", "xx\na\n"}},
      {"blank lines among text travel with it", {"  ", "abc"}, {"  \nabc\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList chunks = shapeChunks(c.lines, 10);
    EXPECT_EQ(chunks, c.chunks);
    for (const QString& chunk : chunks) {
      // Eleven is the limit of 10 plus the closing line break.
      EXPECT_LE(chunk.size(), 11);
      EXPECT_FALSE(chunk.trimmed().isEmpty());
    }
  }

  // A character outside the basic plane is never cut in two.
  const QString wide = QString(9, 'a') + QString::fromUtf8("😀") + "bc";
  // The emoji takes two UTF-16 units, at positions 9 and 10, so a cut at 10 would leave half a
  // surrogate pair on each side. The cut moves back to 9 instead.
  const QStringList chunks = shapeChunks({wide}, 10);
  ASSERT_EQ(chunks.size(), 2);
  EXPECT_EQ(chunks[0], QString(9, 'a') + "\n");
  EXPECT_EQ(chunks[1], QString::fromUtf8("😀") + "bc\n");
}

// A marker goes together with the blanks before it, and one that stands alone takes its whole line
// along, so no empty line is left behind. Braces around other words, as in "{далі хтось}", count
// as ordinary text and stay.
TEST(ShapeMarkers, LeaveNoTraceInTheText) {
  const QList<QPair<QString, QString>> cases{
      {"[00:57] Олена: так  {далі говорить: Олена}", "[00:57] Олена: так"},
      {"текст {далі загальне обговорення}\nдалі", "текст\nдалі"},
      {"a\n{далі говорить: Петро}\nb", "a\nb"},
      {"{далі хтось} лишається", "{далі хтось} лишається"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(withoutMarkers(in), out) << in.toStdString();
}

// Tests compare this with the sent prompt as a whole, so any rewording of the prompt has to be
// made here too. The closing blank counts: the sentence about known speakers follows it directly.
const QString kPrompt =
    "Це частина стенограми наради, зроблена автоматичним розпізнаванням. Голосів розпізнавання не розрізняє, "
    "тому визнач зміну мовця за змістом. Мовців може бути скільки завгодно, не зводь розмову до двох; відомі "
    "учасники: %1. Коли не певен, що говорить той самий, став нового Спікера N, а не приписуй попередньому. "
    "Об'єднай рядки в репліки. Формат кожної репліки один рядок: [мм:сс] Спікер N: текст. Якщо ім'я мовця "
    "ясно з розмови, пиши ім'я замість Спікер N. Перед зміною теми додай рядок: ## коротка тема. Не скорочуй "
    "і не переказуй, збережи всі слова, виправ лише очевидні помилки розпізнавання й розділові знаки. "
    "Поверни "
    "лише цей текст без вступу. ";
// Expected after kPrompt when the meeting has speaker marks; runs without marks are compared with
// the plain prompt. Its leading blank comes on top of the prompt's closing one.
const QString kMarkerRule =
    " Позначка {далі говорить: Імʼя} в кінці рядка поставлена людиною під час наради: з цього рядка говорить "
    "ця людина, доки не буде наступної позначки. Ці імена точні, використовуй їх, не зливай в одну репліку "
    "рядки різних мовців. Позначка {далі загальне обговорення} означає, що говорять різні люди: там мовців "
    "визначай за змістом. Самі позначки в текст не переноси.";

class Shaping : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    tool = std::make_unique<StandIn>(
        StandIn::install(globals().claude, {StandIn::step("[00:01] Спікер 1: так")}));
    m = std::make_unique<Model>();
    setNotifier(&notes);
    // The field may be reported again with the same text, and it is emptied at the end of a run.
    // Only a new, non-empty text is kept, which leaves the sequence of steps a user would see.
    QObject::connect(m.get(), &Model::changed, [this](ModelField field) {
      if (field != ModelField::shaping) return;
      const QString now = m->shaping().value(t);
      if (!now.isEmpty() && (progress.isEmpty() || progress.last() != now)) progress << now;
    });
  }
  // The notifier points at a member of this fixture, so it must be taken away before the fixture
  // is destroyed.
  void TearDown() override { setNotifier(nullptr); }

  void meeting(const QString& stem, const QByteArray& text) {
    t = put(globals().folder + "/" + stem + ".txt", text);
  }
  void run() { test::waitDone(shape(*m, t)); }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
  PostedNotifications notes;
  QString t;
  QStringList progress;
};

// 300 lines of 99 characters: 140, 140 and 20 lines to a chunk.
QByteArray longTranscript() {
  QStringList lines;
  for (int i = 0; i < 300; ++i) {
    QString line = QString::asprintf("[00:%02d:%02d] ", i / 60, i % 60);
    // The stamp takes 11 characters, leaving 88 letters. With line breaks, 140 lines make 140 × 99
    // + 139 = 13999 characters, just under the limit of 14000, and one more line would pass it.
    line += QString(99 - line.size(), QChar(u'с'));
    lines << line;
  }
  // Each of these letters takes two bytes in UTF-8, so the tests decode the bytes before they
  // measure length.
  return lines.join('\n').toUtf8();
}

TEST_F(Shaping, ALongTranscriptGoesInChunksThatCarryTheSpeakersFoundSoFar) {
  meeting("2025-03-07 10-00 — Довга", longTranscript());
  ASSERT_EQ(QString::fromUtf8(longTranscript()).size() + 1, 30000);
  tool->setSteps({StandIn::step("[00:00] Олена: перша\n## Бюджет\n"),
                  StandIn::step("\n  [02:20] Спікер 1: друга  \n\n"),
                  StandIn::step("[04:40] Спікер 2: третя")});
  const int tick = m->tick();
  run();

  EXPECT_EQ(progress, QStringList({"Оформлюю 1 з 3…", "Оформлюю 2 з 3…", "Оформлюю 3 з 3…"}));
  const auto calls = tool->calls();
  ASSERT_EQ(calls.size(), 3);
  const QString base = kPrompt.arg(m->participants(t).join(", "));
  EXPECT_EQ(calls[0].argv.value(1), base);
  // The topic heading in the first answer must not be taken for a speaker. The next prompt names
  // both Олена and Спікер 1, so the list grows over the run and is not rebuilt from the latest
  // answer.
  EXPECT_EQ(calls[1].argv.value(1), base + "Уже відомі мовці: Олена. Продовжуй ті самі позначення.");
  EXPECT_EQ(calls[2].argv.value(1),
            base + "Уже відомі мовці: Олена, Спікер 1. Продовжуй ті самі позначення.");
  QString sent;
  for (const auto& call : calls) {
    EXPECT_LE(QString::fromUtf8(call.stdinData).size(), 14001);
    sent += QString::fromUtf8(call.stdinData);
  }
  // Put together, the chunks give back the whole transcript with nothing lost, repeated or
  // reordered. The added line break is the one that closes the last line.
  EXPECT_EQ(sent, QString::fromUtf8(longTranscript()) + "\n");
  EXPECT_EQ(QString::fromUtf8(calls[2].stdinData).count('\n'), 20);

  EXPECT_EQ(test::bytesOf(shapedFile(t)),
            QString("[00:00] Олена: перша\n## Бюджет\n[02:20] Спікер 1: друга\n[04:40] Спікер 2: третя\n")
                .toUtf8());
  EXPECT_TRUE(m->shaping().isEmpty());
  EXPECT_TRUE(m->shapeFailed().isEmpty());
  // The tick moves once for the written file, not once for each chunk.
  EXPECT_EQ(m->tick(), tick + 1);
  EXPECT_TRUE(notes.posted.isEmpty());
  EXPECT_FALSE(needsShape(t));
}

TEST_F(Shaping, AFailureOnTheSecondChunkKeepsTheEarlierFile) {
  meeting("2025-03-07 10-00 — Довга", longTranscript());
  const QByteArray earlier = "[00:00] Олена: старе\n";
  put(shapedFile(t), earlier);
  QJsonObject failing = StandIn::step("", 1);
  failing.insert("stderr", "зламалось");
  // The third step must stay unused, because the run stops at the first chunk that fails.
  tool->setSteps({StandIn::step("[00:00] Олена: нове"), failing, StandIn::step("[04:40] Петро: нове")});
  const int tick = m->tick();
  run();

  EXPECT_EQ(tool->calls().size(), 2);
  // The first answer had already arrived by then, so the untouched file shows that nothing is
  // written until all chunks are in.
  EXPECT_EQ(test::bytesOf(shapedFile(t)), earlier);
  EXPECT_EQ(m->shapeFailed(), TextSet({t}));
  EXPECT_TRUE(m->shaping().isEmpty());
  EXPECT_EQ(m->tick(), tick);
  ASSERT_EQ(notes.posted.size(), 1);
  EXPECT_EQ(notes.posted[0].title, "Не вдалося оформити транскрибацію");
  EXPECT_EQ(notes.posted[0].body, "2025-03-07 10-00 — Довга");
  EXPECT_EQ(notes.posted[0].userInfo, QVariantMap({{"txt", t}}));

  // The next run clears the failure and writes over the file.
  tool->setSteps({StandIn::step("[00:00] Олена: нове")});
  run();
  EXPECT_TRUE(m->shapeFailed().isEmpty());
  // One step answers all three chunks, hence the same line three times.
  EXPECT_EQ(test::bytesOf(shapedFile(t)),
            QByteArray("[00:00] Олена: нове\n[00:00] Олена: нове\n[00:00] Олена: нове\n"));
}

TEST_F(Shaping, SpeakerMarksGoInAsMarkersAndComeBackAsNames) {
  meeting("2025-03-07 10-00 — Мітки",
          "[00:00:56] раз\n[00:00:57] два\n[00:00:58] три\n[00:02:00] чотири\nбез часу\n[00:03:20] п'ять");
  // The marks are deliberately out of time order, and the task mark at 70 must produce no marker
  // at all.
  put(marksFile(t), (R"([{"id":"a","kind":"speaker","t":200,"text":"Петро"},)"
                     R"({"id":"b","kind":"speaker","t":60,"text":"Олена"},)"
                     R"({"id":"c","kind":"task","t":70,"text":"не мовець"},)"
                     R"({"id":"d","kind":"speaker","t":120,"text":")" +
                     generalTalk + R"("}])")
                        .toUtf8());
  tool->setSteps(
      {StandIn::step("[00:57] Спікер 1: два три  {далі говорить: Олена}\n[02:00] Спікер 2: чотири\n"
                     "[03:20] Спікер 3: п'ять {далі загальне обговорення}")});
  run();

  const auto calls = tool->calls();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_TRUE(calls[0].argv.value(1).endsWith("без вступу. " + kMarkerRule));
  // The mark at 60 seconds lands on the line at 57, three seconds earlier, while the line at 56 is
  // already too early. The line at 58 gets nothing because a mark goes to the first line that
  // qualifies.
  EXPECT_EQ(QString::fromUtf8(calls[0].stdinData),
            "[00:00:56] раз\n[00:00:57] два  {далі говорить: Олена}\n[00:00:58] три\n"
            "[00:02:00] чотири  {далі загальне обговорення}\nбез часу\n"
            "[00:03:20] п'ять  {далі говорить: Петро}\n");
  // Names come from the marks by time, not from markers the tool copied into its answer: the line
  // at 03:20 carries the general talk marker and still becomes Петро. After the general talk mark
  // at 02:00 the tool's own Спікер 2 stays.
  EXPECT_EQ(QString::fromUtf8(test::bytesOf(shapedFile(t)).value_or("")),
            "[00:57] Олена: два три\n[02:00] Спікер 2: чотири\n[03:20] Петро: п'ять\n");

  // The names are remembered and put on the meeting; general talk is no one.
  EXPECT_TRUE(m->knownPeople().contains("Олена"));
  EXPECT_TRUE(m->knownPeople().contains("Петро"));
  EXPECT_FALSE(m->knownPeople().contains(generalTalk));
  EXPECT_TRUE(m->participants(t).contains("Олена"));
  EXPECT_TRUE(m->participants(t).contains("Петро"));
  EXPECT_FALSE(m->participants(t).contains(generalTalk));
}

TEST_F(Shaping, AShapedFileThatCannotBeWrittenIsAFailureTheUserSees) {
  meeting("2025-03-07 10-00 — Мітки", "[00:01:00] раз");
  put(marksFile(t), R"([{"id":"b","kind":"speaker","t":60,"text":"Олена"}])");
  // A directory in the shaped file's place makes the write fail after the tool has already
  // answered.
  ASSERT_TRUE(QDir().mkpath(shapedFile(t)));
  const int tick = m->tick();
  run();

  EXPECT_EQ(tool->calls().size(), 1);
  const QString why = m->errors().value(shapeKey(t));
  EXPECT_TRUE(why.contains("оформлено.md")) << why.toStdString();
  EXPECT_EQ(m->shapeFailed(), TextSet({t}));
  EXPECT_TRUE(m->shaping().isEmpty());
  EXPECT_EQ(m->tick(), tick);
  ASSERT_EQ(notes.posted.size(), 1);
  EXPECT_EQ(notes.posted[0].title, "Не вдалося оформити транскрибацію");
  EXPECT_EQ(notes.posted[0].body, why);
  // The speaker's name is remembered only once the shaped file is written, so a failed write
  // leaves no trace among the known people.
  EXPECT_FALSE(m->knownPeople().contains("Олена"));

  // Once the way is clear, the next run clears the error.
  ASSERT_TRUE(QDir(shapedFile(t)).removeRecursively());
  run();
  EXPECT_FALSE(m->errors().contains(shapeKey(t)));
  EXPECT_TRUE(QFile::exists(shapedFile(t)));
}

// Blank lines give no chunks and so no tool run, yet the user has asked for something and must
// hear why nothing came of it. The case therefore counts as a failure with its own message.
TEST_F(Shaping, ABlankTranscriptNeverReachesTheTool) {
  meeting("2025-03-07 10-00 — Порожня", "  \n\n \t\n");
  run();
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_EQ(m->shapeFailed(), TextSet({t}));
  EXPECT_TRUE(m->shaping().isEmpty());
  ASSERT_EQ(notes.posted.size(), 1);
  EXPECT_EQ(notes.posted[0].title, "Не вдалося оформити транскрибацію");
  EXPECT_EQ(notes.posted[0].body, "Порожній текст");
  EXPECT_FALSE(QFile::exists(shapedFile(t)));
}

TEST_F(Shaping, OneRunPerMeetingAtATime) {
  meeting("2025-03-07 10-00 — Одна", "[00:00:01] раз");
  tool->setSteps({StandIn::gated("answer", StandIn::step("[00:01] Спікер 1: раз"))});
  // The gate holds back the first answer, so the second call finds the meeting already being
  // shaped and returns without asking the tool.
  shape(*m, t);
  shape(*m, t);
  EXPECT_TRUE(m->shaping().contains(t));
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->shaping().isEmpty(); }, 60000));
  EXPECT_EQ(tool->calls().size(), 1);
}

TEST_F(Shaping, TheReloadShapesATranscriptWithoutSpeakersOnce) {
  meeting("2025-03-07 10-00 — Без імен", longTranscript());
  // Titled and with suggestions, so the reload's other jobs leave the tool alone.
  m->titles.update([&](NameMap& map) { map.insert(fileNameOf(t), "Назва"); });
  put(suggestFile(t), "{}");
  m->autoJobs = new ModelAutoJobs(*m);
  m->reload();
  m->reload();
  // Both conditions are needed: the shaping field is also empty before a run starts, and the file
  // alone does not show that the run has cleared its entry.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(shapedFile(t)) && m->shaping().isEmpty(); }, 60000));
  m->reload();
  EXPECT_TRUE(m->shaping().isEmpty()) << "a job starts at once, or not at all";
  // One call for each of the three chunks; a second run would have made six.
  EXPECT_EQ(tool->calls().size(), 3);
}

TEST_F(Shaping, ReshapeAsksFirst) {
  meeting("2025-03-07 10-00 — Знову", "[00:00:01] раз");
  const QByteArray earlier = "[00:01] Олена: раз\n";
  put(shapedFile(t), earlier);
  test::ScriptedDialogs dialogs;
  // The answer is an index into the alert's buttons: 1 is "Скасувати" and 0 is "Оформити".
  dialogs.alertAnswer = 1;
  reshape(*m, t);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.alerts.isEmpty(); }, 30000));
  const Alert asked{"Оформити транскрибацію заново?",
                    "Імена спікерів, поставлені вручну, доведеться ставити ще раз.",
                    {"Оформити", "Скасувати"}};
  EXPECT_EQ(dialogs.alerts, QList<Alert>({asked}));
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_TRUE(m->shaping().isEmpty());
  EXPECT_EQ(test::bytesOf(shapedFile(t)), earlier);

  dialogs.alertAnswer = 0;
  reshape(*m, t);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tool->calls().size() == 1 && m->shaping().isEmpty(); }, 60000));
  EXPECT_EQ(test::bytesOf(shapedFile(t)), QByteArray("[00:01] Спікер 1: так\n"));
}

// A transcript needs shaping when neither it names speakers nor a shaped file exists. Speakers are
// doubtful in that same case, and also when the shaped file still holds a numbered "Спікер N".
TEST_F(Shaping, NeedsShapeAndDoubtfulSpeakersFollowTheFiles) {
  struct Case {
    const char* name;
    QByteArray transcript;
    std::optional<QByteArray> shaped;
    bool needs;
    bool doubtful;
  };
  const QList<Case> cases{
      {"the transcript names its speakers", "[00:01] Олена: так\n[00:02] Петро: ні\n", std::nullopt, false,
       false},
      {"no names and no shaped file", "[00:00:01] так\n[00:00:02] ні\n", std::nullopt, true, true},
      {"shaped with an unnamed speaker", "[00:00:01] так\n", "[00:01] Олена: так\n[00:02] Спікер 2: ні\n",
       false, true},
      {"shaped with every speaker named", "[00:00:01] так\n", "[00:01] Олена: так\n[00:02] Петро: ні\n",
       false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets a date of its own, so a shaped file left by an earlier case cannot affect a
    // later one.
    meeting(QString("2025-03-0%1 10-00 — Випадок").arg(++n), c.transcript);
    if (c.shaped) put(shapedFile(t), *c.shaped);
    EXPECT_EQ(needsShape(t), c.needs);
    EXPECT_EQ(speakersDoubtful(t), c.doubtful);
  }
}

}  // namespace
}  // namespace nork
