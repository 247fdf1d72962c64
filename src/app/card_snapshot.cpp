/*
 * Draws the AI result card with fixed sample texts, using the same grey window and delayed save as
 * the bar's picture. The card's fields are set before its view is built, and the save step then
 * takes over and ends the program.
 */
#include "app/card_snapshot.h"

#include <QWidget>

#include "app/bar_snapshot.h"
#include "platform/paste_desk.h"
#include "ui/bar/result_card.h"

namespace nork {

std::optional<CardSnapshotPlan> cardSnapshotPlan(const QStringList& args) {
  const qsizetype at = args.indexOf(QStringLiteral("--card-snapshot"), 1);
  if (at < 1) return std::nullopt;
  CardSnapshotPlan plan;
  plan.out = at + 1 < args.size() ? args.at(at + 1) : QString();
  // Only the exact lower-case word directly after the path counts: "out.png busy" gives true,
  // "out.png Busy" false.
  plan.busy = at + 2 < args.size() && args.at(at + 2) == QLatin1String("busy");
  return plan;
}

void runCardSnapshot(const CardSnapshotPlan& plan) {
  QWidget* window = greySnapshotWindow();
  auto* card = new AICard(pasteDesk(), mainLoopAfter(), window);
  card->title.set(QStringLiteral("Nork AI · Команда"));
  card->text.set(QStringLiteral(
      "Доброго дня, Олено!\n\nНагадую: нарада щодо бюджету — у четвер о 10:00 у «Переговорній №2». "
      "Прошу підготувати звіт за листопад і надіслати його до середи.\n\nДякую!"));
  card->prev.set({QStringLiteral("нагадай олені про нараду в четвер о десятій")});
  card->busy.set(plan.busy);
  saveGreySnapshot(window, new AICardView(*card, window), plan.out);
}

}  // namespace nork
