#include "flow/flow_audio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "flow/flow_log.h"
#include "flow/flow_paths.h"

namespace nork {

bool makeFlowAudioDir() {
  if (!QDir().mkpath(flowAudioDir())) return false;
  // What was said is the user's alone.
  QFile::setPermissions(flowAudioDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return true;
}

void flowCleanupAudio(const QDateTime& now) {
  const QDir dir(flowAudioDir());
  if (!dir.exists()) return;
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    const QDateTime changed = entry.fileTime(QFileDevice::FileModificationTime);
    if (!changed.isValid() || changed.secsTo(now) <= 86400) continue;
    if (!QFile::remove(entry.absoluteFilePath())) qCDebug(lcFlow) << "old clip stays:" << entry.fileName();
  }
}

}  // namespace nork
