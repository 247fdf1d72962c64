#pragma once

// Hub audio fetched for listening. The files live in a folder of this process
// alone (mode 0700, removed when the process ends), never straight in the
// shared temporary folder: they hold the meeting's sound.

#include <QCoro/QCoroTask>
#include <QString>

#include "core/result.h"

namespace nork {

// The process's own folder for fetched audio, made on first use; "" when it
// cannot be made.
QString heardDir();

// "<heardDir>/nork-heard-<name>", the hub's name reduced to one safe file
// name ("/" and control characters as blanks, at most 255 bytes); "" when
// there is no folder.
QString heardFile(const QString& audioName);

// Deletes every "nork-heard-*" entry of the folder; failures are skipped.
void clearHeard();

// Fetches the hub's audio file of that name into a new file of the folder
// (not a heard file yet) and returns its path; a failure leaves no file.
// Streams to disk, never holding the audio in memory. Main thread only.
QCoro::Task<Result<QString>> fetchHubAudio(QString audioName);

// The limits of one fetch; tests shorten them.
struct HubAudioLimits {
  int idleMs = 600000;
  qint64 maxBytes = qint64(4) << 30;
};
void setHubAudioLimits(const HubAudioLimits& limits);

}  // namespace nork
