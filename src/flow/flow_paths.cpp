/*
 * Joins fixed names onto the data root and the home folder from globals(); brevusHere() alone
 * looks at the disk.
 */
#include "flow/flow_paths.h"

#include <QFileInfo>

#include "core/globals.h"

namespace nork {

QString flowCfgFile() {
  return globals().dataRoot + QStringLiteral("/flow.json");
}

QString flowAudioDir() {
  return globals().dataRoot + QStringLiteral("/dictation-audio");
}

QString brevusCLI() {
  return globals().home + QStringLiteral("/zur-hub/nork-win/norkv/brevus_cli.py");
}

bool brevusHere() {
  return QFileInfo::exists(brevusCLI());
}

}  // namespace nork
