// A report printed by a program that runs as root, with none of the web
// engine's switches set by hand, while a meeting records: the engine starts
// without its sandbox, and neither the program nor the recording ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

#include "core/defaults.h"
#include "core/globals.h"
#include "pdf/pdf_maker.h"
#include "pdf_print.h"
#include "recorder/recorder.h"
#include "support/audio_fixtures.h"
#include "support/pulse_daemon.h"
#include "support/recorder_peer.h"

namespace nork::test {
namespace {

TEST(PdfAsRoot, TheReportIsPrintedAndTheRecordingGoesOn) {
  if (geteuid() != 0) GTEST_SKIP() << "only a program run as root meets the engine's refusal";
  if (!PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
  TempHome home;
  home.installGlobals();
  openDefaults()->setValue("partMinutes", 1);
  const QString micTone = home.file("мікрофон — нарада.wav");
  writeAudio(micTone, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 120.0, 440, 0.3));

  // As a user's root shell starts it: the sandbox is on unless the program turns it off.
  ScopedEnv sandbox{"QTWEBENGINE_DISABLE_SANDBOX", QByteArray()};
  ScopedEnv flags{"QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu"};
  ScopedEnv cache{"XDG_CACHE_HOME", QFile::encodeName(TempHome::processRoot() + "/home/.cache")};
  ScopedEnv data{"XDG_DATA_HOME", QFile::encodeName(TempHome::processRoot() + "/home/.local/share")};

  RecorderSeams seams = realRecorderSeams();
  seams.secondsPerMinute = 1;
  seams.play = [](const QString&) {};
  seams.badge = [](const QString&) {};
  Recorder r(seams);
  pulse.play("mic", micTone);
  ASSERT_TRUE(pulse.waitForSound("micsrc"));
  r.toggle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.started() && r.part() >= 1; }, 30000))
      << r.error().toStdString();

  const QString dest = home.file("Звіт наради — бюджет.pdf");
  std::optional<bool> printed;
  startPdf(
      dest,
      [](const QString&) { return QStringLiteral("<!doctype html><meta charset=\"utf-8\"><h1>Звіт</h1>"); },
      [&](bool ok) { printed = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return printed.has_value(); }, 120000));
  EXPECT_TRUE(*printed);
  EXPECT_GT(QFileInfo(dest).size(), 0);

  // The recording went on through the printing and goes on after it.
  EXPECT_TRUE(r.started());
  const int part = r.part();
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.part() > part; }, 30000)) << "the chunks stopped rotating";
  r.stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !r.joining(); }, 60000));
  EXPECT_TRUE(r.error().isEmpty()) << r.error().toStdString();
  EXPECT_TRUE(QFileInfo(globals().audioDir + "/" + r.name).size() > 0);
}

}  // namespace
}  // namespace nork::test
