#include "flow/call_probe.h"

#include <unistd.h>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include "platform/window_of_pid.h"

namespace nork {

void flowMicUsers(QObject* guard, std::function<void(QList<FlowMicUser>)> done) {
  auto* pactl = new QProcess;
  const QPointer<QObject> alive(guard);
  auto answered = std::make_shared<bool>(false);
  const auto finish = [pactl, alive, answered, done](const QList<FlowMicUser>& users) {
    if (*answered) return;
    *answered = true;
    pactl->deleteLater();
    if (alive) done(users);
  };
  QObject::connect(pactl, &QProcess::finished, pactl, [pactl, finish](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0) return finish({});
    finish(flowMicUsersFromJson(pactl->readAllStandardOutput(), qint64(::getpid())));
  });
  QObject::connect(pactl, &QProcess::errorOccurred, pactl, [pactl, finish](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) finish({});
  });
  // A sound server that hangs must not stop the polls for good.
  QTimer::singleShot(5000, pactl, [pactl, finish] {
    if (pactl->state() != QProcess::NotRunning) pactl->kill();
    finish({});
  });
  pactl->setStandardInputFile(QProcess::nullDevice());
  pactl->setStandardErrorFile(QProcess::nullDevice());
  pactl->start(QStringLiteral("pactl"), {"-f", "json", "list", "source-outputs"});
}

QIcon flowAppIcon(const FlowMicUser& user) {
  QIcon icon = windowIconOfPid(user.pid);
  if (!icon.isNull()) return icon;
  for (const QString& name : {user.icon, user.bundle})
    if (!name.isEmpty() && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return {};
}

QString flowWindowTitle(qint64 pid) {
  return windowTitleOfPid(pid);
}

}  // namespace nork
