// Titles of meetings: the material and the answer's line, the title jobs
// against a stand-in AI tool, and the automatic jobs the reload starts.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTest>
#include <QTimer>

#include "ai/suggest_text.h"
#include "ai/title_text.h"
#include "bounded_wait.h"
#include "core/globals.h"
#include "core/graphemes.h"
#include "core/settings.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "model/model_title_jobs.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::put;
using test::StandIn;

TEST(TitleText, MaterialIsWholeUpTo90000CharactersThenThreePieces) {
  QString text;
  // One character over the limit. The letters cycle through the alphabet, so a piece cut one place
  // off would differ from the expected one.
  for (int i = 0; i < 90001; ++i) text += QChar(u'a' + i % 26);
  const QString sep = "\n…\n";
  EXPECT_EQ(titleMaterial(text.left(90000)), text.left(90000));
  // The middle piece starts at 45000 - 12500 = 32500 and ends at 57500, so it repeats the last
  // 7500 characters of the 40000 at the head. The tail starts at 65001, and what lies between
  // 57500 and 65001 is left out.
  EXPECT_EQ(titleMaterial(text),
            text.left(40000) + sep + text.mid(90001 / 2 - 12500, 25000) + sep + text.right(25000));

  // Characters as a person sees them: 90000 of them stay whole however many code points they take.
  const QString accented = QString("e") + QChar(0x0301) + QString(89999, u'x');
  EXPECT_EQ(titleMaterial(accented), accented);
  // The accented e takes two QChars but counts as one character, so the text before held exactly
  // 90000 characters in 90001 QChars. The added "y" is what takes it over the limit.
  const QString cut = titleMaterial(accented + "y");
  EXPECT_TRUE(cut.startsWith(QString("e") + QChar(0x0301) + QString(39999, u'x') + sep));
  EXPECT_EQ(graphemeCount(cut), 90000 + 2 * graphemeCount(sep));
}

// The line is chosen first and trimmed afterwards, so a first line of blanks wins and gives an
// empty title instead of passing on to the next line. Only the ends are stripped: quotes inside a
// title stay.
TEST(TitleText, TheFirstNonEmptyLineLosesQuotesStarsHashesAndStops) {
  const QList<QPair<QString, QString>> cases{
      {"\n\n«Бюджет на квартал».\nдруга", "Бюджет на квартал"},
      {"\"**Назва**\"", "Назва"},
      {"## Заголовок.", "Заголовок"},
      {"Назва з «лапками» всередині.", "Назва з «лапками» всередині"},
      {"«»..\"", ""},
      {"", ""},
      {" \nДруга", ""},  // a line of blanks is not empty before trimming
  };
  for (const auto& [reply, title] : cases) EXPECT_EQ(titleOfReply(reply), title) << reply.toStdString();
}

// The title jobs run against a real Model and a tool whose default answer, "\n«Бюджет».\n", comes
// out as "Бюджет". Jobs take the transcript's full path, while titles, naming and the automatic
// list are keyed by its file name with ".txt", so the tests use both forms.
class TitleJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("stev");
    tool = std::make_unique<StandIn>(StandIn::install(globals().claude, {StandIn::step("\n«Бюджет».\n")}));
    m = std::make_unique<Model>();
  }
  QString meeting(const QString& stem, const QString& text) {
    return put(globals().folder + "/" + stem + ".txt", text.toUtf8());
  }
  void setTitle(const QString& name, const QString& title) {
    m->titles.update([&](NameMap& map) { map.insert(name, title); });
  }
  // An answer held until the test opens the gate "answer".
  static QJsonObject slow(const QString& out) { return StandIn::gated("answer", StandIn::step(out)); }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
};

TEST_F(TitleJobs, ShortRecordingsAreNamedAtOnceLongerOnesAsked) {
  // Repeated 119 times this is 119 characters but 119 × 41 = 4879 bytes. It shows that a recording
  // is called short only when both its character count and its byte size are small; 119 Cyrillic
  // letters take just 238 bytes.
  const QString many = QString("a") + QString(20, QChar(0x0301));  // one character, 41 bytes
  struct Case {
    const char* name;
    QString text;
    std::optional<QString> title;  // none: the tool is asked
  };
  const QList<Case> cases{
      {"119 characters", QString(119, u'я'), QStringLiteral("Короткий запис")},
      {"120 characters", QString(120, u'я'), std::nullopt},
      {"119 characters in more than 1999 bytes", many.repeated(119), std::nullopt},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool->clearCalls();
    // Each case gets a day of its own, so neither the title nor the naming mark of an earlier case
    // can affect it.
    const QString stem = "2025-03-0" + QString::number(++n) + " 10-00 — Н";
    const QString t = meeting(stem, c.text);
    test::waitDone(makeTitle(*m, t, false));
    const QString title = c.title.value_or("Бюджет");
    EXPECT_EQ(m->titles().value(stem + ".txt"), title);
    EXPECT_TRUE(test::bytesOf(globals().titlesFile).value_or("").contains(title.toUtf8()));
    // The mark stays after the job is over, also when the title was given without asking the tool.
    EXPECT_TRUE(m->naming.contains(stem + ".txt"));
    ASSERT_EQ(tool->calls().size(), c.title ? 0 : 1);
    if (c.title) continue;
    EXPECT_EQ(tool->calls()[0].argv.value(1),
              globals().rules +
                  " Дай назву цьому запису: до 5 слів і не більше 40 знаків, про що він по суті — за всім "
                  "текстом, а не лише за початком. Поверни лише назву, без лапок і крапки.");
    EXPECT_EQ(QString::fromUtf8(tool->calls()[0].stdinData), c.text);
  }

  // A long answer is fitted to the limit.
  tool->setSteps(
      {StandIn::step(QString("Дуже довга назва наради про все на світі і ще трохи більше").toUtf8())});
  const QString t = meeting("2025-03-09 10-00 — Довга", QString(300, u'я'));
  test::waitDone(makeTitle(*m, t, false));
  const QString title = m->titles().value("2025-03-09 10-00 — Довга.txt");
  EXPECT_FALSE(title.isEmpty());
  // The answer has 58 characters. Titles may have up to 44, a little more than the 40 the prompt
  // asks for.
  EXPECT_LE(graphemeCount(title), 44);
}

TEST_F(TitleJobs, ATitleTypedWhileTheToolRunsSurvives) {
  tool->setSteps({slow("Назва від інструмента")});
  const QString t = meeting("2025-03-07 10-00 — Н", QString(300, u'я'));
  auto job = makeTitle(*m, t, false);
  // The title has to be typed after the tool was asked and before it answers, so the test waits
  // for the call and only then opens the gate.
  ASSERT_TRUE(tool->waitForCalls(1, 30000));
  setTitle("2025-03-07 10-00 — Н.txt", "Моя назва");
  tool->openGate("answer");
  test::waitDone(std::move(job));
  EXPECT_EQ(m->titles().value("2025-03-07 10-00 — Н.txt"), "Моя назва");

  // The same for a shortening: the person's title is not replaced by the shorter long one.
  const QString longTitle = QString(45, u'д');
  setTitle("2025-03-07 10-00 — Н.txt", longTitle);
  tool->setSteps({slow("Коротка")});
  // Otherwise the call of the first job would satisfy waitForCalls(1) before the shortening has
  // asked anything.
  tool->clearCalls();
  auto shorten = shortenTitle(*m);
  ASSERT_TRUE(tool->waitForCalls(1, 30000));
  EXPECT_TRUE(m->shortening);
  setTitle("2025-03-07 10-00 — Н.txt", "Набрана людиною");
  tool->openGate("answer");
  test::waitDone(std::move(shorten));
  EXPECT_EQ(m->titles().value("2025-03-07 10-00 — Н.txt"), "Набрана людиною");
  // The flag is cleared even when the answer is thrown away; it covers the running job, not its
  // success.
  EXPECT_FALSE(m->shortening);
}

TEST_F(TitleJobs, FinalTitlesLeaveTheAutomaticListAndOnlyAnUnreadableTranscriptReturns) {
  const QString t = meeting("2025-03-07 10-00 — Н", QString(300, u'я'));
  // This file is never written, so its transcript cannot be read.
  const QString gone = globals().folder + "/2025-03-08 10-00 — Зникла.txt";
  markAutoTitle(t, true);
  markAutoTitle(gone, true);
  setTitle("2025-03-07 10-00 — Н.txt", "Запропонована");
  EXPECT_EQ(autoTitles(), TextSet({"2025-03-07 10-00 — Н.txt", "2025-03-08 10-00 — Зникла.txt"}));

  // The tool fails: the automatic title stays and is not asked for again.
  tool->setSteps({StandIn::step("", 1)});
  test::waitDone(makeTitle(*m, t, true));
  EXPECT_EQ(m->titles().value("2025-03-07 10-00 — Н.txt"), "Запропонована");
  // A failed tool still counts as the final try: the name leaves the list and stays in naming.
  EXPECT_EQ(autoTitles(), TextSet({"2025-03-08 10-00 — Зникла.txt"}));
  EXPECT_TRUE(m->naming.contains("2025-03-07 10-00 — Н.txt"));

  // An unreadable transcript goes back to the list and out of naming.
  test::waitDone(makeTitle(*m, gone, true));
  EXPECT_EQ(autoTitles(), TextSet({"2025-03-08 10-00 — Зникла.txt"}));
  EXPECT_FALSE(m->naming.contains("2025-03-08 10-00 — Зникла.txt"));
  // The one call is from the failed try above; for the missing transcript the tool was not asked.
  EXPECT_EQ(tool->calls().size(), 1);

  // A good answer replaces the automatic title.
  tool->setSteps({StandIn::step("Остаточна")});
  // The name left the automatic list at the failed try, so replacing the title does not depend on
  // it still being listed.
  test::waitDone(makeTitle(*m, t, true));
  EXPECT_EQ(m->titles().value("2025-03-07 10-00 — Н.txt"), "Остаточна");
}

TEST_F(TitleJobs, EachLongTitleIsSentForShorteningOnceEvenAfterARestart) {
  // The two sides of the limit: 44 characters are left alone, 45 are sent.
  setTitle("a.txt", QString(44, u'а'));
  setTitle("b.txt", QString(45, u'б'));
  tool->setSteps({StandIn::step("", 1)});
  test::waitDone(shortenTitle(*m));
  ASSERT_EQ(tool->calls().size(), 1);
  EXPECT_EQ(tool->calls()[0].argv.value(1),
            "Скороти назву наради до 5 слів і не більше 40 знаків. Збережи суть і власні назви." +
                globals().firmRule + " Поверни лише назву, без лапок і крапки.");
  EXPECT_FALSE(globals().firmRule.isEmpty());
  EXPECT_EQ(QString::fromUtf8(tool->calls()[0].stdinData), QString(45, u'б'));
  EXPECT_FALSE(m->shortening);
  // The name is recorded although the tool failed. This setting is what makes the once-only rule
  // outlast the Model.
  EXPECT_EQ(settings::titlesShort.value(), QStringList({"b.txt"}));

  // A new run of the program: the failed title is not sent again.
  auto titles = m->titles();
  // A fresh Model starts without the old one's state, so the titles are carried over by hand; the
  // memory of what was sent comes from the setting alone.
  m = std::make_unique<Model>();
  m->titles.set(titles);
  test::waitDone(shortenTitle(*m));
  EXPECT_EQ(tool->calls().size(), 1);

  // A new long title is; the answer is trimmed and fitted, and the store written.
  setTitle("c.txt", QString(50, u'в'));
  tool->setSteps({StandIn::step("«Коротко».")});
  const int tick = m->tick();
  test::waitDone(shortenTitle(*m));
  // The calls were not cleared, so 2 means one for "b.txt" and one for "c.txt".
  EXPECT_EQ(tool->calls().size(), 2);
  EXPECT_EQ(m->titles().value("c.txt"), "Коротко");
  EXPECT_TRUE(test::bytesOf(globals().titlesFile).value_or("").contains("Коротко"));
  EXPECT_EQ(m->tick(), tick + 1);
}

// The reload starts each automatic job at most once per meeting in a run.
TEST_F(TitleJobs, TheReloadStartsEachAutomaticJobOncePerMeeting) {
  tool->setSteps({StandIn::step("Назва")});
  // Under 600 bytes, so no shaping; long enough for suggestions and titles.
  const QStringList stems{"2025-03-01 10-00 — A", "2025-03-02 10-00 — B", "2025-03-03 10-00 — C",
                          "2025-03-04 10-00 — D"};
  for (const QString& stem : stems) {
    // Each transcript is one letter repeated 250 times, which lets count() tell from the tool's
    // input which meeting a call was for.
    const QString t = meeting(stem, stem.right(1).repeated(250));
    QFile f(t);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-300), QFileDevice::FileModificationTime));
  }
  // The four meetings cover the cases: A and B have no title, C has an automatic one that is to be
  // replaced, and D has its own of 45 characters, which is shortened and not named anew.
  setTitle(stems[2] + ".txt", "Запропонована під час запису");
  markAutoTitle(globals().folder + "/" + stems[2] + ".txt", true);
  setTitle(stems[3] + ".txt", QString(45, u'д'));
  m->autoJobs = new ModelAutoJobs(*m);

  // Calls are grouped by prompt and meeting. An unknown prompt is counted as "other", so an
  // unexpected job also breaks the comparison with the expected map.
  const auto count = [&] {
    QMap<QString, int> n;
    for (const auto& call : tool->calls()) {
      const QString prompt = call.argv.value(1);
      const QString what = prompt == titlePrompt()     ? "title " + QString::fromUtf8(call.stdinData.left(1))
                           : prompt == shortenPrompt() ? QString("shorten")
                           : prompt == suggestPrompt()
                               ? "suggest " + QString::fromUtf8(call.stdinData.right(1))
                               : QString("other");
      ++n[what];
    }
    return n;
  };
  const QMap<QString, int> expected{{"title A", 1},   {"title B", 1},   {"title C", 1},   {"shorten", 1},
                                    {"suggest A", 1}, {"suggest B", 1}, {"suggest C", 1}, {"suggest D", 1}};
  QTimer reloads;
  int passes = 0;
  QObject::connect(&reloads, &QTimer::timeout, [&] {
    ++passes;
    m->reload();
  });
  reloads.start(50);
  // Calls only add up, so a job started twice would bring its count to 2 and the maps could not
  // become equal again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return count() == expected; }, 60000)) << tool->calls().size();
  // Many more passes start nothing more.
  const int passed = passes;
  // At 50 ms apart, 20 more passes give a repeated start at least a second to show itself.
  ASSERT_TRUE(QTest::qWaitFor([&] { return passes >= passed + 20; }, 60000));
  reloads.stop();
  EXPECT_EQ(count(), expected);
  EXPECT_FALSE(autoTitles().contains(stems[2] + ".txt"));
  EXPECT_EQ(m->suggesting.size(), 4);
  EXPECT_TRUE(QTest::qWaitFor([&] { return m->suggestDone == 4; }, 10000));
}

}  // namespace
}  // namespace nork
