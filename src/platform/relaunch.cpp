#include "platform/relaunch.h"

#include "platform/program_run.h"

namespace nork {

QProcessEnvironment relaunchEnvironment(QProcessEnvironment env, const QString& quittingLock) {
  env.remove(QStringLiteral("NORK_WORKSPACE"));
  env.remove(QStringLiteral("NORK_HUB"));
  env.insert(QString::fromLatin1(quittingLockVariable), quittingLock);
  return env;
}

bool startRelaunch(const QString& program, const QProcessEnvironment& env) {
  if (program.isEmpty()) return false;
  DetachedRunSpec shell;
  shell.program = QStringLiteral("/bin/sh");
  // The delay lets this instance quit before the next one starts.
  shell.arguments = {QStringLiteral("-c"), QStringLiteral("sleep 0.7; exec \"$0\""), program};
  shell.environment = env;
  // The next instance writes where this one did.
  shell.quiet = false;
  return startDetached(shell).ok();
}

}  // namespace nork
