#include "screenshot/shot_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nork {

QString shotLogPath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + "/.local/state";
  return state + "/nork/nork-shot.log";
}

void shotLog(const QString& message) {
  const QString path = shotLogPath();
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  file.write((stamp + ' ' + message + '\n').toUtf8());
}

}  // namespace nork
