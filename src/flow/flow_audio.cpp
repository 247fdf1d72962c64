#include "flow/flow_audio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "core/log.h"
#include "core/own_files.h"
#include "flow/flow_paths.h"

namespace nork {

bool makeFlowAudioDir() {
  if (!QDir().mkpath(flowAudioDir())) return false;
  // A link in its place leads to someone else's folder: left as it is.
  if (QFileInfo(flowAudioDir()).isSymLink()) return false;
  // What was said is the user's alone.
  QFile::setPermissions(flowAudioDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return true;
}

bool isFlowAudioName(const QString& name) {
  static const QRegularExpression shape(QStringLiteral("^[0-9]{8}-[0-9]{6}-[0-9A-F]{4}\\.wav$"));
  return shape.match(name).hasMatch();
}

void flowCleanupAudio(const QDateTime& now) {
  const QString folder = flowAudioDir();
  const Result<QList<OwnFile>> clips = ownFiles(folder, isFlowAudioName);
  if (!clips) {
    qCWarning(lcFlow).noquote() << clips.error();
    return;
  }
  for (const OwnFile& clip : *clips) {
    if (!clip.changed.isValid() || clip.changed.secsTo(now) <= 86400) continue;
    if (!removeOwnFile(folder, clip.name)) qCDebug(lcFlow) << "old clip stays:" << clip.name;
  }
}

}  // namespace nork
