#include "app/snapshots/task_snapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "app/desk_tools.h"
#include "core/log.h"
#include "quicktask/quick_task.h"
#include "ui/quicktask/task_panel.h"

namespace nork {

namespace {

constexpr int leastMs = 4000;
constexpr int mostMs = 30000;
// A settled panel still has to reach the screen once.
constexpr int paintMs = 500;
// The panel tells no one when its page has come: a look ten times a second
// costs nothing beside the engine it waits for.
constexpr int lookMs = 100;

// Takes the picture of the whole panel, text and all, once what it shows has
// settled: the hub's page or the notice of what failed, never the loading
// notice unless the page is still coming at the end.
class PanelWatch : public QObject {
 public:
  PanelWatch(const QuickTaskPanel& panel, QString path)
      : QObject(panel.window()), panel_(panel), path_(std::move(path)), look_(new QTimer(this)) {
    clock_.start();
    connect(look_, &QTimer::timeout, this, &PanelWatch::look);
    look_->start(lookMs);
  }

 private:
  void look() {
    const bool settled = panel_.notice() != QuickTaskPanel::loadingNotice();
    if (clock_.elapsed() < leastMs || (!settled && clock_.elapsed() < mostMs)) return;
    look_->stop();
    QTimer::singleShot(paintMs, this, &PanelWatch::save);
  }
  void save() {
    if (!panel_.window()->grab().save(path_, "PNG"))
      qCDebug(lcApp) << "the quick task picture was not written";
    QCoreApplication::exit(0);
  }

  const QuickTaskPanel& panel_;
  QString path_;
  QTimer* look_;
  QElapsedTimer clock_;
};

}  // namespace

void quickTaskSnapshot(const SwitchScene& scene, const QStringList& values) {
  const QString path = values.value(0);
  if (path.isEmpty()) {
    std::fputs("--qt-snapshot: потрібен шлях до файлу PNG\n", stderr);
    QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    return;
  }
  QuickTask& task = scene.tools.quickTask();
  task.show();
  const auto* panel = dynamic_cast<const QuickTaskPanel*>(task.panel());
  if (panel && panel->web()) {
    new PanelWatch(*panel, path);
    return;
  }
  QTimer::singleShot(leastMs, [] { QCoreApplication::exit(0); });
}

}  // namespace nork
