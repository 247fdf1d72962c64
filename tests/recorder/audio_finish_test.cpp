// Joining, mixing and finishing a recording's material, checked on real files:
// bytes for the join, decoded audio (codec, channels, length, level over time)
// for the mix.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include "core/constants.h"
#include "core/file_moves.h"
#include "finish_fixture.h"
#include "library/meeting_files.h"
#include "recorder/audio_finish.h"

namespace nork::test {
namespace {

using nork::AudioFinish::finish;
using nork::AudioFinish::join;

const QString keptText =
    QStringLiteral("Не вдалося звести шматки, вони збережені й зведуться при наступному запуску");

// The made file's name, or the failure in a form a failed comparison shows.
QString named(const Result<QString>& made) {
  return made ? *made : "failed: " + made.error();
}

QByteArray randomBytes(qsizetype size, quint32 seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  QRandomGenerator gen(seed);
  for (char& c : bytes) c = char(gen.generate() & 0xFF);
  return bytes;
}

QStringList joinLeftovers(const QString& folder) {
  return QDir(folder).entryList({".join-*"}, QDir::Files | QDir::Hidden);
}

// What a finished M4A must be: AAC in an MPEG-4 file, stereo, of the given
// length, and at each window the level the two tracks give together.
struct Window {
  double from, to, rms;
};
void expectMix(const QString& path, double seconds, const std::vector<Window>& windows) {
  const QByteArray head = readBytes(path).left(8);
  EXPECT_EQ(head.mid(4, 4), QByteArray("ftyp")) << "not an MPEG-4 file";
  const auto decoded = decodeAudio(path);
  ASSERT_TRUE(decoded) << path.toStdString();
  EXPECT_EQ(decoded->codec, "aac");
  EXPECT_EQ(decoded->pcm.channels, 2);
  EXPECT_NEAR(decoded->pcm.seconds(), seconds, 0.12);
  for (const Window& w : windows)
    EXPECT_NEAR(decoded->pcm.rms(w.from, w.to), w.rms, w.rms * 0.15 + 0.01)
        << "window " << w.from << "–" << w.to << " s";
}

// ---------------------------------------------------------------- join

TEST_F(FinishTest, JoinConcatenatesBytesInOrderAndRemovesTheSources) {
  // The first chunk spans several copy blocks.
  const QByteArray x = randomBytes(2 * 1024 * 1024 + 123, 1);
  const QByteArray y = "YYYY";
  const QString c1 = home.write("audio-in/a.p001.aac", x);
  const QString c2 = home.write("audio-in/a.p002.aac", y);

  ASSERT_TRUE(join({c1, c2}, mic()));
  EXPECT_EQ(readBytes(mic()), x + y);
  EXPECT_FALSE(QFile::exists(c1));
  EXPECT_FALSE(QFile::exists(c2));
  EXPECT_TRUE(joinLeftovers(tmp()).isEmpty());
}

TEST_F(FinishTest, JoinThatFailsKeepsEverySource) {
  struct Case {
    const char* name;
    bool destinationExists;
    QString brokenSource;  // inserted between the two good chunks
  };
  const std::vector<Case> cases{
      {"missing chunk", false, home.file("nowhere.p002.aac")},
      {"unreadable chunk", false, "/proc/self/mem"},  // opens, then every read fails
      {"destination exists", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString c1 = home.write("in/a.p001.aac", "first");
    const QString c3 = home.write("in/a.p003.aac", "third");
    QStringList sources{c1, c3};
    if (!c.brokenSource.isEmpty()) sources.insert(1, c.brokenSource);
    QFile::remove(mic());
    if (c.destinationExists) home.write("audio-dest", "earlier");
    const QString destination = c.destinationExists ? home.file("audio-dest") : mic();

    EXPECT_FALSE(join(sources, destination));
    EXPECT_EQ(readBytes(c1), "first");
    EXPECT_EQ(readBytes(c3), "third");
    if (c.destinationExists)
      EXPECT_EQ(readBytes(destination), "earlier");
    else
      EXPECT_FALSE(QFile::exists(destination));
    EXPECT_TRUE(joinLeftovers(tmp()).isEmpty());
    EXPECT_TRUE(joinLeftovers(home.path()).isEmpty());
  }
}

TEST(AudioFinishNames, MovesNeverReplaceAndChunksAreNumbered) {
  TempHome home;
  const QString from = home.write("a", "new");
  const QString to = home.write("b", "old");
  EXPECT_FALSE(nork::renameNoReplace(from, to));
  EXPECT_EQ(readBytes(to), "old");
  EXPECT_EQ(readBytes(from), "new");
  EXPECT_TRUE(nork::renameNoReplace(from, home.file("c")));
  EXPECT_EQ(readBytes(home.file("c")), "new");
  EXPECT_FALSE(QFile::exists(from));

  using nork::AudioFinish::chunkNumber;
  EXPECT_EQ(chunkNumber("20260307 101500-Nork.p001.aac"), 1);
  EXPECT_EQ(chunkNumber("20260307 101500-Nork.p1000.aac"), 1000);
  EXPECT_EQ(chunkNumber("20260307 101500-Nork.mic.aac"), std::nullopt);
  EXPECT_EQ(chunkNumber("20260307 101500-Nork.p01x.aac"), std::nullopt);
  EXPECT_EQ(chunkNumber("20260307 101500-Nork.p.aac"), std::nullopt);
}

// ---------------------------------------------------------------- finish without mixing

TEST_F(FinishTest, MicrophoneAloneBecomesTheRecordingUnchanged) {
  // Not audible: a system track is dropped unmixed. Audible without a track:
  // nothing to mix.
  for (const bool audible : {false, true}) {
    SCOPED_TRACE(audible ? "audible, no system track" : "silent system track");
    QDir(audioDir()).removeRecursively();
    QDir().mkpath(tmp());
    const QStringList chunks = writeMicChunks();
    const QByteArray joined = readBytes(chunks[0]) + readBytes(chunks[1]);
    if (!audible) writeSysTrack();

    EXPECT_EQ(named(finish(chunks, base, tmp(), audible, 1.0)), base + ".aac");
    EXPECT_EQ(readBytes(inAudio(base + ".aac")), joined);  // never re-encoded
    EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(", ").toStdString();
    const auto decoded = decodeAudio(inAudio(base + ".aac"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->codec, "aac");
    EXPECT_NEAR(decoded->pcm.seconds(), 6.0, 0.1);
    EXPECT_NEAR(decoded->pcm.rms(0.5, 5.5), micOnlyRms, 0.03);
  }
}

TEST_F(FinishTest, ContinuesFromAJoinedMicrophoneFile) {
  put(mic(), "joined earlier");
  EXPECT_EQ(named(finish({}, base, tmp(), true, 0)), base + ".aac");
  EXPECT_EQ(readBytes(inAudio(base + ".aac")), "joined earlier");
}

TEST_F(FinishTest, FailureLeavesAllMaterialInPlace) {
  struct Case {
    const char* name;
    bool micExists, missingChunk, finalNameTaken;
  };
  const std::vector<Case> cases{
      {"chunks with an existing microphone file", true, false, false},
      {"a listed chunk is missing", false, true, false},
      {"the final name is taken", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(audioDir()).removeRecursively();
    QDir().mkpath(tmp());
    QStringList chunks{put(chunk(1), "one"), put(chunk(2), "two")};
    if (c.missingChunk) chunks.insert(1, inTmp(base + ".p009.aac"));
    if (c.micExists) put(mic(), "mic");
    if (c.finalNameTaken) put(inAudio(base + ".aac"), "other");
    writeSysTrack();
    const QStringList before = tmpEntries();

    EXPECT_EQ(finish(chunks, base, tmp(), true, 0).error(), keptText);
    if (!c.finalNameTaken) {
      EXPECT_EQ(tmpEntries(), before);
      EXPECT_EQ(readBytes(chunk(1)), "one");
      EXPECT_EQ(readBytes(chunk(2)), "two");
    } else {
      // Joined, but neither the mix (no audio in the chunks) nor the move went through.
      EXPECT_EQ(readBytes(mic()), "onetwo");
      EXPECT_EQ(readBytes(inAudio(base + ".aac")), "other");
    }
    EXPECT_TRUE(QFile::exists(sys()));
    EXPECT_FALSE(QFile::exists(inAudio(base + ".m4a")));
    EXPECT_TRUE(joinLeftovers(tmp()).isEmpty());
  }
}

TEST_F(FinishTest, NothingRecordedIsToldAndLeavesNothing) {
  put(chunk(1), "");
  writeSysTrack();
  ASSERT_TRUE(
      nork::AudioFinish::writeSysTrackInfo(nork::AudioFinish::sysInfoPath(tmp(), base), {0.4, 0.0002}));

  EXPECT_EQ(finish({chunk(1)}, base, tmp(), false, 0.4).error(),
            "Запис порожній: мікрофон не дав звуку. Перевірте вхід у Налаштуваннях системи");
  EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(", ").toStdString();
  EXPECT_TRUE(audioEntries().isEmpty());
}

// ---------------------------------------------------------------- mixing

TEST_F(FinishTest, MixPlacesTheSystemTrackAtItsOffsetAtFullLevel) {
  struct Case {
    double offset;
    double seconds;
    std::vector<Window> windows;
  };
  // Microphone: 0–6 s. System tone: 3–5 s of its own track.
  const std::vector<Case> cases{
      {+2.5,
       7.5,
       {{1.0, 2.0, micOnlyRms}, {3.0, 5.3, micOnlyRms}, {5.65, 5.95, bothRms}, {6.3, 7.3, sysOnlyRms}}},
      {-2.5, 6.05, {{0.7, 2.3, bothRms}, {2.8, 5.8, micOnlyRms}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    QDir(audioDir()).removeRecursively();
    QDir().mkpath(tmp());
    const QStringList chunks = writeMicChunks();
    writeSysTrack();
    ASSERT_TRUE(
        nork::AudioFinish::writeSysTrackInfo(nork::AudioFinish::sysInfoPath(tmp(), base), {c.offset, 0.5}));

    ASSERT_EQ(named(finish(chunks, base, tmp(), true, c.offset)), base + ".m4a");
    expectMix(inAudio(base + ".m4a"), c.seconds, c.windows);
    EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(", ").toStdString();
    EXPECT_EQ(audioEntries(), QStringList{base + ".m4a"});
  }
}

// The far side of a call outlives a failed mix: the track moves beside the
// recording as an audio file of its own, which the meeting lists among its audio.
TEST_F(FinishTest, AudibleSystemTrackOutlivesAFailedMix) {
  enum class Kept { dropped, inAudio, inTmp };
  struct Case {
    const char* name;
    QByteArray sysBytes;  // empty: the real track
    double offset;
    bool nameTaken;  // a file of the kept track's name is in the audio folder already
    Kept kept;
  };
  const std::vector<Case> cases{
      {"track shorter than the cut", {}, -6.0, false, Kept::inAudio},
      {"track that does not decode", "not audio at all", 0, false, Kept::inAudio},
      {"kept track's name taken", "not audio at all", 0, true, Kept::inTmp},
      {"empty track file", "", 0, false, Kept::dropped},
  };
  const QString kept = base + ".sys.caf";
  const QString stem = QString::fromUtf16(u"2026-03-07 10-15 — Запис Nork 101500");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(audioDir()).removeRecursively();
    QDir().mkpath(tmp());
    const QStringList chunks = writeMicChunks();
    const QByteArray joined = readBytes(chunks[0]) + readBytes(chunks[1]);
    if (c.sysBytes.isNull())
      writeSysTrack();
    else
      put(sys(), c.sysBytes);
    ASSERT_TRUE(
        nork::AudioFinish::writeSysTrackInfo(nork::AudioFinish::sysInfoPath(tmp(), base), {c.offset, 0.5}));
    if (c.nameTaken) put(inAudio(kept), "older");
    const QByteArray sysBefore = readBytes(sys());

    EXPECT_EQ(named(finish(chunks, base, tmp(), true, c.offset)), base + ".aac");
    EXPECT_EQ(readBytes(inAudio(base + ".aac")), joined);
    EXPECT_FALSE(QFile::exists(mic()));
    EXPECT_FALSE(QFile::exists(inTmp(base + ".mix.m4a")));
    switch (c.kept) {
      case Kept::dropped:
        EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(", ").toStdString();
        EXPECT_EQ(audioEntries(), QStringList{base + ".aac"});
        break;
      case Kept::inAudio: {
        EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(", ").toStdString();
        EXPECT_EQ(audioEntries(), (QStringList{base + ".aac", kept}));
        EXPECT_EQ(readBytes(inAudio(kept)), sysBefore);
        // Listed with the meeting's audio, so the player, removal and the
        // transcriber's failure banner all take it.
        QStringList audio;
        for (const TrashPart& part : trashParts(stem))
          if (part.to == "audio") audio << part.from;
        audio.sort();
        EXPECT_EQ(audio, (QStringList{inAudio(base + ".aac"), inAudio(kept)}));
        EXPECT_TRUE(audioExts.contains(QFileInfo(kept).suffix())) << "a file the transcriber takes";
        break;
      }
      case Kept::inTmp:
        EXPECT_EQ(readBytes(sys()), sysBefore) << "never replaces what is there";
        EXPECT_EQ(readBytes(inAudio(kept)), "older");
        break;
    }
  }
}

TEST_F(FinishTest, SystemTrackAloneBecomesTheRecordingWhenTheMicrophoneGaveNothing) {
  put(chunk(1), "");
  writeSysTrack();

  ASSERT_EQ(named(finish({chunk(1)}, base, tmp(), true, 1.5)), base + ".m4a");
  expectMix(inAudio(base + ".m4a"), 5.0, {{0.3, 2.7, 0.0}, {3.2, 4.8, sysOnlyRms}});
  EXPECT_TRUE(tmpEntries().isEmpty()) << tmpEntries().join(", ").toStdString();
}

TEST_F(FinishTest, FinishLaterDeliversTheResult) {
  const QStringList chunks = writeMicChunks();
  QFuture<Result<QString>> done = nork::AudioFinish::finishLater(chunks, base, tmp(), false, 0);
  done.waitForFinished();
  EXPECT_EQ(named(done.result()), base + ".aac");
}

}  // namespace
}  // namespace nork::test
