#pragma once

// One step of the floating bar's guided tour as a card: which step of how
// many, its title and text, the keys it names, and its buttons. What the
// buttons do is the owner's.

#include <QString>
#include <QStringList>

#include "ui/bar/bar_chips.h"

namespace nork {

struct TourStep {
  QString hl;  // the tile the bar lights while the step shows
  QString icon;
  QString title;
  QString text;
  QStringList keys;
};

class TourCard : public BarCard {
  Q_OBJECT
 public:
  TourCard(const TourStep& step, int n, int count, QWidget* parent = nullptr);

 Q_SIGNALS:
  void skipped();
  void back();
  // "Далі", or "Готово" at the last step.
  void next();
};

}  // namespace nork
