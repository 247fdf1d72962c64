/*
 * Gives clipboard tests a started Clip over a fake clipboard and a temporary home. A test replaces
 * the whole history with fill, acts on clip, then compares ids or looks up one entry. A derived
 * SetUp has to run this one first, because fill goes through clip.
 */
#pragma once

// A controller over a history the test writes straight into the store.

#include <gtest/gtest.h>

#include <QTest>

#include "clipboard/clip.h"
#include "fake_clipboard.h"
#include "temp_home.h"

namespace nork::test {

inline ClipItem clipEntry(const QString& id, const QString& text,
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

class ClipHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    clip = std::make_unique<Clip>(board, home.file("whisper/clipboard"));
    clip->start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return clip->loaded(); }, 10000));
  }

  void fill(ClipDB d) { clip->db.set(std::move(d)); }

  QStringList ids(const QList<ClipItem>& items) const {
    QStringList out;
    for (const ClipItem& i : items) out.append(i.id);
    return out;
  }
  QStringList visibleIds() const { return ids(clip->visible()); }

  // Null for an unknown id; look the entry up again after a change of the store.
  const ClipItem* entry(const QString& id) const {
    for (const ClipItem& i : clip->db().items)
      if (i.id == id) return &i;
    return nullptr;
  }

  // Destroyed in reverse order, so clip goes before the board and home it was built over.
  TempHome home;
  FakeClipboard board;
  std::unique_ptr<Clip> clip;
};

}  // namespace nork::test
