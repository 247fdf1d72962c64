#include "app/task_snapshot.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "core/log.h"
#include "quicktask/quick_task.h"
#include "ui/quicktask/task_panel.h"

namespace nork {

std::optional<QString> taskSnapshotPath(const QStringList& args) {
  const qsizetype at = args.indexOf(QStringLiteral("--qt-snapshot"), 1);
  if (at < 1) return std::nullopt;
  return at + 1 < args.size() ? args.at(at + 1) : QString();
}

void qtSnapshotTest(const QString& path) {
  if (path.isEmpty()) {
    std::fputs("--qt-snapshot: потрібен шлях до файлу PNG\n", stderr);
    QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    return;
  }
  QuickTask& task = QuickTask::shared();
  task.show();
  QTimer::singleShot(4000, [path] {
    const auto* panel = dynamic_cast<const QuickTaskPanel*>(QuickTask::shared().panel());
    if (panel && panel->web() && !panel->web()->grab().save(path, "PNG"))
      qCDebug(lcApp) << "the quick task picture was not written";
    QCoreApplication::exit(0);
  });
}

}  // namespace nork
