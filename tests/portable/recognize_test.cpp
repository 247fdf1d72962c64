// Recognition of one audio file with a stand-in whisper-cli: what it is run
// with, when its run counts, and the audio it is given.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtTest/QSignalSpy>

#include "core/globals.h"
#include "portable/recognize.h"
#include "support/audio_fixtures.h"
#include "support/standin.h"
#include "support/temp_home.h"
#include "support/scoped_env.h"

namespace nork::test {
namespace {

// The step pairs the output files with any exit code, so a test can have text asked for and still
// end in failure. `{after:-of}` stands for the argument that follows `-of` in the run's own
// command line, which puts both files beside the input.
QJsonObject writesOutputs(int exitCode = 0) {
  QJsonObject step = StandIn::step("", exitCode);
  step["writeFiles"] = QJsonArray{QJsonObject{{"path", "{after:-of}.txt"}, {"content", "Текст наради\n"}},
                                  QJsonObject{{"path", "{after:-of}.srt"}, {"content", "1\n"}}};
  return step;
}

class RecognizeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    // TMPDIR names this folder. It has to exist for the emptiness checks to mean anything, since
    // QDir also lists a missing folder as empty.
    QDir().mkpath(temp());
    // An input whose name holds two dots; only the last extension goes.
    input = home.file("Записи/2026.03.07 нарада.m4a");
    writeAudio(input, nork::ffmpeg::AudioFormat::M4a, tone(44100, 2, 1.0, 440, 0.3));
    home.write("whisper/models/ggml-large-v3-turbo.bin", "model");
  }

  QString temp() const { return home.file("tmp"); }
  // Hidden entries are counted too, so a leftover with a dot name also fails the tests that expect
  // an empty folder.
  QStringList tempEntries() const {
    return QDir(temp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  StandIn installCli(const QJsonArray& steps) const { return StandIn::install(cliPath(), steps); }
  QString cliPath() const { return home.file("whisper/src/build/bin/whisper-cli"); }

  // Must stay declared before `tmpdir`, whose initializer calls `home.file`; members are built in
  // declaration order and destroyed in reverse.
  TempHome home;
  ScopedEnv tmpdir{"TMPDIR", QFile::encodeName(home.file("tmp"))};
  QString input;
};

TEST_F(RecognizeTest, RunsWhisperOnAConvertedCopyWithTheFixedArguments) {
  StandIn cli = installCli({writesOutputs()});

  EXPECT_TRUE(nork::recognize(input));

  const auto calls = cli.calls();
  ASSERT_EQ(calls.size(), 1);
  const QString base = home.file("Записи/2026.03.07 нарада");
  // The work folder's name differs from run to run, so the path is read from the call itself, used
  // in the expected arguments, and only then checked for its shape.
  const QString wav = calls[0].after("-f");
  EXPECT_EQ(calls[0].argv,
            QStringList({"-m", home.file("whisper/models/ggml-large-v3-turbo.bin"), "-l", "uk", "-t", "8",
                         "-mc", "0", "-f", wav, "-otxt", "-osrt", "-of", base, "-np"}));
  // The temp path is escaped because its characters could otherwise act as pattern syntax. The
  // rest demands a folder named by an upper-case UUID without braces, directly under TMPDIR,
  // holding `a.wav`.
  const QRegularExpression work("^" + QRegularExpression::escape(temp()) +
                                "/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/a\\.wav$");
  EXPECT_TRUE(work.match(wav).hasMatch()) << wav.toStdString();
  EXPECT_TRUE(tempEntries().isEmpty()) << "the work folder is removed";
  EXPECT_TRUE(QFile::exists(base + ".txt"));
  EXPECT_TRUE(QFile::exists(base + ".srt"));
  EXPECT_TRUE(QFile::exists(input));
}

TEST_F(RecognizeTest, LanguageIsPassedOn) {
  StandIn cli = installCli({writesOutputs()});
  EXPECT_TRUE(nork::recognize(input, "en"));
  ASSERT_EQ(cli.calls().size(), 1);
  EXPECT_EQ(cli.calls()[0].after("-l"), "en");
}

TEST_F(RecognizeTest, MissingToolsFailBeforeAnythingIsMade) {
  struct Case {
    const char* name;
    bool installTool, executable, model;
  };
  // Each row takes away exactly one requirement, so a failure can be traced to that one alone.
  for (const Case& c : std::vector<Case>{{"no whisper-cli", false, true, true},
                                         {"whisper-cli not executable", true, false, true},
                                         {"no model", true, true, false}}) {
    SCOPED_TRACE(c.name);
    // The tool installed for the previous row is still on disk and would otherwise satisfy a row
    // that needs it absent.
    QFile::remove(cliPath());
    std::optional<StandIn> cli;
    if (c.installTool) {
      cli = installCli({writesOutputs()});
      // The file stays in place with its execute bits gone, so a check for mere existence would
      // not be enough to pass this row.
      if (!c.executable) QFile::setPermissions(cliPath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    // Nothing puts the model back within the loop, so the row without a model has to come last.
    if (!c.model) QFile::remove(home.file("whisper/models/ggml-large-v3-turbo.bin"));

    EXPECT_FALSE(nork::recognize(input));
    EXPECT_TRUE(tempEntries().isEmpty());
    EXPECT_FALSE(QFile::exists(home.file("Записи/2026.03.07 нарада.txt")));
    if (cli) {
      EXPECT_TRUE(cli->calls().isEmpty());
    }
  }
}

TEST_F(RecognizeTest, UnreadableAudioFailsWithoutRunningWhisper) {
  // Tool and model are both in place, which leaves the audio as the only reason to fail.
  StandIn cli = installCli({writesOutputs()});
  const QString bad = home.write("Записи/зламаний.m4a", "not audio at all");

  EXPECT_FALSE(nork::recognize(bad));
  EXPECT_TRUE(cli.calls().isEmpty());
  EXPECT_TRUE(tempEntries().isEmpty());
  EXPECT_FALSE(QFile::exists(home.file("Записи/зламаний.txt")));
  EXPECT_FALSE(QFile::exists(home.file("Записи/зламаний.srt")));
}

TEST_F(RecognizeTest, OnlyACleanEndWithATextFileCounts) {
  struct Case {
    const char* name;
    QJsonObject step;
    bool earlierText;
    bool expected;
  };
  QJsonObject crash = writesOutputs();
  crash["crash"] = true;
  const std::vector<Case> cases{
      {"status 0, no text written", StandIn::step(""), false, false},
      {"status 0, text from an earlier run", StandIn::step(""), true, true},
      {"status 1 with text written", writesOutputs(1), false, false},
      {"status 1, text from an earlier run", StandIn::step("", 1), true, false},
      {"crashed", crash, false, false},
  };
  const QString text = home.file("Записи/2026.03.07 нарада.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Text left by an earlier row would blur the cases; after this, old text exists only where the
    // row asks for it.
    QFile::remove(text);
    if (c.earlierText) home.write("Записи/2026.03.07 нарада.txt", "earlier");
    StandIn cli = installCli({c.step});
    EXPECT_EQ(nork::recognize(input), c.expected);
    EXPECT_EQ(cli.calls().size(), 1);
    EXPECT_TRUE(tempEntries().isEmpty());
  }
}

TEST_F(RecognizeTest, HungWhisperIsStoppedAndFails) {
  QJsonObject hang = writesOutputs();
  hang["sleepMs"] = 60000;
  StandIn cli = installCli({hang});
  // Starting from the standard tools keeps the paths as `recognize` would use them and changes the
  // time limit alone.
  RecognizeTools tools = nork::recognizeTools();
  // Time enough for the tool to start even on a busy machine, far below its hang.
  tools.timeout = std::chrono::milliseconds(5000);

  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(nork::recognizeWith(input, "uk", tools));
  EXPECT_LT(clock.elapsed(), 50000);
  EXPECT_EQ(cli.calls().size(), 1);
  EXPECT_TRUE(tempEntries().isEmpty());
  EXPECT_FALSE(QFile::exists(home.file("Записи/2026.03.07 нарада.txt")));
}

TEST_F(RecognizeTest, RecognizeLaterKeepsTheCallingThreadFree) {
  const StandIn cli = installCli({StandIn::gated("answer", writesOutputs())});

  QFutureWatcher<bool> watcher;
  // The spy is attached before the future is set, so the finish signal cannot be missed.
  QSignalSpy finished(&watcher, &QFutureWatcher<bool>::finished);
  // The run cannot end before the gate opens: a call that waited for it would never return.
  watcher.setFuture(nork::recognizeLater(input));
  EXPECT_FALSE(watcher.isFinished());
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start(20);
  ASSERT_TRUE(cli.waitForCalls(1, 60000));
  // At 20 ms a tick, more than five ticks take roughly 120 ms of a running event loop. The check
  // after it shows that the run was still held at the gate all that time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 5; }, 60000)) << "the event loop keeps running meanwhile";
  EXPECT_FALSE(watcher.isFinished());
  cli.openGate("answer");
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_TRUE(watcher.result());
}

// ---------------------------------------------------------------- the converted audio

quint16 le16(const QByteArray& b, int at) {
  // There is no bounds check here, so the caller has to verify the length first.
  return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 le32(const QByteArray& b, int at) {
  return qFromLittleEndian<quint32>(b.constData() + at);
}

TEST_F(RecognizeTest, ConvertsAnyAudioTo16kMono16BitWave) {
  struct Case {
    const char* name;
    nork::ffmpeg::AudioFormat format;
    Pcm audio;
  };
  // Together the rows cover mixing two channels down to one and resampling from two different
  // rates.
  const std::vector<Case> cases{
      {"stereo 48 kHz CAF", nork::ffmpeg::AudioFormat::Caf16, tone(48000, 2, 2.0, 440, 0.5)},
      {"mono 44.1 kHz ADTS", nork::ffmpeg::AudioFormat::Adts, tone(44100, 1, 2.0, 440, 0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString source = home.file("in.src");
    const QString wav = home.file("a.wav");
    // Without this, the second row could pass on the file the first one wrote.
    QFile::remove(wav);
    writeAudio(source, c.format, c.audio);

    const auto seconds = nork::convertForRecognition(source, wav);
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 2.0, 0.1);

    const QByteArray bytes = readBytes(wav);
    // 44 bytes is the RIFF header (12), a 16-byte format chunk with its own header (24) and the
    // data chunk's header (8). It covers every fixed offset read below, the last ending at byte
    // 36.
    ASSERT_GE(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), "RIFF");
    // Bytes 4 to 7 hold a size and are skipped. Finding the format chunk right after `WAVE` is
    // what makes the offsets below valid.
    EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le16(bytes, 20), 1) << "integer PCM";
    EXPECT_EQ(le16(bytes, 22), 1) << "one channel";
    EXPECT_EQ(le32(bytes, 24), 16000u);
    EXPECT_EQ(le16(bytes, 34), 16) << "bits per sample";

    const auto decoded = decodeAudio(wav);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->codec, "pcm_s16le");
    EXPECT_NEAR(decoded->pcm.seconds(), 2.0, 0.1);
    // Channels are averaged, not summed or scaled down.
    EXPECT_NEAR(decoded->pcm.rms(0.2, 1.8), 0.354, 0.03);
  }
  // Unreadable input gives an empty result and must leave no partial output behind.
  EXPECT_FALSE(nork::convertForRecognition(home.write("junk.m4a", "junk"), home.file("b.wav")));
  EXPECT_FALSE(QFile::exists(home.file("b.wav")));
}

}  // namespace
}  // namespace nork::test
