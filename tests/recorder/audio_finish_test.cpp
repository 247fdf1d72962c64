// Joining, mixing and finishing a recording's material, checked on real files:
// bytes for the join, decoded audio (codec, channels, length, level over time)
// for the mix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <cstring>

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

// ---------------------------------------------------------------- the process's end

// A FIFO in place of a file of the recording: its reader gets the bytes the
// test feeds, then waits in a read for as long as the test holds it.
class HeldFifo {
 public:
  HeldFifo(QString path, QByteArray bytes) : path_(std::move(path)), bytes_(std::move(bytes)) {
    // Open for writing without waiting for the reader, which then never waits to open it.
    if (::mkfifo(QFile::encodeName(path_).constData(), 0600) == 0)
      fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~HeldFifo() { drop(); }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Feeds what the pipe takes; true once the reader has taken every byte.
  bool drained() {
    while (fed_ < bytes_.size()) {
      const ssize_t n = ::write(fd_, bytes_.constData() + fed_, size_t(bytes_.size() - fed_));
      if (n <= 0) break;
      fed_ += n;
    }
    int queued = -1;
    return fed_ == bytes_.size() && ::ioctl(fd_, FIONREAD, &queued) == 0 && queued == 0;
  }
  // The reader, which has it open, comes to the end of the file.
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // The same where the reader may not have opened it yet: it then finds
  // nothing rather than a FIFO without a writer, which it would wait on for ever.
  void drop() {
    if (fd_ >= 0) QFile::remove(path_);
    release();
  }

 private:
  QString path_;
  QByteArray bytes_;
  qsizetype fed_ = 0;
  int fd_ = -1;
};

// A process that ends while a finish's thread cannot get to let go (here it
// waits in a read of its input; on a starved core it simply does not run)
// removes the file being made itself, and keeps what the recording is made of.
TEST_F(FinishTest, CallOffAndWaitLeavesNoHalfMadeFileWhileTheFinishIsStuckInARead) {
  const QString chunkFile = home.file("feed.aac");
  writeAudio(chunkFile, nork::ffmpeg::AudioFormat::Adts, micChunkAudio());
  const QString cafFile = home.file("feed.caf");
  writeAudio(cafFile, nork::ffmpeg::AudioFormat::Caf16, sysTrackAudio());
  const QByteArray caf = readBytes(cafFile);
  // 16-bit stereo at 48 kHz after the header; the data chunk's tag, size and edit count end it.
  const qsizetype header = caf.size() - sysTrackAudio().frames() * 4;
  ASSERT_EQ(caf.mid(header - 16, 4), "data");

  struct Case {
    const char* name;
    QString of;            // the recording's base
    bool chunkHeld;        // the second chunk is held, else the system track
    QByteArray fed;        // what the held file gives before it is held
    QString halfMade;      // in tmp
    QStringList material;  // in tmp, before and after
  };
  const QString joining = QStringLiteral("Нарада — з'єднання шматків");
  const QString mixing = QStringLiteral("Нарада — зведення доріжок");
  const std::vector<Case> cases{
      {"a join reading its second chunk",
       joining,
       true,
       readBytes(chunkFile),
       ".join-*.part",
       {joining + ".p001.aac", joining + ".p002.aac"}},
      // Four of five seconds: the mix codes its first blocks, then waits for the rest of a block.
      {"a mix reading the system track",
       mixing,
       false,
       caf.left(header + 4 * 48000 * 4),
       mixing + ".mix.m4a",
       {mixing + ".mic.aac", mixing + ".sys.caf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto resume = qScopeGuard([] { nork::AudioFinish::resumeAfterCallOff(); });
    QStringList chunks;
    if (c.chunkHeld) {
      chunks << put(chunk(1, c.of), readBytes(chunkFile)) << chunk(2, c.of);
    } else {
      chunks = writeMicChunks(c.of);
    }
    HeldFifo held(c.chunkHeld ? chunk(2, c.of) : inTmp(c.of + ".sys.caf"), c.fed);
    ASSERT_TRUE(held.ok()) << std::strerror(errno);
    QFuture<Result<QString>> finishing = nork::AudioFinish::finishLater(chunks, c.of, tmp(), true, 0);
    // Released before it is waited for, whatever failed.
    const auto ended = qScopeGuard([&] {
      held.drop();
      finishing.waitForFinished();
    });
    const auto halfMade = [&] { return QDir(tmp()).entryList({c.halfMade}, QDir::Files | QDir::Hidden); };
    // Its thread has taken every byte it will get: it waits in a read and
    // cannot see the call-off until the read returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.drained() && !halfMade().isEmpty(); }, 60000))
        << tmpEntries().join(", ").toStdString();

    nork::AudioFinish::callOffAndWait(50);
    EXPECT_TRUE(halfMade().isEmpty()) << "a half-made file stays behind";
    for (const QString& name : c.material) EXPECT_TRUE(QFile::exists(inTmp(name))) << name.toStdString();

    held.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finishing.isFinished(); }, 60000));
    EXPECT_EQ(finishing.result().error(), keptText);
    EXPECT_TRUE(halfMade().isEmpty()) << "made again after the call-off";
    for (const QString& name : c.material) EXPECT_TRUE(QFile::exists(inTmp(name))) << name.toStdString();
    EXPECT_TRUE(audioEntries().filter(c.of).isEmpty()) << audioEntries().join(", ").toStdString();
  }
}

}  // namespace
}  // namespace nork::test
