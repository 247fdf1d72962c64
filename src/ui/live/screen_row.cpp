/*
 * Shows the screenshot key next to either the two keys that start a screen video or the one that
 * stops it. Clicks go straight to the given ScreenActions; the row keeps no recording state and
 * asks scrOn() and since() on every refresh(). Announced changes, the row being shown and a
 * one-second timer all lead to refresh().
 */
#include "ui/live/screen_row.h"

#include <QHBoxLayout>
#include <QTimer>

#include "core/timecode.h"
#include "ui/kit/colors.h"
#include "ui/kit/shown_ticks.h"
#include "ui/live/panel_key.h"

namespace nork {

ScreenRow::ScreenRow(ScreenActions actions, LiveClock clock, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), clock_(std::move(clock)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  const auto key = [&](const QString& title, const QString& sub, const QString& help,
                       std::function<void()> action) {
    auto* k = new PanelKey({title, sub, {}, {}, help}, std::move(action), this);
    row->addWidget(k);
    return k;
  };
  shot_ = key(QStringLiteral("Скріншот"), QStringLiteral("без вікон Nork"),
              QStringLiteral("Знімок екрана з секундою запису, у поточний розділ"), actions_.screenshot);
  screen_ = key(QStringLiteral("Відео екрана"), QStringLiteral("весь екран"),
                QStringLiteral("Відео екрана з тайм-кодом початку"), actions_.startScreen);
  window_ = key(QStringLiteral("Відео вікна"), QStringLiteral("клацніть по вікну"),
                QStringLiteral("Відео одного вікна з тайм-кодом початку"), actions_.pickWindow);
  stop_ = new PanelKey({QStringLiteral("Стоп екран"),
                        {},
                        alarm,
                        Qt::white,
                        QStringLiteral("Зупинити відео екрана; нарада пишеться далі")},
                       actions_.stopScreen, this);
  row->addWidget(stop_);
  // A start or an end is announced; the clock of a running video ticks once a
  // second while the row is shown.
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, &ScreenRow::refresh);
  tickWhileShown(timer_, this, [this] { refresh(); });
  // Reports later changes only, so the refresh() below sets the first state.
  actions_.observe(this, [this] { refresh(); });
  refresh();
}

void ScreenRow::refresh() {
  const bool on = actions_.scrOn();
  screen_->setVisible(!on);
  window_->setVisible(!on);
  stop_->setVisible(on);
  // The timer is touched only when its state has to change, since start() on a running timer would
  // begin its interval again. It stays off for a hidden row or without a video.
  if ((on && isVisible()) != timer_->isActive()) {
    if (on && isVisible())
      timer_->start();
    else
      timer_->stop();
  }
  if (!on) return;
  QString sub;
  // Without a start time the second line stays empty. A start at 10:00:00 read at 10:01:05 gives
  // 65 seconds; a start ahead of the clock gives 0.
  if (const auto since = actions_.since())
    sub = QStringLiteral("пишу ") + timecode(std::max<qint64>(0, since->secsTo(clock_())));
  stop_->setLook({QStringLiteral("Стоп екран"), sub, alarm, Qt::white,
                  QStringLiteral("Зупинити відео екрана; нарада пишеться далі")});
}

}  // namespace nork
