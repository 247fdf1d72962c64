#include "recorder/recorder.h"

#include "app/defaults.h"

namespace nork {

namespace {
const QString kPanelModeKey = QStringLiteral("livePanelMode");
}

Recorder::Recorder() {
  panelMode.setFollowUp([this](const QString&) {
    openDefaults()->setValue(kPanelModeKey, panelMode());
    if (onMode) onMode();
  });
}

// Stops nothing: a recording still running at teardown is left to the next
// start's recovery.
Recorder::~Recorder() = default;

// No chunk recorder exists yet, so there is nothing to stop or join.
std::optional<Recorder::Halted> Recorder::halt() {
  return std::nullopt;
}

std::optional<QString> Recorder::finish(const Halted&, const QString&) {
  return std::nullopt;
}

void Recorder::closeChunk() {}

void Recorder::announce(RecorderField field) {
  Q_EMIT changed(field);
}

QString Recorder::savedPanelMode() {
  const QVariant saved = openDefaults()->value(kPanelModeKey);
  return saved.typeId() == QMetaType::QString ? saved.toString() : QStringLiteral("dock");
}

}  // namespace nork
