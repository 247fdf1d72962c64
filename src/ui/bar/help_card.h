#pragma once

// The keys panel beside the bar as a card: a column of the keyboard's rows and
// one of the mouse's, each a key cap and what it does, and the panel's
// buttons. What a click does is the owner's.

#include <QList>
#include <QString>
#include <optional>

#include "ui/bar/bar_chips.h"

class QHBoxLayout;

namespace nork {

// One row of the panel. A binding's row names its index in the settings'
// bindings; a program-wide hot key's row is changed in the settings; other
// rows only tell.
struct HelpRow {
  QString key;
  QString desc;
  std::optional<int> bind;  // index into FlowCfg::binds
  std::optional<QString> hot;
};

struct HelpCols {
  QList<HelpRow> keyboard;
  QList<HelpRow> mouse;
};

class HelpCard : public BarCard {
  Q_OBJECT
 public:
  explicit HelpCard(const HelpCols& cols, QWidget* parent = nullptr);

 Q_SIGNALS:
  // A binding's key cap, its description and its cross, by the binding's index.
  void keyClicked(int bind);
  void descClicked(int bind);
  void removeClicked(int bind);
  // "＋ Додати свою" under the keyboard's column or the mouse's.
  void addClicked(bool mouse);
  // The cap of a program-wide hot key.
  void hotKeyClicked();
  // "🎓 Навчання" and "Згорнути".
  void tourClicked();
  void foldClicked();

 private:
  QWidget* keysColumn(const QString& title, const QList<HelpRow>& rows, bool mouse);
  QHBoxLayout* keyLine(const HelpRow& row);
  // A button of the bottom line that says it was clicked with `clicked`.
  BarChip* footButton(const QString& text, const QColor& fill, const QString& name,
                      void (HelpCard::*clicked)());
};

}  // namespace nork
