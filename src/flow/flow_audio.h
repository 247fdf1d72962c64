#pragma once

// The dictation clips' folder and its purge at launch.

#include <QDateTime>
#include <QString>

namespace nork {

// Makes the clips' folder with any missing parents, open to the user alone;
// false when it could not.
bool makeFlowAudioDir();

// A clip's name as a dictation gives it: "<yyyyMMdd-HHmmss-XXXX>.wav".
bool isFlowAudioName(const QString& name);

// Deletes every clip (a regular file of a clip's name) last changed more than
// a day before `now`. Nothing else in the folder is touched, and a folder that
// is a link is left whole (told in the log); other failures are silent.
void flowCleanupAudio(const QDateTime& now = QDateTime::currentDateTimeUtc());

}  // namespace nork
