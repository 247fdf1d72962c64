#include "portable/portable.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/dialogs.h"
#include "portable/model_download.h"

namespace nork {

Portable& Portable::shared() {
  static QPointer<Portable> instance;
  if (!instance) instance = new Portable(QCoreApplication::instance());
  return *instance;
}

Portable::Portable(QObject* parent) : QObject(parent) {}

void Portable::ensureModel() {
  if (downloading_) return;
  const ModelSource source = modelSource();
  if (QFileInfo::exists(source.dest)) return;
  downloading_ = true;
  auto* download = new ModelDownload(source, this);
  connect(download, &ModelDownload::progress, this,
          [](int percent) { flash(modelProgressText(percent), 30); });
  connect(download, &ModelDownload::finished, this, [this, download](bool placed) {
    download->deleteLater();
    modelDone(placed);
  });
  download->start();
}

void Portable::modelDone(bool placed) {
  downloading_ = false;
  if (placed) {
    modelFailures_ = 0;
    flash(QStringLiteral("Рушій розпізнавання готовий"), 4);
    Q_EMIT modelFinished(true);
    return;
  }
  // A host that keeps serving the wrong file must not cost the whole model
  // every minute: each failure in a row doubles the wait.
  ++modelFailures_;
  const std::chrono::milliseconds delay = modelRetryDelay(modelFailures_, retryDelay_);
  flash(modelFailureText(delay), 4);
  QTimer::singleShot(delay, this, &Portable::ensureModel);
  Q_EMIT modelFinished(false);
}

}  // namespace nork
