/*
 * Records one dictation through a sound server link whose callbacks run on a capture thread. Each
 * chunk is measured and parked in pending_ under pendingLock_, and a queued call to takePending()
 * moves it into frames_ and level_ on this object's thread, so only the pending fields need the
 * lock. start() closes the former stream before resetting anything; stop() closes the stream and
 * then collects the tail itself, without waiting for the event loop.
 */
#include "flow/flow_mic.h"

#include <QMetaObject>
#include <QPointer>
#include <cmath>

#include "platform/pulse/pulse_source_link.h"

namespace nork {

namespace {

QString failureText(pulse::SourceLink::Failure why) {
  switch (why) {
    case pulse::SourceLink::Failure::NoServer:
      return QStringLiteral("Мікрофон: немає звʼязку зі звуковим сервером");
    case pulse::SourceLink::Failure::NoSource:
      return QStringLiteral("Немає мікрофона");
    case pulse::SourceLink::Failure::Broken:
      break;
  }
  return QStringLiteral("Мікрофон: запис перервався");
}

}  // namespace

FlowMic::FlowMic(QObject* parent) : QObject(parent), link_(std::make_unique<pulse::SourceLink>()) {}

FlowMic::~FlowMic() {
  link_->close();
}

void FlowMic::connect() {
  link_->connect();
}

bool FlowMic::connected() const {
  return link_->ready();
}

std::optional<QString> FlowMic::start() {
  link_->close();
  frames_.clear();
  {
    QMutexLocker locker(&pendingLock_);
    pending_.clear();
    pendingLevel_.reset();
  }
  // Stamps this capture: a failure queued by capture 3 that arrives when capture_ is already 4
  // fails the comparison below and is dropped.
  const int capture = ++capture_;
  capturing_ = true;
  const QPointer<FlowMic> self(this);
  // The sound server converts the device's own format to what is asked here.
  link_->open(
      rate, 1,
      [this](const float* samples, qint64 count) {
        double sum = 0;
        for (qint64 i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
        // Root mean square: samples 0.5 and -0.5 sum to 0.5, the mean is 0.25 and the level 0.5.
        // An empty chunk gives 0 instead of a division by zero.
        const float chunkLevel = count > 0 ? float(std::sqrt(sum / double(count))) : 0.0f;
        {
          QMutexLocker locker(&pendingLock_);
          pending_.append(QList<float>(samples, samples + count));
          pendingLevel_ = chunkLevel;
        }
        QMetaObject::invokeMethod(
            this, [this] { takePending(); }, Qt::QueuedConnection);
      },
      [this, self, capture](pulse::SourceLink::Failure why) {
        const QString text = failureText(why);
        QMetaObject::invokeMethod(
            this,
            [self, capture, text] {
              if (!self || self->capture_ != capture || !self->capturing_) return;
              self->capturing_ = false;
              if (self->onFailure_) self->onFailure_(text);
            },
            Qt::QueuedConnection);
      });
  return std::nullopt;
}

void FlowMic::stop() {
  capturing_ = false;
  // After close() the capture thread hands over nothing more, so what it
  // already handed over is the whole tail.
  link_->close();
  takePending();
}

void FlowMic::takePending() {
  QMutexLocker locker(&pendingLock_);
  frames_.append(pending_);
  pending_.clear();
  if (pendingLevel_) level_ = *pendingLevel_;
  pendingLevel_.reset();
}

}  // namespace nork
