// The recorder's chunk rotation, its 5-second guard and the wake warning.

#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QTimer>

#include "core/async.h"
#include "core/globals.h"
#include "platform/mic_chunk_writer.h"
#include "recorder/recorder.h"
#include "recorder/sys_tap.h"

namespace nork {

namespace {

// One below 1,000,000,000 bytes, so the <= in watch means "less than 1 GB", as the warning says.
constexpr qint64 lowDisk = 999'999'999;
constexpr qint64 silenceDelayMs = 15'000;

const QString diskFullText = QStringLiteral("Диск заповнений: запис зупинено, збережені частини лишаються.");

QString clockText(const QDateTime& at) {
  return QLocale().toString(at.time(), QLocale::ShortFormat);
}

}  // namespace

// Starts the full chunk length anew, replacing a run already under way: 10 minutes of 60 seconds
// are 600000 ms.
void Recorder::planNext() {
  if (!partTimer) {
    partTimer = new QTimer(this);
    partTimer->setSingleShot(true);
    connect(partTimer, &QTimer::timeout, this, &Recorder::nextPart);
  }
  partTimer->start(minutes() * seams_.secondsPerMinute * 1000);
}

// Moves the recording to the next chunk file, for the chunk timer, resume and watch. rec, part and
// partStart change together, and only once the new writer records, so a failed try does not use up
// a number.
void Recorder::nextPart() {
  if (!started() || paused() || !rec) return;
  const QString nextFile = partURL(part() + 1);
  std::unique_ptr<ChunkWriter> next = seams_.newWriter ? seams_.newWriter(nextFile) : nullptr;
  // Made ready before the current chunk closes, so the gap between them is short.
  if (!next || !next->prepare()) {
    planNext();
    return;
  }
  rec->stop();
  if (next->record()) {
    rec = std::move(next);
    part.set(part() + 1);
    partStart = now();
    // part is already counted up, so 2 to 4 here offers chunks 1 to 3.
    if (titleIdea().isEmpty() && part() <= 4 && offerTitle) {
      const QString closed = partURL(part() - 1);
      QMetaObject::invokeMethod(
          this,
          [this, closed] {
            if (offerTitle) offerTitle(closed);
          },
          Qt::QueuedConnection);
    }
    planNext();
    return;
  }
  // Let go before a second writer is made for the same path.
  next.reset();
  std::unique_ptr<ChunkWriter> retry = seams_.newWriter ? seams_.newWriter(nextFile) : nullptr;
  if (retry && retry->record()) {
    rec = std::move(retry);
    part.set(part() + 1);
    partStart = now();
    planNext();
    return;
  }
  error.set(QStringLiteral("Не вдалося почати новий шматок, запис зупинено. Збережене не втрачено"));
  // rec still holds the stopped writer; without it halt would give nothing and the chunks would
  // not be joined.
  stop();
}

void Recorder::watch() {
  if (!started() || paused() || !rec) return;
  const QDateTime at = now();
  if (seams_.freeBytes) {
    const std::optional<qint64> free = seams_.freeBytes(globals().audioDir);
    if (free && *free <= lowDisk) warning.set(QStringLiteral("Мало місця на диску: менше 1 ГБ"));
  }
  // partStart moves with each new chunk and each resume, so each gets 15 s before an empty file
  // counts as silence.
  if (partStart.msecsTo(at) > silenceDelayMs) {
    const QFileInfo chunk(partURL(part()));
    if (!chunk.exists() || chunk.size() == 0)
      warning.set(QStringLiteral("Мікрофон не дає звуку, запис порожній. Зупиніть і запишіть ще раз"));
  }
  if (sys) {
    // The captured copy keeps the tap alive if halt lets sys go meanwhile. The values read below
    // do not wait for follow, so they may be from before it.
    asyncRun([tap = sys] { tap->follow(); });
    if (sys->diskFull())
      sysState.set(QStringLiteral("Звук системи не пишеться: диск заповнений"));
    else
      sysState.set(sys->peak() >= SysTap::audibleLevel ? QStringLiteral("Пишеться і звук системи")
                                                       : QStringLiteral("Звуку системи поки немає"));
  }
  if (rec->diskFull()) {
    // Every new chunk would fail the same way while the clock went on: the
    // recording stops, and what was written stays and is joined.
    error.set(diskFullText);
    stoppedForFullDisk_ = true;
    stop();
    return;
  }
  if (!rec->isRecording()) {
    warning.set(QStringLiteral("Запис переривався ") + clockText(at) +
                QStringLiteral(", продовжую новим шматком. Перевірте мікрофон"));
    if (partTimer) partTimer->stop();
    nextPart();
  }
}

// Only warns; if the writer stopped during sleep, watch finds it on a later tick and goes on in a
// new chunk.
void Recorder::woke() {
  warning.set(QStringLiteral("Компʼютер засинав, до ") + clockText(now()) +
              QStringLiteral(" є пауза в записі"));
}

}  // namespace nork
