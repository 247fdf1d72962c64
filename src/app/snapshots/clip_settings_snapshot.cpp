/*
 * Loads the stored clipboard history into the desk tools' own clip, shows the settings view over
 * it in a window off the screen and grabs that window after a second. Without a path it stops
 * before touching the clip.
 */
#include "app/snapshots/clip_settings_snapshot.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "app/desk_tools.h"
#include "clipboard/clip.h"
#include "clipboard/clip_store.h"
#include "core/log.h"
#include "ui/clipboard/clip_settings.h"

namespace nork {

void clipSettingsSnapshot(const SwitchScene& scene, const QStringList& values) {
  const QString path = values.value(0);
  if (path.isEmpty()) {
    std::fputs("--clip-settings-snapshot: потрібен шлях до файлу PNG\n", stderr);
    // Queued, since an exit called before the event loop runs has no effect.
    QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    return;
  }
  Clip& clip = scene.tools.clip();
  // The history as stored, so the rows show their counts; nothing is watched.
  clip.db.set(loadClipStore(clip.dir() + QStringLiteral("/clip.json")).db);
  auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new ClipSettings(clip, window);
  layout->addWidget(view);
  // Fixed before showing, so the picture has the size the view asks for.
  window->setFixedSize(view->windowSize());
  window->move(-5000, 0);
  window->show();
  QTimer::singleShot(1000, window, [window, path] {
    if (!window->grab().save(path, "PNG")) qCDebug(lcApp) << "the clipboard settings picture was not written";
    QCoreApplication::exit(0);
  });
}

}  // namespace nork
