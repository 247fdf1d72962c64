#include "recorder/audio_finish.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QSet>
#include <QtCore/QThread>
#include <QtCore/QUuid>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#include <cerrno>

#include "core/file_moves.h"
#include "core/globals.h"
#include "core/json_codec.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "platform/ffmpeg/audio_file.h"
#include "recorder/instance_lock.h"
#include "recorder/recording_names.h"

namespace nork::AudioFinish {

namespace {

std::atomic<bool> offCalled{false};
// Finishes under way, for a process that must end without waiting on them.
std::atomic<int> underWay{0};
struct UnderWay {
  UnderWay() { underWay.fetch_add(1); }
  ~UnderWay() { underWay.fetch_sub(1); }
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;
};

// The files joins and mixes are making. A process that ends without waiting
// for them removes them itself: a thread starved of CPU, or stuck in a read,
// would not get to drop its own before the process is gone.
struct MakingFiles {
  std::mutex lock;
  std::vector<QString> paths;
  bool swept = false;  // once set, no file is made any more
};

MakingFiles& makingFiles() {
  // Never destroyed: a pool thread may still register while the process ends.
  static auto* files = new MakingFiles;
  return *files;
}

// Keeps `path` registered while it is being made; moved into place or
// removed by then, it is no longer ours.
class Making {
 public:
  explicit Making(QString path) : path_(std::move(path)) {
    MakingFiles& files = makingFiles();
    const std::lock_guard locked(files.lock);
    files.paths.push_back(path_);
  }
  ~Making() {
    MakingFiles& files = makingFiles();
    const std::lock_guard locked(files.lock);
    files.paths.erase(std::find(files.paths.begin(), files.paths.end(), path_));
  }
  Making(const Making&) = delete;
  Making& operator=(const Making&) = delete;

  // Creates the file through `create` unless the sweep has run: a file
  // created after it would outlive the process.
  template <typename Create>
  bool create(Create&& create) {
    MakingFiles& files = makingFiles();
    const std::lock_guard locked(files.lock);
    return !files.swept && create();
  }

 private:
  QString path_;
};

constexpr qint64 copyBlock = 1 << 20;
// About 1.5 s at a time: few calls into the decoders, little memory.
constexpr qint64 mixBlock = 1 << 16;

QString under(const QString& folder, const QString& name) {
  return folder + QLatin1Char('/') + name;
}

// The system track, delayed by `delay` frames of silence, with its first block
// already read so that an empty remainder is known before anything is written.
class DelayedTrack {
 public:
  DelayedTrack(ffmpeg::AudioReader& reader, qint64 delay, int channels)
      : reader_(reader), delay_(delay), channels_(channels), held_(size_t(mixBlock) * size_t(channels)) {}

  // False when nothing of the track is left.
  bool prime() {
    heldFrames_ = reader_.read(held_.data(), mixBlock);
    return heldFrames_ > 0;
  }

  // Fills up to `frames` frames; fewer only at the end. -1 on a read error.
  qint64 fill(float* out, qint64 frames) {
    qint64 done = 0;
    const qint64 silent = std::min(delay_, frames);
    std::fill(out, out + silent * channels_, 0.0f);
    delay_ -= silent;
    done += silent;
    const qint64 fromHeld = std::min(heldFrames_ - heldAt_, frames - done);
    if (fromHeld > 0) {
      std::copy_n(held_.data() + heldAt_ * channels_, fromHeld * channels_, out + done * channels_);
      heldAt_ += fromHeld;
      done += fromHeld;
    }
    if (done < frames) {
      const qint64 n = reader_.read(out + done * channels_, frames - done);
      if (n < 0) return -1;
      done += n;
    }
    return done;
  }

 private:
  ffmpeg::AudioReader& reader_;
  qint64 delay_;
  int channels_;
  std::vector<float> held_;
  qint64 heldFrames_ = 0;
  qint64 heldAt_ = 0;
};

// Sums the microphone (when given) and the system track, placed as `offset`
// says, into an M4A file. Levels stay as recorded: no gain, no normalisation.
bool mixInto(const QString* micPath, const QString& sysPath, double offset, const QString& destination) {
  ffmpeg::AudioReader mic;
  ffmpeg::AudioReader sys;
  if ((micPath && !mic.open(*micPath)) || !sys.open(sysPath)) return false;
  const int rate = micPath ? mic.sourceRate() : sys.sourceRate();
  const int channels = std::min(2, std::max(micPath ? mic.sourceChannels() : 0, sys.sourceChannels()));
  if (micPath) mic.setOutput(rate, channels);
  sys.setOutput(rate, channels);

  const qint64 skip = offset < 0 ? std::llround(-offset * rate) : 0;
  const qint64 delay = offset > 0 ? std::llround(offset * rate) : 0;
  if (sys.skip(skip) != skip) return false;
  DelayedTrack sysTrack(sys, delay, channels);
  if (!sysTrack.prime()) return false;

  ffmpeg::AudioWriter writer;
  // A quit calls the pieces under way off as well, not only the next block.
  writer.setCalledOff(&calledOff);
  // The AAC encoder codes on one thread only; pieces of the file are coded
  // side by side, short enough that a mix called off at quit lets go at once.
  writer.setThreads(QThread::idealThreadCount(), qint64(rate) * 10);
  Making making(destination);
  if (!making.create([&] { return writer.open(destination, ffmpeg::AudioFormat::M4a, rate, channels); })) {
    QFile::remove(destination);
    return false;
  }
  const size_t samples = size_t(mixBlock) * size_t(channels);
  std::vector<float> micBlock(samples), sysBlock(samples), out(samples);
  bool ok = true;
  for (;;) {
    const qint64 m = micPath ? mic.read(micBlock.data(), mixBlock) : 0;
    const qint64 s = sysTrack.fill(sysBlock.data(), mixBlock);
    if (m < 0 || s < 0) {
      ok = false;
      break;
    }
    const qint64 frames = std::max(m, s);
    if (frames == 0) break;
    if (calledOff()) {
      // The pieces under way are dropped, not finished into a file.
      QFile::remove(destination);
      return false;
    }
    const qint64 both = std::min(m, s) * channels;
    for (qint64 i = 0; i < both; ++i) out[size_t(i)] = micBlock[size_t(i)] + sysBlock[size_t(i)];
    const float* rest = m > s ? micBlock.data() : sysBlock.data();
    std::copy(rest + both, rest + frames * channels, out.data() + both);
    if (!writer.write(out.data(), frames)) {
      ok = false;
      break;
    }
  }
  ok = writer.finish() && ok;
  if (!ok) QFile::remove(destination);
  return ok;
}

void dropSysTrack(const QString& sys, const QString& info) {
  QFile::remove(sys);
  QFile::remove(info);
}

// An audible system track that could not be mixed: the far side of a call. It
// goes beside the recording as an audio file of its own, where the meeting lists
// it and the transcriber finds it; when the move fails it stays in tmp.
void keepSysTrack(const QString& sys, const QString& info, const QString& audioDir, const QString& base) {
  if (renameNoReplace(sys, under(audioDir, base + ".sys.caf")).ok()) QFile::remove(info);
}

const QString kKeptText =
    QStringLiteral("Не вдалося звести шматки, вони збережені й зведуться при наступному запуску");
const QString kEmptyText =
    QStringLiteral("Запис порожній: мікрофон не дав звуку. Перевірте вхід у Налаштуваннях системи");

// The material stays in tmp for the next launch's recovery.
Failure kept(const QString& base, const char* why) {
  qCDebug(lcRecorder) << "finish of" << base << "left in tmp:" << why;
  return Failure{kKeptText};
}

}  // namespace

// ---------------------------------------------------------------- side file

QJsonObject SysTrackInfo::toJson() const {
  return QJsonObject{{QStringLiteral("offset"), offset}, {QStringLiteral("peak"), peak}};
}

std::optional<SysTrackInfo> SysTrackInfo::fromJson(const QJsonObject& obj) {
  const QJsonValue offset = obj.value(QStringLiteral("offset"));
  const QJsonValue peak = obj.value(QStringLiteral("peak"));
  if (!offset.isDouble() || !std::isfinite(offset.toDouble())) return std::nullopt;
  SysTrackInfo info;
  info.offset = offset.toDouble();
  if (peak.isDouble()) info.peak = peak.toDouble();
  return info;
}

QString sysInfoPath(const QString& tmp, const QString& base) {
  return under(tmp, base + ".sys.json");
}

Done writeSysTrackInfo(const QString& path, const SysTrackInfo& info) {
  return writeFileAtomic(path, compactJson(info.toJson()));
}

std::optional<SysTrackInfo> readSysTrackInfo(const QString& path) {
  const std::optional<QByteArray> bytes = readBytes(path, storeCap::small);
  if (!bytes) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
  if (!doc.isObject()) return std::nullopt;
  return SysTrackInfo::fromJson(doc.object());
}

// ---------------------------------------------------------------- files

std::optional<qint64> chunkNumber(const QString& fileName) {
  const qsizetype at = fileName.indexOf(QLatin1String(".p"));
  if (at < 0 || !fileName.endsWith(QLatin1String(".aac"))) return std::nullopt;
  const QStringView digits = QStringView(fileName).mid(at + 2, fileName.size() - at - 2 - 4);
  if (digits.isEmpty() || digits.size() > 15) return std::nullopt;
  qint64 number = 0;
  for (const QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    number = number * 10 + (c.unicode() - '0');
  }
  return number;
}

Done join(const QStringList& sources, const QString& destination) {
  const QString part =
      under(QFileInfo(destination).absolutePath(),
            ".join-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".part");
  QFile out(part);
  Making making(part);
  const auto failed = [&](const QFileDevice& file) {
    return Failure{QFileInfo(file.fileName()).fileName() + QStringLiteral(": не вдалося зʼєднати шматки — ") +
                   file.errorString()};
  };
  if (!making.create(
          [&] { return out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered); }))
    return calledOff() ? Failure{QStringLiteral("called off")} : failed(out);
  const auto fail = [&](const QFileDevice& file) {
    Failure failure = failed(file);
    out.close();
    QFile::remove(part);
    return failure;
  };
  std::vector<char> block(copyBlock);
  for (const QString& source : sources) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return fail(in);
    for (;;) {
      const qint64 n = in.read(block.data(), copyBlock);
      // A read error fails the join like a write error: a joined file missing
      // part of a chunk must not cost the chunk itself.
      if (n < 0) return fail(in);
      if (n == 0) break;
      if (calledOff()) {
        out.close();
        QFile::remove(part);
        return Failure{QStringLiteral("called off")};
      }
      if (out.write(block.data(), n) != n) return fail(out);
    }
  }
  if (!out.flush() || ::fsync(out.handle()) != 0) return fail(out);
  out.close();
  if (Done moved = renameNoReplace(part, destination); !moved) {
    QFile::remove(part);
    return moved;
  }
  for (const QString& source : sources) QFile::remove(source);
  return {};
}

Done mix(const QString& mic, const QString& sys, double offset, const QString& destination) {
  if (mixInto(&mic, sys, offset, destination)) return {};
  return Failure{QFileInfo(destination).fileName() + QStringLiteral(": не вдалося звести доріжки")};
}

Result<QString> finish(const QStringList& chunks, const QString& base, const QString& tmp, bool audible,
                       double offset) {
  const UnderWay counted;
  const QString mic = under(tmp, base + ".mic.aac");
  const QString sys = under(tmp, base + ".sys.caf");
  const QString info = sysInfoPath(tmp, base);
  const QString mixed = under(tmp, base + ".mix.m4a");
  const QString audioDir = globals().audioDir;

  if (calledOff()) return kept(base, "called off");
  if (!chunks.isEmpty())
    if (Done joined = join(chunks, mic); !joined) return kept(base, qPrintable(joined.error()));
  const QFileInfo micFile(mic);
  if (!micFile.exists()) return kept(base, "no microphone file");
  const QFileInfo sysFile(sys);
  const bool sysThere = sysFile.exists();
  const bool sysHolds = sysThere && sysFile.size() > 0;

  if (micFile.size() == 0) {
    if (!audible) {
      QFile::remove(mic);
      dropSysTrack(sys, info);
      return Failure{kEmptyText};
    }
    if (sysHolds) {
      // The microphone gave nothing but the system was heard: that is the recording.
      const Making making(mixed);
      QFile::remove(mixed);
      const bool made = mixInto(nullptr, sys, 0, mixed);
      if (!made && calledOff()) {
        QFile::remove(mixed);
        return kept(base, "called off");
      }
      if (made && renameNoReplace(mixed, under(audioDir, base + ".m4a")).ok()) {
        QFile::remove(mic);
        dropSysTrack(sys, info);
        return base + ".m4a";
      }
      QFile::remove(mixed);
      return kept(base, "system track alone could not be placed");
    }
  }

  std::optional<QString> result;
  bool keepSys = false;
  if (audible && sysThere) {
    // Ours until it is in place: a process that ends meanwhile removes it.
    const Making making(mixed);
    QFile::remove(mixed);
    Done mixed_ = mix(mic, sys, offset, mixed);
    if (mixed_) mixed_ = renameNoReplace(mixed, under(audioDir, base + ".m4a"));
    // A mix whose file went with a call-off is made again at the next start.
    if (!mixed_ && calledOff()) {
      QFile::remove(mixed);
      return kept(base, "called off");
    }
    if (mixed_) {
      result = base + ".m4a";
      QFile::remove(mic);
    }
    QFile::remove(mixed);
    // The far side of a call is not thrown away because the mix failed.
    keepSys = !result && sysHolds;
    if (!result) qCDebug(lcRecorder) << "mix of" << base << "failed:" << mixed_.error();
  }
  if (!result) {
    if (Done moved = renameNoReplace(mic, under(audioDir, base + ".aac")); !moved)
      return kept(base, qPrintable(moved.error()));
    result = base + ".aac";
  }
  if (keepSys)
    keepSysTrack(sys, info, audioDir, base);
  else
    dropSysTrack(sys, info);
  return *result;
}

QFuture<Result<QString>> finishLater(const QStringList& chunks, const QString& base, const QString& tmp,
                                     bool audible, double offset) {
  return QtConcurrent::run(&finish, chunks, base, tmp, audible, offset);
}

QList<Leftover> leftovers() {
  if (otherInstanceRuns()) return {};
  const QString audioDir = globals().audioDir;
  const QString tmp = recorderTmpDir();
  const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
  const QStringList entries = QDir(tmp).entryList(all, QDir::Name);

  for (const QString& name : QDir(audioDir).entryList(all)) {
    if (name.startsWith(QLatin1String(".import-")) || name.startsWith(QLatin1String(".join-")))
      QFile::remove(under(audioDir, name));
  }
  QStringList chunks;
  for (const QString& name : entries) {
    // No join runs while we are the only copy, so its temporary is a leftover.
    if (name.startsWith(QLatin1String(".join-")) && name.endsWith(QLatin1String(".part")))
      QFile::remove(under(tmp, name));
    if (QFileInfo(name).suffix() != QLatin1String("aac")) continue;
    if (name.contains(QLatin1String(".p")))
      chunks << name;
    else if (!name.contains(QLatin1String(".mic")))
      ignoreFailure(renameNoReplace(under(tmp, name), under(audioDir, name)), lcRecorder,
                    "finished recording stays in tmp");
  }
  // By number: ".p1000" comes after ".p999".
  std::stable_sort(chunks.begin(), chunks.end(), [](const QString& a, const QString& b) {
    const auto na = chunkNumber(a);
    const auto nb = chunkNumber(b);
    if (na && nb && *na != *nb) return *na < *nb;
    if (na.has_value() != nb.has_value()) return na.has_value();
    return a < b;
  });

  QSet<QString> bases;
  for (const QString& name : entries) bases.insert(name.left(name.indexOf(QLatin1Char('.'))));
  QList<Leftover> found;
  for (const QString& base : bases) {
    if (base.isEmpty()) continue;
    Leftover one;
    one.base = base;
    for (const QString& chunk : chunks)
      if (chunk.startsWith(base + ".p")) one.chunks << under(tmp, chunk);
    if (const auto info = readSysTrackInfo(sysInfoPath(tmp, base))) one.offset = info->offset;
    found << one;
  }
  return found;
}

QStringList finishLeftovers(const QList<Leftover>& found) {
  const QString tmp = recorderTmpDir();
  QStringList made;
  for (const Leftover& one : found) {
    if (calledOff()) break;
    const Result<QString> name = finish(one.chunks, one.base, tmp, true, one.offset);
    if (name)
      made << *name;
    else
      qCDebug(lcRecorder) << "recovery of" << one.base << ":" << name.error();
  }
  return made;
}

void recover() {
  finishLeftovers(leftovers());
}

QFuture<QStringList> recoverLater() {
  return QtConcurrent::run(&finishLeftovers, leftovers());
}

void callOff() {
  offCalled.store(true);
}

void callOffAndWait(int ms) {
  callOff();
  const QDeadlineTimer grace(ms);
  while (underWay.load() > 0 && !grace.hasExpired()) QThread::msleep(10);
  // What is still being made goes now, whatever its thread is doing; the
  // material it was made from stays for the next start.
  MakingFiles& files = makingFiles();
  const std::lock_guard locked(files.lock);
  files.swept = true;
  for (const QString& path : files.paths) QFile::remove(path);
}

void resumeAfterCallOff() {
  MakingFiles& files = makingFiles();
  const std::lock_guard locked(files.lock);
  files.swept = false;
  offCalled.store(false);
}

bool calledOff() {
  return offCalled.load(std::memory_order_relaxed);
}

}  // namespace nork::AudioFinish
