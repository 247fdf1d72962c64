#pragma once

// What the recorder asks of the platform, as plain callbacks so that tests can
// answer them. realRecorderSeams() wires the real services; none of them is
// touched before a recording starts.

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/result.h"
#include "platform/mic_chunk_writer.h"
#include "platform/system_audio.h"

namespace nork {

class Recorder;

struct RecorderSeams {
  // Finishing of a stopped recording, off the main thread; none gives the real one.
  using FinishLater = std::function<QFuture<Result<QString>>(
      const QStringList& chunks, const QString& base, const QString& tmp, bool audible, double offset)>;

  std::function<QDateTime()> now;
  ChunkWriterFactory newWriter;
  std::function<std::unique_ptr<SystemAudio>()> newSystemAudio;
  // The answer may come on any thread.
  std::function<void(std::function<void(bool granted)>)> askMic;
  std::function<std::optional<qint64>(const QString& path)> freeBytes;
  std::function<void(const QString& sound)> play;
  std::function<void(const QString& badge)> badge;
  std::function<std::shared_ptr<void>(const QString& reason)> keepAwake;
  std::function<std::shared_ptr<void>(std::function<void()> woke)> watchWake;
  // Seconds in one minute of chunk length; tests make chunks short.
  int secondsPerMinute = 60;
  int guardMillis = 5000;
  FinishLater finishLater;
  // Proposes a title from a closed chunk; none offers nothing.
  std::function<void(Recorder& recorder, const QString& chunk)> offerTitle;
};

RecorderSeams realRecorderSeams();

}  // namespace nork
