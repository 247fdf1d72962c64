#pragma once

// A meeting to file, and the menus of the header read as their titles.

#include <QMenu>

#include "ui/window/placing_fixture.h"

namespace nork::test {

class Header : public Placing {
 protected:
  void SetUp() override {
    Placing::SetUp();
    t = meeting(stem);
    list({"2025-03-05 08-00 — Ранок", stem, "2025-03-09 11-00 — План"});
  }

  // Sections as "§ title", dividers as "—", submenus as "▸ title".
  static QStringList titles(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) {
      if (a->isSeparator())
        out << (a->text().isEmpty() ? QStringLiteral("—") : "§ " + a->text());
      else
        out << (a->menu() ? "▸ " + a->text() : a->text());
    }
    return out;
  }
  static QAction* entry(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
      if (a->text() == text) return a;
    return nullptr;
  }

  static inline const QString stem = "2025-03-07 09-15 — Нарада";
  static inline const QString key = "2025-03-07 09-15 — Нарада.txt";
  TranscriptPath t;
};

}  // namespace nork::test
