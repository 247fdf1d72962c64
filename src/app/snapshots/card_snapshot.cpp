/*
 * Fills an AI result card with fixed sample text and passes its view to the shared grey window,
 * which takes the picture and ends the program.
 */
#include "app/snapshots/card_snapshot.h"

#include <QWidget>

#include "app/snapshots/bar_snapshot.h"
#include "platform/paste_desk.h"
#include "ui/bar/result_card.h"

namespace nork {

void cardSnapshot(const SwitchScene&, const QStringList& values) {
  QWidget* window = greySnapshotWindow();
  auto* card = new AICard(pasteDesk(), mainLoopAfter(), window);
  card->title.set(QStringLiteral("Nork AI · Команда"));
  card->text.set(QStringLiteral(
      "Доброго дня, Олено!\n\nНагадую: нарада щодо бюджету — у четвер о 10:00 у «Переговорній №2». "
      "Прошу підготувати звіт за листопад і надіслати його до середи.\n\nДякую!"));
  card->prev.set({QStringLiteral("нагадай олені про нараду в четвер о десятій")});
  // The second value is optional: when it is missing or another word, the card is drawn as not
  // busy.
  card->busy.set(values.value(1) == QLatin1String("busy"));
  saveGreySnapshot(window, new AICardView(*card, window), values.value(0));
}

}  // namespace nork
