/*
 * Shows the quick task panel and saves a picture of its web view once loading has come to rest. A
 * watcher owned by the view follows its load signals and two timers, one for the earliest moment
 * and one for the latest. Several of these paths can end in a save, and the first one wins.
 */
#include "app/task_snapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "core/log.h"
#include "quicktask/quick_task.h"
#include "ui/quicktask/task_panel.h"

namespace nork {

namespace {

constexpr int leastMs = 4000;
constexpr int mostMs = 30000;
// A finished load still has to reach the screen once.
constexpr int paintMs = 500;

// Follows the page's loads through the view's own signals, so the picture is
// taken once the page that shows has finished, not halfway through it.
class LoadWatch : public QObject {
  Q_OBJECT
 public:
  LoadWatch(QWidget* web, QString path) : QObject(web), web_(web), path_(std::move(path)) {
    // The view is known here only as a QWidget, so its signals are connected by name and looked up
    // at run time.
    connect(web, SIGNAL(loadStarted()), this, SLOT(started()));
    connect(web, SIGNAL(loadFinished(bool)), this, SLOT(finished()));
    clock_.start();
    QTimer::singleShot(leastMs, this, &LoadWatch::check);
    QTimer::singleShot(mostMs, this, &LoadWatch::save);
  }

 private Q_SLOTS:
  void started() { loading_ = true; }
  void finished() {
    loading_ = false;
    // A load that ends at 2 seconds is left to the check at 4. One that ends at 6 is checked again
    // at 6.5, in case another load has begun.
    if (clock_.elapsed() >= leastMs) QTimer::singleShot(paintMs, this, &LoadWatch::check);
  }
  void check() {
    // While a page is loading nothing is queued: its finish or the 30 second timer carries on. A
    // check that comes before 4 seconds puts the save off by a further 4.
    if (!loading_) QTimer::singleShot(clock_.elapsed() >= leastMs ? 0 : leastMs, this, &LoadWatch::save);
  }
  void save() {
    if (saved_) return;
    saved_ = true;
    if (web_ && !web_->grab().save(path_, "PNG")) qCDebug(lcApp) << "the quick task picture was not written";
    QCoreApplication::exit(0);
  }

 private:
  QPointer<QWidget> web_;
  QString path_;
  QElapsedTimer clock_;
  bool loading_ = false;
  bool saved_ = false;
};

}  // namespace

std::optional<QString> taskSnapshotPath(const QStringList& args) {
  const qsizetype at = args.indexOf(QStringLiteral("--qt-snapshot"), 1);
  // The search starts after the program's name, and -1 for a missing switch is caught here too.
  if (at < 1) return std::nullopt;
  return at + 1 < args.size() ? args.at(at + 1) : QString();
}

void qtSnapshotTest(QuickTask& task, const QString& path) {
  if (path.isEmpty()) {
    std::fputs("--qt-snapshot: потрібен шлях до файлу PNG\n", stderr);
    QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    return;
  }
  task.show();
  const auto* panel = dynamic_cast<const QuickTaskPanel*>(task.panel());
  if (panel && panel->web()) {
    new LoadWatch(panel->web(), path);
    return;
  }
  // Without a web view there is nothing to picture, so the program ends with status 0 and no file.
  QTimer::singleShot(leastMs, [] { QCoreApplication::exit(0); });
}

}  // namespace nork

#include "task_snapshot.moc"
