/*
 * Parses snapshot switches into plans and renders a widget into a PNG from a window placed off the
 * screen. For the bar, the grey window comes first, the model is made with it as parent and set up
 * from the plan, and the view goes to the save step. That step only arms a timer, so the picture
 * appears once the event loop runs.
 */
#include "app/bar_snapshot.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "core/log.h"
#include "flow/bar_model.h"
#include "ui/bar/bar_view.h"

namespace nork {

std::optional<BarSnapshotPlan> barSnapshotPlan(const QStringList& args) {
  // The search starts at 1 to pass over the program's own path; a miss gives -1, which the next
  // line also catches.
  const qsizetype at = args.indexOf(QStringLiteral("--bar-snapshot"), 1);
  if (at < 1) return std::nullopt;
  const auto arg = [&](qsizetype i) { return i < args.size() ? args.at(i) : QString(); };
  BarSnapshotPlan plan;
  plan.out = arg(at + 1);
  plan.edge = arg(at + 2);
  if (at + 3 < args.size()) plan.mode = args.at(at + 3);
  if (at + 4 < args.size()) {
    bool number = false;
    const double value = args.at(at + 4).toDouble(&number);
    plan.at = number ? value : 0.5;
  }
  return plan;
}

QWidget* greySnapshotWindow() {
  auto* window = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAutoFillBackground(true);
  QPalette grey = window->palette();
  grey.setColor(QPalette::Window, QColor::fromRgbF(0.82f, 0.82f, 0.82f));
  window->setPalette(grey);
  return window;
}

void saveGreySnapshot(QWidget* window, QWidget* view, const QString& out) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(10, 10, 10, 10);
  // Keeps the window at the layout's size hint, so the picture is the view plus 10 pixels on each
  // side.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(view);
  window->move(-5000, 0);
  window->show();
  QTimer::singleShot(1000, window, [window, out] {
    if (!window->grab().save(out, "PNG")) qCDebug(lcApp) << "the snapshot picture was not written";
    QCoreApplication::exit(0);
  });
}

void runBarSnapshot(const BarSnapshotPlan& plan, const QList<BarTile>& tiles) {
  QWidget* window = greySnapshotWindow();
  auto* model = new BarModel(mainLoopAfter(), window);
  model->edge.set(plan.edge);
  model->call.set(std::nullopt);
  if (plan.mode) {
    model->open.set(true);
    // Text other than "open" goes to the model unchecked, with the bar already opened above.
    if (*plan.mode != QLatin1String("open")) model->mode.set(*plan.mode);
  }
  model->at.set(plan.at);
  saveGreySnapshot(window, new BarView(*model, tiles), plan.out);
}

std::optional<QString> tourSnapshotFolder(const QStringList& args) {
  const qsizetype at = args.indexOf(QStringLiteral("--tour-snapshot"), 1);
  if (at < 1) return std::nullopt;
  return at + 1 < args.size() ? args.at(at + 1) : QString();
}

}  // namespace nork
