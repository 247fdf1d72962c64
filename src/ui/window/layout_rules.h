#pragma once

// The choices of the main window that depend on the model's navigation fields
// alone, and the texts and counts of the sidebar's blocks: plain functions, so
// the tables behind them are tested without a window.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/settings.h"

namespace nork {

struct ItemAt;

// What the main area shows; the first that applies wins.
enum class MainArea { search, calendar, allTasks, meeting, empty };
MainArea mainAreaOf(const QString& query, bool showCal, bool showAll, bool selected);

// The right-hand pane: the task card wins over the chat, which needs a listed
// (not pending) meeting.
enum class Pane { none, card, chat };
Pane paneOf(bool card, bool chatOpen, bool selected, bool selectedPending);

// The window's least content size: wider by the pane's width while the chat
// or a card is open, whether or not the pane can show.
QSize rootMinimumSize(bool chatOpen, bool card);

QString emptyLibraryText(bool isKalyn);

// "1 дн.", "24 год.", "60 хв." …: what is left of a quarantined meeting's time.
QString remainingText(double seconds);
// The seconds left of a box moved at `at` that lives `ttl` seconds.
double remainingSeconds(const QDateTime& at, double ttl, const QDateTime& now);
// The quarantine row's title: the audio prefix kept, then the stored title of
// the base name, else the base name itself.
QString quarantineTitle(const QString& box, const TextMap& titles);

// The two meeting sections, not yet filed on the hub first.
struct SectionTitles {
  QString unsynced;
  QString synced;
};
SectionTitles sectionTitles(bool isKalyn);

// One day of a meeting section, newest day first.
struct DayGroup {
  QString day;    // the first 10 characters of the stems
  QString key;    // the fold key: section title, then the day
  QString label;  // "Сьогодні", "Вчора", a date …
  QStringList meetings;
  bool open = false;
  int bad = 0;
};
QList<DayGroup> dayGroups(const QString& section, const QStringList& meetings, const TextSet& flipped,
                          const QDate& today, const std::function<int(const QString&)>& issues);

// Open tasks for the rail's badge: kind "task" whose state is not "done".
int openTaskCount(const QList<ItemAt>& items);

}  // namespace nork
