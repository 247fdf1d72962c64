#pragma once
// A temporary home with the recorder's folders, and the audio of a short call:
// a microphone tone in ADTS chunks and a system track with a louder tone at 3 s.

#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QString>

#include "core/globals.h"
#include "support/audio_fixtures.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace nork::test {

inline const Pcm& micChunkAudio() {  // 3 s, mono, RMS 0.212
  static const Pcm pcm = tone(44100, 1, 3.0, 440, 0.3);
  return pcm;
}
inline const Pcm& sysTrackAudio() {  // 5 s, stereo: silent, then a tone from 3 s (RMS 0.354)
  static const Pcm pcm = silence(48000, 2, 3.0) + tone(48000, 2, 2.0, 1000, 0.5);
  return pcm;
}
constexpr double micOnlyRms = 0.212;
constexpr double sysOnlyRms = 0.354;
constexpr double bothRms = 0.412;  // unrelated tones add by power

class FinishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    ASSERT_TRUE(QDir().mkpath(tmp()));
    ASSERT_TRUE(QDir().mkpath(home.file("run")));
  }

  QString audioDir() const { return nork::globals().audioDir; }
  QString tmp() const { return audioDir() + "/tmp"; }
  QString inTmp(const QString& name) const { return tmp() + "/" + name; }
  QString inAudio(const QString& name) const { return audioDir() + "/" + name; }
  QString chunk(int n, const QString& of = {}) const {
    return inTmp((of.isEmpty() ? base : of) + QString::asprintf(".p%03d.aac", n));
  }
  // Writes a file at an absolute path under the home.
  QString put(const QString& path, const QByteArray& bytes) const {
    return home.write(QDir(home.path()).relativeFilePath(path), bytes);
  }
  QString mic() const { return inTmp(base + ".mic.aac"); }
  QString sys() const { return inTmp(base + ".sys.caf"); }

  // Two 3-second chunks of the microphone tone; returns their paths in order.
  QStringList writeMicChunks(const QString& of = {}) const {
    QStringList chunks{chunk(1, of), chunk(2, of)};
    for (const QString& c : chunks) writeAudio(c, nork::ffmpeg::AudioFormat::Adts, micChunkAudio());
    return chunks;
  }
  void writeSysTrack(const QString& of = {}) const {
    writeAudio(inTmp((of.isEmpty() ? base : of) + ".sys.caf"), nork::ffmpeg::AudioFormat::Caf16,
               sysTrackAudio());
  }
  QStringList tmpEntries() const {
    return QDir(tmp()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
  QStringList audioEntries() const {
    return QDir(audioDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  TempHome home;
  ScopedEnv runtime{"XDG_RUNTIME_DIR", QFile::encodeName(home.file("run"))};
  const QString base = QStringLiteral("20260307 101500-Nork");
};

}  // namespace nork::test
