/*
 * Draws the floating bar from command values: a model is set up on a grey window, its view is laid
 * out there, and a timer grabs the window once it has been shown. The window and saving helpers
 * know nothing of the bar, so another view can go through them.
 */
#include "app/snapshots/bar_snapshot.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "app/desk_tools.h"
#include "core/log.h"
#include "flow/bar_model.h"
#include "ui/bar/bar_view.h"
#include "ui/bar/flow.h"

namespace nork {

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
  // The window follows the view's size hint plus 10 pixels on each side, so no size has to be
  // passed in.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(view);
  window->move(-5000, 0);
  window->show();
  QTimer::singleShot(1000, window, [window, out] {
    if (!window->grab().save(out, "PNG")) qCDebug(lcApp) << "the snapshot picture was not written";
    QCoreApplication::exit(0);
  });
}

void barSnapshot(const SwitchScene& scene, const QStringList& values) {
  QWidget* window = greySnapshotWindow();
  auto* model = new BarModel(mainLoopAfter(), window);
  model->edge.set(values.value(1));
  model->call.set(std::nullopt);
  if (values.size() > 2) {
    model->open.set(true);
    if (values.at(2) != QLatin1String("open")) model->mode.set(values.at(2));
  }
  bool number = false;
  // A missing fourth value reads as an empty string, which fails to convert and falls back to 0.5;
  // "0.25" is used as it stands.
  const double at = values.value(3).toDouble(&number);
  model->at.set(number ? at : 0.5);
  saveGreySnapshot(window, new BarView(*model, scene.tools.flow().tiles()), values.value(0));
}

}  // namespace nork
