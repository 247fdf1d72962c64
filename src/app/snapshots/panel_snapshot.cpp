/*
 * Overwrites the shared recorder with a made-up recording and pictures the live panel built on it.
 * The words after the switch are first read into a plan, and nothing in the model is touched when
 * that fails. The recorder is filled before the panel is made, so the panel starts from the
 * sample.
 */
#include "app/snapshots/panel_snapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <optional>

#include "app/window_views.h"
#include "core/kinds.h"
#include "core/log.h"
#include "model/model.h"
#include "ui/live/live_panel.h"

namespace nork {

namespace {

struct PanelSnapshotPlan {
  QString out;
  QString mode;
  int height = 900;
  bool paused = false;
};

// A height that cannot be used is not an error: the default 900 stays. "640.6" rounds to 641,
// while "0.5", "20001" and "tall" leave 900. The finite check and the upper bound keep the rounded
// value well inside an int.
std::optional<PanelSnapshotPlan> panelSnapshotPlan(const QStringList& values) {
  if (values.size() < 2) return std::nullopt;
  PanelSnapshotPlan plan;
  plan.out = values.at(0);
  plan.mode = values.at(1);
  if (values.size() > 2) {
    bool ok = false;
    const double height = values.at(2).toDouble(&ok);
    if (ok && std::isfinite(height) && height >= 1 && height <= 20000) plan.height = int(std::lround(height));
  }
  // Only the presence of a fourth word counts; its text is not read.
  plan.paused = values.size() > 3;
  return plan;
}

}  // namespace

void panelSnapshot(const SwitchScene& scene, const QStringList& values) {
  const std::optional<PanelSnapshotPlan> read = panelSnapshotPlan(values);
  if (!read) {
    std::fputs("--panel-snapshot: потрібні шлях до файлу й режим панелі\n", stderr);
    QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    return;
  }
  const PanelSnapshotPlan& plan = *read;
  Model& m = scene.model;
  Recorder& r = *m.recorder;
  r.panelMode.set(plan.mode);
  r.stem = QStringLiteral("Перевірка панелі");
  r.marks.set({Mark{.kind = QString(kind::section), .t = 0, .text = QStringLiteral("Вступ")},
               Mark{.kind = QString(kind::task), .t = 40, .text = QString()},
               Mark{.kind = QString(kind::section), .t = 1500, .text = std::nullopt},
               Mark{.kind = QString(kind::speaker), .t = 1700, .text = QStringLiteral("Тарх")}});
  r.secNotes.set(
      {QStringLiteral("Рядок першого розділу"), QStringLiteral("Нотатка другого розділу\nЩе одна")});
  r.view.set(1);
  // One reading of the clock serves both times, so a paused sample has its pause exactly 3000
  // seconds, or 50 minutes, after its start.
  const QDateTime now = QDateTime::currentDateTime();
  r.started.set(now.addSecs(-3000));
  if (plan.paused) r.paused.set(now);

  auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  // Wired as the program wires it: the screen keys are the desk's bar
  // controller's, which the picture makes but never starts.
  QWidget* panel = livePanelView(m, scene.tools);
  layout->addWidget(panel);
  window->setGeometry(-5000, 0, 380, plan.height);
  window->setFixedSize(380, plan.height);
  window->show();
  // The plan is gone by the time the timer fires, so the path is copied for the callback.
  const QString out = plan.out;
  QTimer::singleShot(1500, window, [window, out] {
    if (!window->grab().save(out, "PNG")) qCDebug(lcApp) << "the panel picture was not written";
    QCoreApplication::exit(0);
  });
}

}  // namespace nork
