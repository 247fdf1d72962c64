// The title proposed while recording, from a real chunk recognised by a
// stand-in whisper-cli and named by a stand-in AI tool.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QTest>

#include "ai/title_text.h"
#include "bounded_wait.h"
#include "core/globals.h"
#include "core/graphemes.h"
#include "recorder/recorder.h"
#include "recorder/title_offer.h"
#include "support/audio_fixtures.h"
#include "support/scoped_env.h"
#include "support/standin.h"
#include "support/temp_home.h"

namespace nork {
namespace {

using test::StandIn;

class TitleOffer : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    QDir().mkpath(home.file("tmp"));
    home.write("whisper/models/ggml-large-v3-turbo.bin", "model");
    chunk = home.file("audio/tmp/1.aac");
    QDir().mkpath(home.file("audio/tmp"));
    test::writeAudio(chunk, ffmpeg::AudioFormat::Adts, test::tone(44100, 1, 1.0, 440, 0.3));
    tool = std::make_unique<StandIn>(
        StandIn::install(globals().claude, {StandIn::step("\n\n«Бюджет відділу».\n")}));
    recorder = std::make_unique<Recorder>(RecorderSeams{});
    recorder->started.set(QDateTime::currentDateTime());
  }

  // The recogniser writes `text` as the chunk's transcript.
  StandIn recogniser(const QString& text) const {
    QJsonObject step = StandIn::step("");
    // The recogniser is told by -of where to write, without a suffix, so both files follow
    // whatever path offerTitle passes rather than a fixed one.
    step["writeFiles"] = QJsonArray{QJsonObject{{"path", "{after:-of}.txt"}, {"content", text}},
                                    QJsonObject{{"path", "{after:-of}.srt"}, {"content", "1\n"}}};
    return StandIn::install(home.file("whisper/src/build/bin/whisper-cli"), {step});
  }
  // Hidden entries are listed too, so a leftover with a dot name also counts as not cleaned up.
  QStringList tempEntries() const {
    return QDir(home.file("tmp")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  test::TempHome home;
  // Declared after home, because its initialiser calls home.file. It is also destroyed first, so
  // TMPDIR is restored while the home still exists.
  test::ScopedEnv tmpdir{"TMPDIR", QFile::encodeName(home.file("tmp"))};
  QString chunk;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Recorder> recorder;
};

TEST_F(TitleOffer, EnoughSpeechIsNamedAndTrimmed) {
  struct Case {
    const char* name;
    int length;
    QString answer;
    // Besides none there are two special values: an empty string means the tool is asked but its
    // answer trims to nothing, and "*" accepts whatever non-empty title fits the limit.
    std::optional<QString> idea;  // none: the tool is not asked
  };
  const QList<Case> cases{
      {"119 characters say too little", 119, "Назва", std::nullopt},
      {"120 characters are enough", 120, "\n\n«Бюджет відділу».\n", QStringLiteral("Бюджет відділу")},
      {"only quotes and stops", 120, "«»..", QString()},
      {"a long line is fitted", 120, "Дуже довга назва наради про бюджет відділу на наступний рік",
       QString("*")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An idea left by the previous case would keep the tool from being asked, as the end of the
    // next test shows.
    recorder->titleIdea.set(QString());
    StandIn cli = recogniser(QString(c.length, u'я'));
    tool->setSteps({StandIn::step(c.answer.toUtf8())});
    tool->clearCalls();
    test::waitDone(offerTitle(*recorder, chunk));
    ASSERT_EQ(cli.calls().size(), 1);
    // Chopping 4 characters removes ".aac", which leaves the path a transcript beside the chunk
    // would be built from.
    EXPECT_NE(cli.calls()[0].after("-of"), chunk.chopped(4)) << "a copy is recognised, not the chunk";
    EXPECT_TRUE(tempEntries().isEmpty()) << "the work folder goes";
    EXPECT_FALSE(QFile::exists(home.file("audio/tmp/1.txt")));
    if (!c.idea) {
      EXPECT_TRUE(tool->calls().isEmpty());
      EXPECT_TRUE(recorder->titleIdea().isEmpty());
      continue;
    }
    ASSERT_EQ(tool->calls().size(), 1);
    EXPECT_EQ(tool->calls()[0].argv.value(1), offerPrompt());
    EXPECT_TRUE(
        offerPrompt().endsWith(" Це початок наради. Дай їй назву: до 5 слів і не більше 40 знаків, про що "
                               "вона по суті. Поверни лише назву, без лапок і крапки."));
    EXPECT_EQ(QString::fromUtf8(tool->calls()[0].stdinData), QString(c.length, u'я'));
    if (*c.idea == "*") {
      EXPECT_FALSE(recorder->titleIdea().isEmpty());
      // The prompt asks for 40 characters but up to 44 are accepted. The answer in this case has
      // 59, so it has to be cut.
      EXPECT_LE(graphemeCount(recorder->titleIdea()), 44);
    } else {
      EXPECT_EQ(recorder->titleIdea(), *c.idea);
    }
  }
}

TEST_F(TitleOffer, AnAnswerForAStoppedOrAnEarlierRecordingIsDropped) {
  StandIn cli = recogniser(QString(200, u'я'));
  tool->setSteps({StandIn::gated("answer", StandIn::step("Назва"))});

  struct Case {
    const char* name;
    std::optional<QDateTime> afterwards;
  };
  const QList<Case> cases{
      {"stopped", std::nullopt},
      {"a new recording began", QDateTime::currentDateTime().addSecs(60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->started.set(QDateTime::currentDateTime());
    tool->clearCalls();
    auto offer = offerTitle(*recorder, chunk);
    // The change of started must fall between the question and the answer. Without this wait it
    // could come before the tool is asked, and the case would test something else.
    ASSERT_TRUE(tool->waitForCalls(1, 30000));
    recorder->started.set(c.afterwards);
    tool->openGate("answer");
    test::waitDone(std::move(offer));
    EXPECT_TRUE(recorder->titleIdea().isEmpty());
  }

  // A title proposed meanwhile is not replaced by a later recognition.
  recorder->started.set(QDateTime::currentDateTime());
  // The tool's step is still gated here, but that holds nothing up: with an idea present, the job
  // ends without asking.
  recorder->titleIdea.set("Вже є");
  tool->clearCalls();
  test::waitDone(offerTitle(*recorder, chunk));
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_EQ(recorder->titleIdea(), "Вже є");
}

TEST(TitleOfferHook, TheRealRecorderOffersItsClosedChunks) {
  // The hook comes with the real seams only. Default seams leave it empty, so a recorder built
  // from them, like the fixture's, has no offerTitle hook of its own.
  EXPECT_TRUE(realRecorderSeams().offerTitle);
  Recorder plain{RecorderSeams{}};
  EXPECT_FALSE(plain.offerTitle);
}

}  // namespace
}  // namespace nork
