#pragma once

// A clipboard controller over a history the test writes straight into the
// store, for the panel's views and keys.

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "clipboard/clip.h"
#include "fake_clipboard.h"
#include "temp_home.h"

namespace nork::test {

inline ClipItem panelEntry(const QString& id, const QString& text,
                           const QString& kind = QStringLiteral("text"),
                           const QString& app = QStringLiteral("Нотатки")) {
  ClipItem i;
  i.id = id;
  i.text = text;
  i.kind = kind;
  i.app = app;
  i.at = QDateTime::currentDateTimeUtc();
  return i;
}

class ClipPanelState : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    clip = std::make_unique<Clip>(board, home.file("whisper/clipboard"));
    clip->start();
    clip->hide = [this] { ++hides; };
  }

  void fill(ClipDB d) { clip->db.set(std::move(d)); }

  // Three plain entries, a folder and a tag.
  void fillThree() {
    ClipDB d;
    d.items = {panelEntry("a", "Купити хліб"), panelEntry("b", "Звіт — квартал"),
               panelEntry("c", "https://приклад.укр/сторінка", "link", "Веб-переглядач")};
    d.folders = {{"f1", "Робота"}};
    d.tags = {{"t1", "Важливе", 0}};
    fill(d);
  }

  QStringList visibleIds() const {
    QStringList out;
    for (const ClipItem& i : clip->visible()) out.append(i.id);
    return out;
  }

  QString onBoard() const { return QString::fromUtf8(board.contents().value("text/plain")); }

  TempHome home;
  FakeClipboard board;
  std::unique_ptr<Clip> clip;
  int hides = 0;
};

}  // namespace nork::test
