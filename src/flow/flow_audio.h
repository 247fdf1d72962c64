#pragma once

// The dictation clips' folder and its purge at launch.

#include <QDateTime>

namespace nork {

// Makes the clips' folder with any missing parents, open to the user alone;
// false when it could not.
bool makeFlowAudioDir();

// Deletes every clip (hidden ones too) last changed more than a day before
// `now`. Entries without a known time stay; every failure is silent.
void flowCleanupAudio(const QDateTime& now = QDateTime::currentDateTimeUtc());

}  // namespace nork
