#include "flow/flow_mic.h"

#include <QMetaObject>
#include <cmath>

#include "platform/pulse/pulse_capture.h"

namespace nork {

FlowMic::FlowMic(QObject* parent) : QObject(parent) {}

FlowMic::~FlowMic() {
  if (capture_) capture_->close();
}

std::optional<QString> FlowMic::start() {
  if (capture_) capture_->close();
  frames_.clear();
  {
    QMutexLocker locker(&pendingLock_);
    pending_.clear();
    pendingLevel_.reset();
  }
  const pulse::ServerDefaults defaults = pulse::serverDefaults();
  if (!defaults.reached || defaults.source.isEmpty()) return QStringLiteral("Немає мікрофона");

  if (!capture_) capture_ = std::make_unique<pulse::Capture>();
  // The sound server converts the device's own format to what is asked here.
  const bool opened = capture_->open({}, rate, 1, false, [this](const float* samples, qint64 count) {
    double sum = 0;
    for (qint64 i = 0; i < count; ++i) sum += double(samples[i]) * samples[i];
    const float chunkLevel = count > 0 ? float(std::sqrt(sum / double(count))) : 0.0f;
    {
      QMutexLocker locker(&pendingLock_);
      pending_.append(QList<float>(samples, samples + count));
      pendingLevel_ = chunkLevel;
    }
    QMetaObject::invokeMethod(
        this, [this] { takePending(); }, Qt::QueuedConnection);
  });
  if (!opened) return QStringLiteral("Мікрофон: не вдалося почати запис з «%1»").arg(defaults.source);
  return std::nullopt;
}

void FlowMic::stop() {
  // After close() the capture thread hands over nothing more, so what it
  // already handed over is the whole tail.
  if (capture_) capture_->close();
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
