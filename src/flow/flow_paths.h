#pragma once

// Where the bar keeps its files, all under the data root or the home folder.

#include <QString>

namespace nork {

// "<dataRoot>/flow.json".
QString flowCfgFile();
// "<dataRoot>/dictation-audio": one clip per dictation.
QString flowAudioDir();
// The voice assistant's script under the home folder, and whether it is there.
QString brevusCLI();
bool brevusHere();

}  // namespace nork
