/*
 * Builds a settings column in a throwaway window, lets it live for a second and saves a grab of
 * it. The hot-key settings come first, then a thin line, then the matching blocks offered by the
 * desk tools. Both ways out only queue the exit, so the caller must go on to run the event loop.
 */
#include "app/snapshots/hotkey_snapshot.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "app/desk_tools.h"
#include "core/log.h"
#include "ui/hotkeys/hotkey_field.h"
#include "ui/kit/colors.h"
#include "ui/kit/places.h"

namespace nork {

void hotKeySnapshot(const SwitchScene& scene, const QStringList& values) {
  const QString path = values.value(0);
  if (path.isEmpty()) {
    std::fputs("--hk-snapshot: потрібен шлях до файлу PNG\n", stderr);
    // QCoreApplication::exit does nothing before the event loop runs, so a timer calls it from
    // inside the loop.
    QTimer::singleShot(0, [] { QCoreApplication::exit(2); });
    return;
  }
  auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setAutoFillBackground(true);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, Qt::white);
  window->setPalette(palette);
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(12);
  column->addWidget(new HotKeySettings(window));
  auto* divider = new QWidget(window);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette line = divider->palette();
  line.setColor(QPalette::Window, faded(ink, 0.12));
  divider->setPalette(line);
  column->addWidget(divider);
  // The screenshot tool's settings, when it has them.
  QWidget* shots = makePlace(QStringLiteral("shotSettings"), window);
  // A block without a maker is passed over.
  for (const SettingsBlock& block : scene.tools.settingsBlocks()) {
    if (block.name != QLatin1String("shotSettings") || !block.make) continue;
    shots->layout()->addWidget(block.make(SheetContext{}));
    shots->show();
  }
  column->addWidget(shots);
  column->addStretch(1);
  // The width is fixed before adjustSize, so the height is worked out for 440.
  window->setFixedWidth(440);
  window->move(-5000, 0);
  window->adjustSize();
  window->show();
  // The window is the timer's context, so the callback cannot outlive it. A failed write is only
  // logged and still ends with status 0.
  QTimer::singleShot(1000, window, [window, path] {
    if (!window->grab().save(path, "PNG")) qCDebug(lcApp) << "the hot-key picture was not written";
    QCoreApplication::exit(0);
  });
}

}  // namespace nork
