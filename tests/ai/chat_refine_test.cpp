#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTest>

#include "ai/descriptions.h"
#include "ai/line_refine.h"
#include "ai/meeting_chat.h"
#include "ai/notify.h"
#include "bounded_wait.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "model/model.h"
#include "model/model_chat.h"
#include "posted_notifications.h"
#include "standin.h"
#include "tasks/ai_items.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::bytesOf;
using test::PostedNotifications;
using test::put;
using test::StandIn;
using test::StandInCall;
using test::treeOf;

// The closing line break is part of the text sent to the tool, so it adds to the breaks between
// sections in the expected inputs.
const QByteArray kText = "[00:00:05] Петро каже, що бюджет 120 тисяч.\n";
// A stem without an extension: the transcript, manual notes, clarifications and chat of a meeting
// share it, each in its own folder.
const QString kStemA = QStringLiteral("2025-03-07 10-00 — Бюджет");
const QString kStemB = QStringLiteral("2025-03-07 11-00 — Люди");

// An answer held until the test opens the gate "answer".
QJsonObject slowStep(const QString& out) {
  return StandIn::gated("answer", StandIn::step(out));
}

// Exits with an error and writes only to stderr, so these words must turn up in whatever reports
// the failure.
QJsonObject failingStep() {
  QJsonObject step = StandIn::step("", 1);
  step.insert("stderr", "немає мережі");
  return step;
}

// Leaves out the line ids, which a test cannot know in advance for lines created during the run.
QList<std::pair<bool, QString>> shown(const QList<ChatLine>& lines) {
  QList<std::pair<bool, QString>> out;
  for (const ChatLine& l : lines) out << std::pair{l.mine, l.text};
  return out;
}

class ChatRefine : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    tool = std::make_unique<StandIn>(StandIn::install(globals().claude, {StandIn::step("Відповідь")}));
    m = std::make_unique<Model>();
    setNotifier(&notes);
    a = put(globals().folder + "/" + kStemA + ".txt", kText);
    b = put(globals().folder + "/" + kStemB + ".txt", "[00:00:01] Про людей.\n");
  }
  // The notifier is registered outside the fixture but lives inside it, so it must be removed
  // before the fixture is destroyed.
  void TearDown() override { setNotifier(nullptr); }

  // Replaces the script and the record together. A test that sets steps directly has to clear the
  // calls itself if it counts them.
  void answer(const QJsonObject& step) {
    tool->setSteps({step});
    tool->clearCalls();
  }
  void answer(const QString& reply) { answer(StandIn::step(reply)); }
  // A missing file and one that cannot be decoded both give an empty list, so a test that cares
  // about the difference must look at the file itself.
  QList<ChatLine> onDisk(const QString& t) const {
    return decodeChatLines(bytesOf(chatFile(t)).value_or("")).value_or(QList<ChatLine>{});
  }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
  PostedNotifications notes;
  QString a, b;
};

// ---- Chat ----

TEST_F(ChatRefine, FirstQuestionSendsEveryHeadingAndStoresBothLines) {
  // The blanks around this answer are deliberate: the question is trimmed before it is stored and
  // sent, while the answer is kept to the letter.
  answer("  Сто двадцять тисяч.\n\n");
  test::waitDone(ask(*m, a, "\n  Який бюджет? \t\n"));

  ASSERT_EQ(tool->calls().size(), 1);
  const StandInCall call = tool->calls()[0];
  // The prompt is the argument after "-p". value() gives an empty string when there are too few
  // arguments, so a short list fails the check instead of stopping the program.
  EXPECT_TRUE(call.argv.value(1).startsWith("Ти помічник по цій нараді."));
  EXPECT_TRUE(call.argv.value(1).endsWith("пиши списками." + globals().firmRule));
  // No description and no notes: the headings still go, with nothing under them.
  EXPECT_EQ(QString::fromUtf8(call.stdinData), "Стенограма:\n" + QString::fromUtf8(kText) +
                                                   "\n\nКороткий опис:\n\n\nРучні примітки:\n\n\nРозмова:\n"
                                                   "Користувач: Який бюджет?");

  const QList<std::pair<bool, QString>> expected{{true, "Який бюджет?"},
                                                 {false, "  Сто двадцять тисяч.\n\n"}};
  EXPECT_EQ(shown(onDisk(a)), expected);
  EXPECT_EQ(shown(m->chats().value(a)), expected);
  EXPECT_TRUE(m->asking().isEmpty());

  // The next question carries the whole conversation and the meeting's texts.
  put(descFile(a, Kind::Short), "Про бюджет.");
  put(globals().manualDir + "/" + kStemA + ".txt", "Перевірити цифри");
  answer("Так.");
  test::waitDone(ask(*m, a, "А точно?"));
  // Chat lines are joined by an empty line. The first answer ends with two breaks of its own,
  // which is why four stand before the next question, and its two leading spaces follow the one
  // after the colon.
  EXPECT_EQ(QString::fromUtf8(tool->calls()[0].stdinData),
            "Стенограма:\n" + QString::fromUtf8(kText) +
                "\n\nКороткий опис:\nПро бюджет.\n\nРучні примітки:\nПеревірити цифри\n\nРозмова:\n"
                "Користувач: Який бюджет?\n\nNork AI:   Сто двадцять тисяч.\n\n\n\nКористувач: А точно?");
  // Two questions and two answers: the second round is added to the file and does not replace the
  // first.
  EXPECT_EQ(onDisk(a).size(), 4);
}

TEST_F(ChatRefine, QuestionsThatAreNotAskedLeaveNoLine) {
  // Nothing remains of the question after trimming, so it must stop before the tool, the file and
  // the model are touched.
  test::waitDone(ask(*m, a, " \n\t \n"));
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_FALSE(QFile::exists(chatFile(a)));
  EXPECT_TRUE(m->chats().isEmpty());

  // A second question while the first waits is dropped.
  answer(slowStep("Перша відповідь"));
  // Not awaited: the coroutine runs at once up to its first suspension, so the meeting is already
  // marked as asking on the next line.
  ask(*m, a, "Перше?");
  EXPECT_TRUE(m->asking().contains(a));
  // This wait ends while the gate is still closed, so the second question must return without
  // waiting for the first.
  test::waitDone(ask(*m, a, "Друге?"));
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->asking().isEmpty(); }, 30000));
  EXPECT_EQ(tool->calls().size(), 1);
  EXPECT_EQ(shown(chat(*m, a)),
            (QList<std::pair<bool, QString>>{{true, "Перше?"}, {false, "Перша відповідь"}}));
}

TEST_F(ChatRefine, ALateAnswerLandsInTheMeetingThatAsked) {
  tool->setSteps({slowStep("Про бюджет"), StandIn::step("Про людей")});
  tool->clearCalls();
  m->selected.set(a);
  ask(*m, a, "Що з бюджетом?");
  // Steps are handed out in the order of the calls. Without this wait the second question could
  // take the gated step and get the wrong answer.
  ASSERT_TRUE(tool->waitForCalls(1));
  // The selection moves before the first answer arrives. An answer stored under the selected
  // meeting, and not under the one that asked, would end up in the wrong chat.
  m->selected.set(b);
  test::waitDone(ask(*m, b, "Що з людьми?"));
  EXPECT_EQ(shown(onDisk(b)),
            (QList<std::pair<bool, QString>>{{true, "Що з людьми?"}, {false, "Про людей"}}));
  // The end of one meeting's question must not clear the mark of another that is still waiting.
  EXPECT_TRUE(m->asking().contains(a));

  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->asking().isEmpty(); }, 30000));
  EXPECT_EQ(shown(onDisk(a)),
            (QList<std::pair<bool, QString>>{{true, "Що з бюджетом?"}, {false, "Про бюджет"}}));
  EXPECT_EQ(onDisk(b).size(), 2);
}

// The question stays in the chat and the failure is stored after it as a line from the other side,
// so the file still holds a pair.
TEST_F(ChatRefine, AFailedAnswerIsALineOfItsOwn) {
  answer(failingStep());
  test::waitDone(ask(*m, a, "Питання"));
  const QList<ChatLine> lines = onDisk(a);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].mine);
  EXPECT_FALSE(lines[1].mine);
  EXPECT_TRUE(lines[1].text.startsWith("Не вдалося отримати відповідь: "));
  EXPECT_TRUE(lines[1].text.contains("немає мережі"));
}

TEST_F(ChatRefine, ChatIsReadFromItsFileUntilALineIsSaved) {
  const QList<ChatLine> earlier{ChatLine(true, "Було"), ChatLine(false, "Так")};
  put(chatFile(a), encodeChatLines(earlier));
  EXPECT_EQ(shown(chat(*m, a)), shown(earlier));
  // Reading a chat leaves the model as it was; only saving puts lines into it.
  EXPECT_TRUE(m->chats().isEmpty());
  // The id comes from the file. A new one made at each reading would differ from the stored one.
  EXPECT_EQ(chat(*m, a)[0].id, earlier[0].id);

  saveChat(*m, a, {ChatLine(true, "Нове")});
  // The file is changed behind the model's back. From the first save on, the lines held by the
  // model win over the file.
  put(chatFile(a), encodeChatLines(earlier));
  EXPECT_EQ(shown(chat(*m, a)), (QList<std::pair<bool, QString>>{{true, "Нове"}}));

  // A fresh model reads the file again.
  m = std::make_unique<Model>();
  EXPECT_EQ(shown(chat(*m, a)), shown(earlier));
}

TEST_F(ChatRefine, AnUndecodableChatIsKeptAsideBeforeTheNextSave) {
  const QByteArray broken = R"([{"id":"nope","mine":true,"text":"Старе питання"}])";
  put(chatFile(a), broken);
  EXPECT_TRUE(chat(*m, a).isEmpty());

  answer("Відповідь");
  test::waitDone(ask(*m, a, "Нове питання"));
  // Only the new question and its answer: nothing from the unreadable chat is carried over.
  EXPECT_EQ(onDisk(a).size(), 2);
  // The next save would otherwise overwrite the old content, so it has to survive byte for byte in
  // a file beside the chat. What follows "broken-" in the name is not checked.
  const QStringList aside = treeOf(globals().chatsDir).filter(kStemA + ".json.broken-");
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(bytesOf(globals().chatsDir + "/" + aside.first()), broken);
}

// ---- Refinement ----

TEST_F(ChatRefine, RefinementKeepsTheClarificationAndReplacesTheDescriptionVerbatim) {
  struct Case {
    const char* name;
    QByteArray context;  // before; "-" for no file
    QString line;
    QString comment;
    QByteArray expected;
  };
  // Ten characters over the limit, so the entry must hold exactly the first 160 of them, with no
  // mark for the cut.
  const QString longLine = QString(170, QChar(u'ж'));
  const QString longComment = QString(300, QChar(u'к'));
  const QList<Case> cases{
      {"no file yet", "-", "Бюджет 100", "Бюджет 120", "До «Бюджет 100»: Бюджет 120\n"},
      {"a long line is cut to 160, the comment never", "-", longLine, longComment,
       ("До «" + longLine.left(160) + "»: " + longComment + "\n").toUtf8()},
      {"an entry after a last line without its break joins that line", "Старе уточнення", "Р", "К",
       "Старе уточненняДо «Р»: К\n"},
      {"an earlier entry stays", "До «А»: Б\n", "Р", "К", "До «А»: Б\nДо «Р»: К\n"},
  };
  const QString context = globals().contextDir + "/" + kStemA + ".txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one context file, so the entry of the previous case has to go before this
    // one sets its own starting content.
    QFile::remove(context);
    if (c.context != "-") put(context, c.context);
    put(descFile(a, Kind::Long), "# Опис\n- Бюджет 100\n");
    answer("\n  # Опис\n- Бюджет 120  \n");
    const int tick = m->tick();
    test::waitDone(refine(*m, a, Kind::Long, c.line, c.comment));
    EXPECT_EQ(bytesOf(context), c.expected);
    EXPECT_EQ(bytesOf(descFile(a, Kind::Long)), "\n  # Опис\n- Бюджет 120  \n");
    // One finished refinement raises the tick by exactly one.
    EXPECT_EQ(m->tick(), tick + 1);
    EXPECT_TRUE(m->busy().isEmpty());
    EXPECT_TRUE(notes.posted.isEmpty());

    ASSERT_EQ(tool->calls().size(), 1);
    const StandInCall call = tool->calls()[0];
    EXPECT_EQ(call.argv.value(1),
              Kind(Kind::Long).prompt() +
                  " Нижче чинний текст, стенограма й уточнення людини. Перепиши чинний текст з "
                  "урахуванням уточнень: прибери (?) там, де стало ясно, онови цей пункт і всі "
                  "пов'язані з ним, решту збережи без змін. Назви жирним не змінюй: за ними "
                  "тримаються задачі. Поверни лише оновлений текст.");
    // The new clarification reaches the tool inside the timed text.
    EXPECT_EQ(QString::fromUtf8(call.stdinData), "Чинний текст:\n# Опис\n- Бюджет 100\n\n\n" + timedText(a));
    // The test builds its expected input with timedText() as well, so equality alone would not
    // prove that the clarification is in there.
    EXPECT_TRUE(QString::fromUtf8(call.stdinData).contains(QString::fromUtf8(c.expected)));
  }
}

TEST_F(ChatRefine, RefinementWaitsForNoOneAndFailsWithoutLosingTheClarification) {
  const QString context = globals().contextDir + "/" + kStemA + ".txt";
  put(descFile(a, Kind::Problems), "Проблеми");

  // A refinement of the same description started meanwhile returns at once.
  answer(slowStep("Нові проблеми"));
  const int tick = m->tick();
  // Left running with its answer held, so the description counts as busy when the second request
  // comes.
  refine(*m, a, Kind::Problems, "Р1", "К1");
  EXPECT_TRUE(m->busy().contains(key(a, Kind::Problems)));
  // Returns while the gate is closed and leaves nothing behind: the context checked below holds
  // only the first clarification.
  test::waitDone(refine(*m, a, Kind::Problems, "Р2", "К2"));
  tool->openGate("answer");
  // The busy key goes once the description is written; the tick follows it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->tick() > tick; }, 30000));
  EXPECT_TRUE(m->busy().isEmpty());
  EXPECT_EQ(tool->calls().size(), 1);
  EXPECT_EQ(bytesOf(context), QByteArray("До «Р1»: К1\n"));
  EXPECT_EQ(bytesOf(descFile(a, Kind::Problems)), QByteArray("Нові проблеми"));

  // A failed tool: the clarification stays, the description does not change.
  answer(failingStep());
  test::waitDone(refine(*m, a, Kind::Problems, "Р3", "К3"));
  // The clarification is written even though the tool fails, so the person's words are kept for a
  // later attempt.
  EXPECT_EQ(bytesOf(context), QByteArray("До «Р1»: К1\nДо «Р3»: К3\n"));
  EXPECT_EQ(bytesOf(descFile(a, Kind::Problems)), QByteArray("Нові проблеми"));
  // The only notice of the whole test so far: neither the finished refinement nor the dropped one
  // posted anything.
  ASSERT_EQ(notes.posted.size(), 1);
  EXPECT_EQ(notes.posted[0].title, "Не вдалося уточнити");
  EXPECT_TRUE(notes.posted[0].body.contains("немає мережі"));
  EXPECT_TRUE(m->busy().isEmpty());

  // A missing description is refined from nothing.
  answer("Короткий опис з нуля");
  // The other meeting has no short description. The heading is still sent with nothing under it,
  // and the reply creates the file.
  test::waitDone(refine(*m, b, Kind::Short, "Р", "К"));
  EXPECT_TRUE(QString::fromUtf8(tool->calls()[0].stdinData).startsWith("Чинний текст:\n\n\n"));
  EXPECT_EQ(bytesOf(descFile(b, Kind::Short)), QByteArray("Короткий опис з нуля"));
}

}  // namespace
}  // namespace nork
