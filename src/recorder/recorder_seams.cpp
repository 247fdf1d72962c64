/*
 * Fills RecorderSeams with the real platform services as callbacks, leaving finishLater empty and
 * the numeric defaults as they are.
 */
#include "recorder/recorder_seams.h"

#include <QCoro/QCoroTask>

#include "platform/app_badge.h"
#include "platform/free_disk.h"
#include "platform/power.h"
#include "platform/sounds.h"
#include "platform/window_hints.h"
#include "recorder/title_offer.h"

namespace nork {

RecorderSeams realRecorderSeams() {
  RecorderSeams s;
  s.now = [] { return QDateTime::currentDateTime(); };
  s.newWriter = &makeMicChunkWriter;
  s.newSystemAudio = &makeSystemAudio;
  s.askMic = &askMicAccess;
  s.freeBytes = &freeBytes;
  s.play = &playSound;
  s.badge = [](const QString& text) { AppBadge::instance().set(text); };
  s.keepAwake = &keepAwake;
  s.watchWake = &watchWake;
  // The returned task is dropped: a QCoro task starts at once and goes on by itself, so the
  // recorder does not wait.
  s.offerTitle = [](Recorder& recorder, const QString& chunk) { nork::offerTitle(recorder, chunk); };
  return s;
}

}  // namespace nork
