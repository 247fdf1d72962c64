// Workspace names, renaming and the switch by relaunch.
#include <QCoreApplication>

#include "core/constants.h"
#include "core/defaults.h"
#include "core/dialogs.h"
#include "core/settings.h"
#include "model/model.h"
#include "platform/relaunch.h"
#include "recorder/instance_lock.h"

namespace nork {

// A name set by renameWorkspace hides the one in the workspace's row; an id found in neither gives
// an empty string.
QString Model::wsName(const QString& id) const {
  if (const auto it = wsNames().constFind(id); it != wsNames().constEnd()) return *it;
  for (const Workspace& row : workspaces)
    if (row.id == id) return row.name;
  return {};
}

void Model::renameWorkspace(const QString& id) {
  const std::optional<QString> answer = askName(QStringLiteral("Назва робочої області"), wsName(id));
  if (!answer) return;
  const QString name = answer->trimmed();
  // A blank answer changes nothing, so the earlier name stays.
  if (name.isEmpty()) return;
  wsNames.update([&](TextMap& names) { names.insert(id, name); });
}

void Model::switchTo(const QString& id) {
  if (id == workspace) return;
  // Recording or joining refuses the switch outright, while the other work below can be given up
  // by consent.
  if (recorder->started() || recorder->joining()) {
    importError.set(QStringLiteral("Під час запису область не перемикається"));
    return;
  }
  if (!busy().isEmpty() || !forming().isEmpty() || !asking().isEmpty() || !formingItems().isEmpty()) {
    const int answer =
        askAlert({QStringLiteral("Nork AI ще працює"),
                  QStringLiteral("Перемикання перерве цю роботу, її доведеться запустити ще раз."),
                  {QStringLiteral("Перемкнути"), QStringLiteral("Скасувати")}});
    // Answer 0 is the first button, the one that switches; any other result leaves before the
    // setting is touched.
    if (answer != 0) return;
  }
  // The choice is stored before the new process starts, so it is already there when that process
  // reads its settings.
  settings::workspace.set(id);
  const QString program = relaunchTarget.isEmpty() ? QCoreApplication::applicationFilePath() : relaunchTarget;
  if (!startRelaunch(program,
                     relaunchEnvironment(QProcessEnvironment::systemEnvironment(), instanceLockPath()))) {
    importError.set(QStringLiteral("Не вдалося перемкнути"));
    return;
  }
  // This process quits only once the new one has started; a failed start returns above and keeps
  // it running.
  if (quitApp) quitApp();
}

}  // namespace nork
