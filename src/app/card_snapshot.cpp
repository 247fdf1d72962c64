#include "app/card_snapshot.h"

#include <QCoreApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "core/log.h"
#include "platform/paste_desk.h"
#include "ui/bar/result_card.h"

namespace nork {

std::optional<CardSnapshotPlan> cardSnapshotPlan(const QStringList& args) {
  const qsizetype at = args.indexOf(QStringLiteral("--card-snapshot"), 1);
  if (at < 1) return std::nullopt;
  CardSnapshotPlan plan;
  plan.out = at + 1 < args.size() ? args.at(at + 1) : QString();
  plan.busy = at + 2 < args.size() && args.at(at + 2) == QLatin1String("busy");
  return plan;
}

void runCardSnapshot(const CardSnapshotPlan& plan) {
  auto* window = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  auto* card = new AICard(pasteDesk(), mainLoopAfter(), window);
  card->title.set(QStringLiteral("Nork AI · Команда"));
  card->text.set(QStringLiteral(
      "Доброго дня, Олено!\n\nНагадую: нарада щодо бюджету — у четвер о 10:00 у «Переговорній №2». "
      "Прошу підготувати звіт за листопад і надіслати його до середи.\n\nДякую!"));
  card->prev.set({QStringLiteral("нагадай олені про нараду в четвер о десятій")});
  card->busy.set(plan.busy);
  window->setAutoFillBackground(true);
  QPalette grey = window->palette();
  grey.setColor(QPalette::Window, QColor::fromRgbF(0.82f, 0.82f, 0.82f));
  window->setPalette(grey);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(new AICardView(*card, window));
  window->move(-5000, 0);
  window->show();
  QTimer::singleShot(1000, window, [window, out = plan.out] {
    if (!window->grab().save(out, "PNG")) qCDebug(lcApp) << "the card picture was not written";
    QCoreApplication::exit(0);
  });
}

}  // namespace nork
