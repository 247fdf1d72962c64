/*
 * Checks that saving a meeting's tasks clears the cached issue counts and raises the tick by one
 * whether or not the write succeeds, and that a failed write is both returned and left in
 * importError.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "core/meeting_id.h"
#include "model/model.h"
#include "result_checks.h"
#include "temp_home.h"

namespace {

TEST(ModelItems, SaveEmptiesTheIssueCacheAndCountsEvenAFailedWrite) {
  nork::test::TempHome home;
  home.installGlobals("kalyn");
  nork::Model m;
  const QString t = nork::transcriptFor("2025-03-07 12-05 — Нарада");
  // The cached entry has a different key from the meeting saved below, so an empty cache
  // afterwards shows that everything in it is dropped.
  m.issueCache.insert("x", 3);
  const int before = m.tick();

  nork::MeetItem task("task", true, "Зробити звіт", "");
  ASSERT_OK(m.saveItems(t, {task}));
  EXPECT_TRUE(m.issueCache.isEmpty());
  EXPECT_EQ(m.tick(), before + 1);
  ASSERT_EQ(m.itemsOf(t).size(), 1);
  EXPECT_EQ(m.itemsOf(t).first().title, "Зробити звіт");

  // A folder where the file should be: nothing written, the views still re-read.
  const QString blocked = nork::transcriptFor("blocked");
  QDir().mkpath(nork::Model::itemsFile(blocked));
  const nork::Done failed = m.saveItems(blocked, {task});
  EXPECT_FALSE(failed.ok());
  EXPECT_FALSE(failed.error().isEmpty());
  EXPECT_EQ(m.importError(), failed.error()) << "the failure the caller gets is the one shown";
  EXPECT_EQ(m.tick(), before + 2);
  EXPECT_TRUE(m.itemsOf(blocked).isEmpty());
}

}  // namespace
