/*
 * Takes a recording from the microphone question through begin, pause and resume to halt, then
 * hands its chunk files over to be joined. begin opens chunk 1, may start a system audio tap off
 * the main thread, and arms the timers for chunk rotation and the guard. stop gets the chunk list
 * from halt and keeps a Pending for the join; finished applies the result. Taps, dialogs and joins
 * can answer after a newer recording has begun, so generation_ is noted beforehand and compared on
 * their return.
 */
#include "recorder/recorder.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>

#include "core/async.h"
#include "core/dialogs.h"
#include "core/settings.h"
#include "platform/mic_chunk_writer.h"
#include "recorder/audio_finish.h"
#include "recorder/recording_names.h"
#include "recorder/sys_tap.h"

namespace nork {

namespace {

// Runs `work` on the main thread later, unless `recorder` is gone by then.
template <typename Work>
void onMainThread(QPointer<Recorder> recorder, Work work) {
  // Queued even when called from the main thread, so the work runs after the caller has returned;
  // the recorder is looked at only then, on the thread it lives on.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [recorder, work = std::move(work)]() mutable {
        if (recorder) work(recorder.data());
      },
      Qt::QueuedConnection);
}

}  // namespace

// A stop's finishing that still runs, with the recording it belongs to.
struct Recorder::Pending {
  QFuture<Result<QString>> future;
  quint64 generation = 0;
  // Copies taken at stop, because begin overwrites the recorder's own while this join may still
  // run.
  QString stem, name;
  bool done = false;
  bool diskFull = false;  // stopped because the disk is full
};

Recorder::Recorder(RecorderSeams seams) : seams_(std::move(seams)) {
  if (seams_.offerTitle) offerTitle = [this](const QString& chunk) { seams_.offerTitle(*this, chunk); };
  panelMode.setFollowUp([this](const QString&) {
    settings::livePanelMode.set(panelMode());
    if (onMode) onMode();
  });
}

// Stops nothing on purpose: a recording still running at teardown is left to
// the next start's recovery.
Recorder::~Recorder() = default;

Result<QString> Recorder::finish(const Halted& halted, const QString& tmp) {
  return finish(halted.chunks, halted.base, tmp, halted.audible, halted.offset);
}

// Letting the writer go completes the chunk on disk; the next start recovers it.
void Recorder::closeChunk() {
  rec.reset();
}

void Recorder::announce(RecorderField field) {
  Q_EMIT changed(field);
}

QString Recorder::savedPanelMode() {
  return settings::livePanelMode.value();
}

QDateTime Recorder::now() const {
  return seams_.now ? seams_.now() : QDateTime::currentDateTime();
}

// ---------------------------------------------------------------- names

QString Recorder::base() const {
  // Drops the four characters of ".aac": "talk.aac" gives "talk". Chunk paths derive from it, so
  // name must not change during a recording.
  return name.left(name.size() - 4);
}

// A stored 0 or less gives 10, since planNext's timer would otherwise fire at once.
int Recorder::minutes() {
  const int stored = int(settings::partMinutes.value());
  return stored > 0 ? stored : 10;
}

QString Recorder::partURL(int n) const {
  return tmpDir() + QLatin1Char('/') + base() + QString::asprintf(".p%03d.aac", n);
}

QString Recorder::sysURL(const QString& base) {
  return tmpDir() + QLatin1Char('/') + base + QStringLiteral(".sys.caf");
}

QString Recorder::tmpDir() {
  return recorderTmpDir();
}

Result<QString> Recorder::finish(const QStringList& chunks, const QString& base, const QString& tmp,
                                 bool audible, double offset) {
  return AudioFinish::finish(chunks, base, tmp, audible, offset);
}

void Recorder::recover() {
  AudioFinish::recover();
}

QFuture<QStringList> Recorder::recoverLater() {
  return AudioFinish::recoverLater();
}

// ---------------------------------------------------------------- lifecycle

void Recorder::toggle() {
  if (!started())
    start();
  else
    askStop();
}

void Recorder::start() {
  // One question at a time, and none while recording: two answers must never
  // begin two recordings.
  if (asking_ || started()) return;
  error.set(QString());
  if (!seams_.askMic) return;
  // Raised before the question goes out and lowered in the queued answer, so a second start in
  // between returns early.
  asking_ = true;
  seams_.askMic([self = QPointer<Recorder>(this)](bool granted) {
    onMainThread(self, [granted](Recorder* r) {
      r->asking_ = false;
      if (granted)
        r->begin();
      else
        r->error.set(QStringLiteral(
            "Немає доступу до мікрофона: Налаштування системи → Конфіденційність і безпека → Мікрофон"));
    });
  });
}

void Recorder::begin() {
  if (started() || rec) return;
  // Counted before the writer is tried: even a begin that fails below has replaced name, and an
  // older join must not overwrite it.
  ++generation_;
  const QDateTime instant = now();
  name = recordingName(instant);
  stem = recordingStem(instant);

  marks.set({});
  noteTimes.clear();
  notes.set(QString());
  secNotes.set(QStringList{QString()});
  view.set(0);
  paused.set(std::nullopt);
  pausedTotal = 0;
  titleIdea.set(QString());

  QDir().mkpath(tmpDir());
  part.set(1);
  sys.reset();
  sysState.set(QString());

  std::unique_ptr<ChunkWriter> writer = seams_.newWriter ? seams_.newWriter(partURL(1)) : nullptr;
  // A failure leaves before the tap, started and the timers are set, so there is nothing to take
  // down.
  if (!writer || !writer->record()) {
    error.set(QStringLiteral("Не вдалося почати запис"));
    return;
  }
  micStart = now();
  partStart = micStart;
  rec = std::move(writer);

  if (forceSys || settings::systemAudio.value()) {
    forceSys = false;
    auto tap = std::make_shared<SysTap>(
        sysURL(base()), micStart, seams_.newSystemAudio ? seams_.newSystemAudio() : nullptr, seams_.now);
    // Lets halt stop the tap while its start still runs and sys is empty.
    startingTap_ = tap;
    const quint64 generation = generation_;
    // Guarded by the application, not the recorder: a tap whose recorder has
    // gone is still stopped.
    onResultReady(asyncRun([tap] { return tap->start(); }), QCoreApplication::instance(),
                  [tap, generation, self = QPointer<Recorder>(this)](bool ok) {
                    if (self)
                      self->adoptTap(tap, ok, generation);
                    else
                      tap->stop();
                  });
  }

  started.set(now());
  warning.set(QString());
  if (seams_.watchWake)
    wake = seams_.watchWake([self = QPointer<Recorder>(this)] {
      if (self) self->woke();
    });
  if (seams_.keepAwake) awake = seams_.keepAwake(QStringLiteral("Запис наради"));
  if (!guardTimer) {
    guardTimer = new QTimer(this);
    connect(guardTimer, &QTimer::timeout, this, &Recorder::watch);
  }
  guardTimer->start(seams_.guardMillis);
  planNext();
  if (seams_.play) seams_.play(QStringLiteral("Tink"));
  if (seams_.badge) seams_.badge(QStringLiteral("●"));
  if (onState) onState(true);
}

// Makes a started tap the recording's own, or stops it when its recording is over. A tap of
// generation 3 that answers while recording 4 runs is stopped, and recording 4's startingTap_
// stays, as the pointers differ. After a failed start the microphone records alone.
void Recorder::adoptTap(std::shared_ptr<SysTap> tap, bool ok, quint64 generation) {
  if (startingTap_ == tap) startingTap_.reset();
  if (!started() || generation != generation_) {
    tap->stop();
    return;
  }
  if (ok) {
    sys = std::move(tap);
  } else {
    tap->stop();
    sysState.set(QStringLiteral("Звук системи не пишеться, лише мікрофон"));
  }
}

void Recorder::askStop() {
  if (!started() || joining()) return;
  const quint64 generation = generation_;
  const bool stopIt = dialogs().stopRecording();
  // The question is modal: the recording it asked about may have ended meanwhile.
  if (stopIt && generation == generation_) stop();
}

void Recorder::stop() {
  std::optional<Halted> halted = halt();
  if (!halted) return;
  if (seams_.play) seams_.play(QStringLiteral("Pop"));
  auto pending = std::make_shared<Pending>();
  pending->generation = generation_;
  pending->stem = stem;
  pending->name = name;
  pending->diskFull = std::exchange(stoppedForFullDisk_, false);
  const auto finishLater = seams_.finishLater ? seams_.finishLater : &AudioFinish::finishLater;
  pending->future = finishLater(halted->chunks, halted->base, tmpDir(), halted->audible, halted->offset);
  pending_ << pending;
  joining.set(true);
  // Child of the recorder, so no result reaches finished once the recorder is gone. The signal is
  // connected before setFuture, or the end of a quick join could be missed.
  auto* watcher = new QFutureWatcher<Result<QString>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, pending] {
    watcher->deleteLater();
    finished(pending);
  });
  watcher->setFuture(pending->future);
}

// Applies one join's result. The watcher and waitForFinish can both arrive here for the same stop;
// done lets the first through and makes the other return at once.
void Recorder::finished(const std::shared_ptr<Pending>& pending) {
  if (pending->done) return;
  pending->done = true;
  pending_.removeOne(pending);
  const Result<QString> result = pending->future.result();
  joining.set(!pending_.isEmpty());
  Finished done{pending->stem, pending->name, {}};
  if (result)
    done.name = *result;
  else if (pending->diskFull)
    // The join needs room too: the chunks then wait for the next start.
    done.error = QStringLiteral(
        "Диск заповнений: запис зупинено. Збережені частини лишаються й зведуться при наступному запуску");
  else
    done.error = result.error();
  // A join that works leaves error alone, so the guard's full-disk text stays on view.
  if (!done.error.isEmpty()) error.set(done.error);
  // The recorder's names follow the recording begun last: a newer one's chunk
  // files derive from them.
  if (pending->generation == generation_) name = done.name;
  if (onState && !started()) onState(false);
  if (onFinished) onFinished(done);
}

bool Recorder::finishing() const {
  return !pending_.isEmpty();
}

void Recorder::waitForFinish(QDeadlineTimer deadline) {
  // A copy, as finished removes entries from pending_ during the loop.
  const auto pending = pending_;
  // One limit for all joins together, fixed before the loop: with 500 ms left it lies letGoMs
  // beyond those 500, however many are pending.
  const QDeadlineTimer letGo(std::max<qint64>(0, deadline.remainingTime()) + AudioFinish::letGoMs);
  for (const auto& p : pending) {
    if (AudioFinish::finishWithin(p->future, deadline, letGo)) finished(p);
  }
}

// Ends the capture and resets the running state without joining anything. With no writer it gives
// nothing, so a repeated stop does nothing. The tap's figures are read before sys is let go; a tap
// not yet adopted leaves audible false and offset 0.
std::optional<Recorder::Halted> Recorder::halt() {
  if (!rec) return std::nullopt;
  rec->stop();
  Halted halted;
  if (sys) {
    sys->stop();
    halted.audible = sys->peak() >= SysTap::audibleLevel;
    const std::optional<QDateTime> first = sys->first();
    // A first time 350 ms after micStart gives 0.35; no first time gives 0.
    halted.offset = first ? double(micStart.msecsTo(*first)) / 1000.0 : 0.0;
  }
  sys.reset();
  // A capture still starting must not outlive the recording. Its stop only
  // marks the start cancelled, so the main thread never waits on the sound
  // server; once halt returns nothing writes the system track any more.
  if (startingTap_) {
    startingTap_->stop();
    startingTap_.reset();
  }
  if (partTimer) partTimer->stop();
  if (guardTimer) guardTimer->stop();
  awake.reset();
  wake.reset();
  rec.reset();
  started.set(std::nullopt);
  paused.set(std::nullopt);
  pausedTotal = 0;
  if (seams_.badge) seams_.badge(QString());
  for (int i = 1; i <= std::max(part(), 1); ++i) halted.chunks << partURL(i);
  halted.base = base();
  return halted;
}

void Recorder::pause() {
  if (!started() || paused() || !rec) return;
  rec->pause();
  if (sys) sys->pause();
  if (partTimer) partTimer->stop();
  paused.set(now());
  if (seams_.badge) seams_.badge(QStringLiteral("❚❚"));
  if (seams_.play) seams_.play(QStringLiteral("Pop"));
}

void Recorder::resume() {
  if (!paused() || !rec) return;
  const QDateTime t = now();
  const double d = double(paused()->msecsTo(t)) / 1000.0;
  pausedTotal += d;
  paused.set(std::nullopt);
  if (sys) sys->resume(d);
  // Restarts watch's wait for sound, so the paused time does not count as silence.
  partStart = t;
  if (seams_.badge) seams_.badge(QStringLiteral("●"));
  if (seams_.play) seams_.play(QStringLiteral("Tink"));
  // A chunk that carries on gets a full new interval; one that cannot is replaced, which nextPart
  // would refuse had paused not been cleared above.
  if (rec->record())
    planNext();
  else
    nextPart();
}

// Recorded time without pauses. Started 600 s ago, with 60 s of finished pauses and 30 s into a
// present one, it gives 510. A moment before started, as after a clock change, gives 0.
double Recorder::elapsed(const QDateTime& at) const {
  if (!started()) return 0;
  double seconds = double(started()->msecsTo(at)) / 1000.0 - pausedTotal;
  if (paused()) seconds -= double(paused()->msecsTo(at)) / 1000.0;
  return std::max(seconds, 0.0);
}

}  // namespace nork
