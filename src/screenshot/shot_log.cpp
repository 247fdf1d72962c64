#include "screenshot/shot_log.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "core/log.h"
#include "core/log_files.h"

namespace nork {

QString shotLogPath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + "/.local/state";
  return state + "/nork/nork-shot.log";
}

void shotLog(const QString& message) {
  const QString path = shotLogPath();
  QDir().mkpath(QFileInfo(path).path());
  const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  // A log that cannot be written is no reason to stop a screenshot.
  ignoreFailure(appendLogLine(path, stamp + QLatin1Char(' ') + message + QLatin1Char('\n')), lcCore,
                "nork-shot.log");
}

}  // namespace nork
