#include "platform/relaunch.h"

#include <QProcess>

namespace nork {

QProcessEnvironment relaunchEnvironment(QProcessEnvironment env, const QString& quittingLock) {
  env.remove(QStringLiteral("NORK_WORKSPACE"));
  env.remove(QStringLiteral("NORK_HUB"));
  env.insert(QString::fromLatin1(quittingLockVariable), quittingLock);
  return env;
}

bool startRelaunch(const QString& program, const QProcessEnvironment& env) {
  if (program.isEmpty()) return false;
  QProcess shell;
  shell.setProgram(QStringLiteral("/bin/sh"));
  // The delay lets this instance quit before the next one starts.
  shell.setArguments({QStringLiteral("-c"), QStringLiteral("sleep 0.7; exec \"$0\""), program});
  shell.setProcessEnvironment(env);
  shell.setStandardInputFile(QProcess::nullDevice());
  return shell.startDetached();
}

}  // namespace nork
