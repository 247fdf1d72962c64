#pragma once

// A clipboard controller over a history the test writes straight into the
// store, for the panel's views and keys.

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "clipboard/clip_history_fixture.h"

namespace nork::test {

class ClipPanelState : public ClipHistory {
 protected:
  void SetUp() override {
    ClipHistory::SetUp();
    clip->hide = [this] { ++hides; };
  }

  // Three plain entries, a folder and a tag.
  void fillThree() {
    ClipDB d;
    d.items = {clipEntry("a", "Купити хліб"), clipEntry("b", "Звіт — квартал"),
               clipEntry("c", "https://приклад.укр/сторінка", "link", "Веб-переглядач")};
    d.folders = {{"f1", "Робота"}};
    d.tags = {{"t1", "Важливе", 0}};
    fill(d);
  }

  QString onBoard() const { return QString::fromUtf8(board.contents().value("text/plain")); }

  int hides = 0;
};

}  // namespace nork::test
