#pragma once

// A meeting in a temporary home with the files a report reads, written the
// way the program writes them.

#include <gtest/gtest.h>

#include <QDate>

#include "core/globals.h"
#include "core/stored_files.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "tasks/items_store.h"
#include "tasks/meet_item.h"
#include "tasks/problems.h"
#include "temp_home.h"

namespace nork::test {

class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("stev");
    txt = globals().folder + "/2026-12-13 14-05 — Нарада «Бюджет» — відділ продажу.txt";
    put(txt, "[00:01] Олена: бюджет\n");
  }

  static void put(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(writeFileAtomic(path, bytes)) << path.toStdString();
  }
  void describe(Kind kind, const QString& text) const { put(descFile(txt, kind), text.toUtf8()); }
  void items(const QList<MeetItem>& list) const { ASSERT_TRUE(saveItems(txt, list)); }
  void marks(const QList<Mark>& list) const { put(marksFile(txt), encodeMarks(list)); }

  // A formed task due `days` from today ("" for no due).
  MeetItem task(const QString& title, const QString& who, std::optional<int> days,
                const QString& problem = QString()) const {
    MeetItem item("task", true, title, QString(), who,
                  days ? today.addDays(*days).toString("dd.MM.yyyy") : QString());
    if (!problem.isEmpty()) item.problem = problem;
    return item;
  }

  TempHome home;
  QString txt;
  const QDate today{2026, 12, 14};
};

}  // namespace nork::test
