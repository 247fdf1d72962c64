/*
 * Feeds literal inputs to the window's rule functions and compares the results with literal
 * answers, without building a model or a widget. The rules decide which main area and side pane
 * show, how small the window may get, how time left and titles are worded, how meetings fall into
 * day groups, and how open tasks and the hub dot are judged. Tables of cases carry a name or the
 * input into the failure message, and EXPECT lets the remaining cases run after one fails. The
 * tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "tasks/item_queries.h"
#include "ui/kit/colors.h"
#include "ui/window/layout_rules.h"
#include "ui/window/side_rail.h"

namespace {

using namespace nork;

// Each row switches off the winner of the row above and leaves the lower choices on, so the table
// checks the order and not just the single answers. With the query gone the calendar wins, then
// the board, then the selected meeting.
TEST(MainAreaOrder, FirstThatAppliesWins) {
  struct Case {
    const char* name;
    QString query;
    bool cal, all, selected;
    MainArea area;
  };
  const Case cases[] = {
      {"query beats everything", "план", true, true, true, MainArea::search},
      {"calendar beats the board", "", true, true, true, MainArea::calendar},
      {"board beats the meeting", "", false, true, true, MainArea::allTasks},
      {"meeting when only selected", "", false, false, true, MainArea::meeting},
      {"nothing: empty text", "", false, false, false, MainArea::empty},
  };
  for (const Case& c : cases) EXPECT_EQ(mainAreaOf(c.query, c.cal, c.all, c.selected), c.area) << c.name;
}

// A card needs no meeting, while the chat needs one that is selected and not pending. The fifth
// row differs from the third in the pending flag alone, and that turns the chat into no pane.
TEST(PaneOrder, CardWinsAndTheChatNeedsAListedMeeting) {
  struct Case {
    const char* name;
    bool card, chat, selected, pending;
    Pane pane;
  };
  const Case cases[] = {
      {"card whatever the chat says", true, true, true, false, Pane::card},
      {"card without a meeting", true, false, false, false, Pane::card},
      {"chat of a listed meeting", false, true, true, false, Pane::chat},
      {"chat without a meeting", false, true, false, false, Pane::none},
      {"chat of a pending meeting", false, true, true, true, Pane::none},
      {"nothing open", false, false, true, false, Pane::none},
  };
  for (const Case& c : cases) EXPECT_EQ(paneOf(c.card, c.chat, c.selected, c.pending), c.pane) << c.name;
}

// Either flag alone adds 400 to the width, 1120 to 1520, and leaves the height at 620. The
// function is not told whether a meeting is selected, so an open chat widens the window even where
// paneOf would answer none.
TEST(RootMinimum, WiderWhileChatOrCardIsOpenEvenWithoutAPane) {
  EXPECT_EQ(rootMinimumSize(false, false), QSize(1120, 620));
  EXPECT_EQ(rootMinimumSize(true, false), QSize(1520, 620));
  EXPECT_EQ(rootMinimumSize(false, true), QSize(1520, 620));
}

TEST(EmptyLibrary, LongWordingOnlyInTheRemoteWorkspace) {
  EXPECT_EQ(emptyLibraryText(true), "Ще немає записів. Натисніть «Записати» або створіть зустріч у вебі");
  EXPECT_EQ(emptyLibraryText(false), "Ще немає записів");
}

TEST(Countdown, DaysHoursAndMinutesWithTheirBorders) {
  // The borders are strict: exactly 86400 seconds still reads as 24 hours, and one second more
  // becomes 1 day. Parts are cut, not rounded, so 119 seconds give 1 minute. Below a minute, and
  // even below zero, the text stays at 1 minute.
  const std::pair<double, const char*> cases[] = {
      {90000, "1 дн."}, {86401, "1 дн."}, {86400, "24 год."}, {3601, "1 год."},
      {3600, "60 хв."}, {119, "1 хв."},   {30, "1 хв."},      {-500, "1 хв."},
  };
  for (const auto& [left, text] : cases) EXPECT_EQ(remainingText(left), QString::fromUtf8(text)) << left;
  const QDateTime at(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);
  // Of 7200 seconds counted from `at`, 600 have passed, which leaves 6600.
  EXPECT_DOUBLE_EQ(remainingSeconds(at, 7200, at.addSecs(600)), 6600);
}

TEST(QuarantineTitle, AudioPrefixKeptAndStoredTitlesUsed) {
  // Titles are stored under the name plus ".txt", for audio too: "запис.m4a" is looked up as
  // "запис.m4a.txt". The audio prefix is not part of the key; it is put back in front of the title
  // found.
  const TextMap titles{{"2025-03-01 10-00 — Нарада.txt", "Планування"}, {"запис.m4a.txt", "Аудіо наради"}};
  EXPECT_EQ(quarantineTitle("2025-03-01 10-00 — Нарада", titles), "Планування");
  EXPECT_EQ(quarantineTitle("2025-03-02 10-00 — Інша", titles), "2025-03-02 10-00 — Інша");
  EXPECT_EQ(quarantineTitle(audioPrefix + "запис.m4a", titles), audioPrefix + "Аудіо наради");
  EXPECT_EQ(quarantineTitle(audioPrefix + "інший.m4a", titles), "Аудіо · інший.m4a");
}

TEST(DayGroups, NewestDayFirstOnlyTodayOpenAndKeysPerSection) {
  const QString f = "/lib/";
  const QStringList list = {f + "2025-03-12 09-00 — А.txt", f + "2025-03-14 09-00 — Б.txt",
                            f + "2025-03-13 11-00 — В.txt", f + "2025-03-14 08-00 — Г.txt",
                            f + "коротка.txt"};
  const QDate today(2025, 3, 14);
  // The five files make four groups because two of them share 14 March.
  const auto groups = dayGroups("Не внесено в НОРК", list, {}, today, nullptr);
  ASSERT_EQ(groups.size(), 4);
  // Plain descending string order: the short stem sorts above the dates.
  EXPECT_EQ(groups[0].day, "коротка");
  EXPECT_EQ(groups[1].day, "2025-03-14");
  EXPECT_EQ(groups[1].label, "Сьогодні");
  EXPECT_EQ(groups[1].meetings, QStringList({list[1], list[3]}));  // list order kept
  EXPECT_EQ(groups[2].day, "2025-03-13");
  EXPECT_EQ(groups[3].day, "2025-03-12");
  // The key is the section title and the day joined with no separator. Stored flips depend on this
  // exact form.
  EXPECT_EQ(groups[1].key, "Не внесено в НОРК2025-03-14");
  EXPECT_TRUE(groups[1].open);
  EXPECT_FALSE(groups[2].open);
  EXPECT_FALSE(groups[0].open);

  // Flipping one section's key leaves the same day of the other section alone.
  const TextSet flipped{"Не внесено в НОРК2025-03-13", "Не внесено в НОРК2025-03-14"};
  const auto mine = dayGroups("Не внесено в НОРК", list, flipped, today, nullptr);
  const auto other = dayGroups("Внесено в НОРК", list, flipped, today, nullptr);
  EXPECT_FALSE(mine[1].open);
  EXPECT_TRUE(mine[2].open);
  EXPECT_TRUE(other[1].open);
  EXPECT_FALSE(other[2].open);
}

TEST(DayGroups, BadCountsMeetingsWithIssues) {
  const QStringList list = {"/l/2025-03-14 09-00 — А.txt", "/l/2025-03-14 10-00 — Б.txt",
                            "/l/2025-03-14 11-00 — В.txt"};
  // Two meetings report three issues each and one reports none, so the expected 2 counts meetings
  // and not the six issues.
  const auto groups =
      dayGroups("x", list, {}, QDate(2025, 3, 14), [&](const QString& t) { return t == list[1] ? 0 : 3; });
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(groups[0].bad, 2);
}

TEST(OpenTaskCount, OnlyTasksThatAreNotDone) {
  const auto item = [](const QString& kind, std::optional<QString> status, std::optional<bool> done) {
    MeetItem i;
    i.kind = kind;
    i.status = status;
    i.done = done;
    return ItemAt{"/l/a.txt", i};
  };
  // The three open tasks are the blocked one, the one in progress despite its done flag, and the
  // one with neither value. The question and the important item are left out by their kind, though
  // they are not done.
  const QList<ItemAt> items = {
      item("task", "done", false),       // status wins over the flag
      item("task", std::nullopt, true),  // done by the flag
      item("task", "blocked", std::nullopt),
      item("task", "progress", true),
      item("task", std::nullopt, std::nullopt),
      item("question", std::nullopt, false),
      item("important", "new", false),
  };
  EXPECT_EQ(openTaskCount(items), 3);
}

// Before the first ping the dot has a colour of its own, but its tip is the same as after a failed
// one.
TEST(HubDot, MutedBeforeThePingThenGreenOrRed) {
  EXPECT_EQ(hubDotColor(std::nullopt), muted);
  EXPECT_EQ(hubDotColor(true), colorHex(0x15803D));
  EXPECT_EQ(hubDotColor(false), colorHex(0xDC2626));
  EXPECT_EQ(hubDotTip(std::nullopt), "Немає звʼязку з вебом");
  EXPECT_EQ(hubDotTip(false), "Немає звʼязку з вебом");
  EXPECT_EQ(hubDotTip(true), "Є звʼязок із вебом");
}

}  // namespace
