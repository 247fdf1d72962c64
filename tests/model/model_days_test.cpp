/*
 * Checks how the model groups meetings by day and opens the group of a given meeting. A group's
 * key is its title followed by the first ten characters of the stem, and flipped holds the keys
 * whose fold state differs from the default. Each test calls start first, because the workspace
 * decides the group titles and today must be fixed.
 */
#include <gtest/gtest.h>

#include "core/defaults.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "model/model.h"
#include "qt_printers.h"
#include "temp_home.h"

namespace {

using nork::Model;

QString meeting(const QString& stem) {
  return nork::globals().folder + "/" + stem + ".txt";
}

class DayOps : public ::testing::Test {
 protected:
  void start(const QString& workspace) {
    // The globals go in before the model is made, and meeting() reads its folder from them too.
    home.installGlobals(workspace);
    m = std::make_unique<Model>();
    m->today = [] { return QDate(2025, 3, 14); };
  }

  nork::test::TempHome home;
  std::unique_ptr<Model> m;
};

TEST_F(DayOps, ShowDayOpensYesterdaysGroupOnce) {
  start("kalyn");
  const QString t = meeting("2025-03-13 09-00 — Нарада");
  const QString key = "Передається2025-03-13";
  EXPECT_EQ(m->dayKey(t), key);
  m->showDay(t);
  EXPECT_EQ(m->flipped(), nork::TextSet{key});
  // The set is also saved, so the open group survives a restart.
  EXPECT_EQ(nork::openDefaults()->value("flipped").toStringList(), QStringList{key});
  m->showDay(t);
  EXPECT_EQ(m->flipped(), nork::TextSet{key});
}

TEST_F(DayOps, ShowDayReopensTodaysGroupThatTheUserClosed) {
  start("kalyn");
  const QString t = meeting("2025-03-14 09-00 — Нарада");
  m->showDay(t);
  EXPECT_TRUE(m->flipped().isEmpty());  // today's group is open by default
  // Today's group starts open, so flipping it closes it. showDay must then take the key out again,
  // not add one.
  m->toggleFold(m->dayKey(t));
  m->showDay(t);
  EXPECT_TRUE(m->flipped().isEmpty());
}

TEST_F(DayOps, FilingIntoTheHubMovesAMeetingToAnotherGroup) {
  start("stev");
  const QString t = meeting("2025-03-14 09-00 — Нарада");
  const QString before = m->dayKey(t);
  m->synced.update([&](nork::SyncMap& s) {
    s.insert(nork::fileNameOf(t), nork::SyncInfo{7, "t", "", {}, {}, {}, {}});
  });
  EXPECT_EQ(before, "Не внесено в НОРК2025-03-14");
  EXPECT_EQ(m->dayKey(t), "Внесено в НОРК2025-03-14");

  // A stem off the convention makes its key from its first 10 characters.
  m->showDay(meeting("Нотатки про все"));
  // The first ten characters include the space: "Нотатки пр".
  EXPECT_EQ(m->flipped(), nork::TextSet{"Не внесено в НОРКНотатки пр"});
}

TEST_F(DayOps, OpenShowsOneMeetingOnItsOverview) {
  start("kalyn");
  // Everything that could cover the meeting is switched on first, so each reset is seen.
  m->showAll.set(true);
  m->showCal.set(true);
  m->openFolder.set(QString("F"));
  m->openTags.set({"T"});
  m->syncing.set(true);
  m->tab.set(nork::MeetingTab::longDescription);
  const QString t = meeting("2025-03-10 09-00 — Запис");  // not written yet
  m->open(t);
  EXPECT_FALSE(m->showAll() || m->showCal() || m->syncing());
  EXPECT_EQ(m->openFolder(), std::nullopt);
  EXPECT_TRUE(m->openTags().isEmpty());
  EXPECT_EQ(m->selected(), t);
  EXPECT_EQ(m->tab(), nork::MeetingTab::overview);
  EXPECT_TRUE(m->isOpen(m->dayKey(t), false));
}

}  // namespace
