/*
 * Turns plain values into the window's decisions, texts and groupings, without touching a widget
 * or the model. Apart from the text and label helpers it calls, each function works from its
 * arguments; even the current time and day are passed in, so the same input gives the same result.
 */
#include "ui/window/layout_rules.h"

#include <QFileInfo>
#include <algorithm>
#include <map>

#include "core/constants.h"
#include "core/kinds.h"
#include "core/meeting_id.h"
#include "library/day_groups.h"
#include "tasks/item_queries.h"

namespace nork {

MainArea mainAreaOf(const QString& query, bool showCal, bool showAll, bool selected) {
  // The order of the tests is the priority. A query typed over the calendar gives search, and
  // clearing it brings the calendar back, as showCal was not touched.
  if (!query.isEmpty()) return MainArea::search;
  if (showCal) return MainArea::calendar;
  if (showAll) return MainArea::allTasks;
  if (selected) return MainArea::meeting;
  return MainArea::empty;
}

Pane paneOf(bool card, bool chatOpen, bool selected, bool selectedPending) {
  if (card) return Pane::card;
  if (chatOpen && selected && !selectedPending) return Pane::chat;
  return Pane::none;
}

QSize rootMinimumSize(bool chatOpen, bool card) {
  return {1120 + (chatOpen || card ? int(chatWidth) : 0), 620};
}

QString emptyLibraryText(bool isKalyn) {
  return isKalyn ? QStringLiteral("Ще немає записів. Натисніть «Записати» або створіть зустріч у вебі")
                 : QStringLiteral("Ще немає записів");
}

QString remainingText(double seconds) {
  // The limits are strict and the division drops the remainder: 90000 seconds give 1 day, while
  // exactly 86400 still count as 24 hours.
  if (seconds > 86400) return QString::number(qint64(seconds / 86400)) + QStringLiteral(" дн.");
  if (seconds > 3600) return QString::number(qint64(seconds / 3600)) + QStringLiteral(" год.");
  // Anything under two minutes, a negative rest included, reads as 1 minute, so 0 is not shown.
  return QString::number(std::max<qint64>(1, qint64(seconds / 60))) + QStringLiteral(" хв.");
}

double remainingSeconds(const QDateTime& at, double ttl, const QDateTime& now) {
  // The age is taken from the lifetime: a box moved 10 seconds ago with a ttl of 60 has 50 left.
  // The result turns negative once the time is up.
  return ttl - double(at.msecsTo(now)) / 1000.0;
}

QString quarantineTitle(const QString& box, const TextMap& titles) {
  const bool audio = box.startsWith(audioPrefix);
  const QString base = audio ? box.mid(audioPrefix.size()) : box;
  const QString prefix = audio ? audioPrefix : QString();
  // Titles are stored under the transcript's file name, hence the added ".txt"; the audio prefix
  // is no part of that key and goes back on afterwards.
  return prefix + titles.value(base + QStringLiteral(".txt"), base);
}

SectionTitles sectionTitles(bool isKalyn) {
  return {hubStateLabel(isKalyn, false), hubStateLabel(isKalyn, true)};
}

QList<DayGroup> dayGroups(const QString& section, const QStringList& meetings, const TextSet& flipped,
                          const QDate& today, const std::function<int(const QString&)>& issues) {
  // One pass: the days keyed in descending order, each keeping its meetings in list order.
  std::map<QString, QStringList, std::greater<>> byDay;
  for (const QString& t : meetings) byDay[dayText(stemOf(t))].append(t);
  QList<DayGroup> out;
  out.reserve(byDay.size());
  for (auto& [day, list] : byDay) {
    DayGroup g;
    g.day = day;
    g.key = section + g.day;
    g.label = dayLabel(g.day, today);
    g.meetings = std::move(list);
    // Today starts open and other days closed, and a key in flipped reverses that: today flipped
    // gives true != true, closed; an older day flipped gives false != true, open. The key holds
    // the section, so the same day folds separately in each.
    g.open = (g.label == QStringLiteral("Сьогодні")) != flipped.contains(g.key);
    // Without a counter, bad stays 0 and no meeting is examined.
    if (issues)
      g.bad = int(std::count_if(g.meetings.cbegin(), g.meetings.cend(),
                                [&](const QString& t) { return issues(t) >= 1; }));
    out.append(std::move(g));
  }
  return out;
}

int openTaskCount(const QList<ItemAt>& items) {
  return int(std::count_if(items.cbegin(), items.cend(), [](const ItemAt& at) {
    return at.item.kind == kind::task && at.item.state() != state::done;
  }));
}

}  // namespace nork
