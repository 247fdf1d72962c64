#pragma once

// What each section of a meeting gets of the meeting's files: its AI
// description, its transcript lines, its notes and its items. Pure functions
// of the values read, so the rules are checked without a view.

#include <QList>
#include <QString>
#include <optional>

#include "library/sections.h"
#include "library/timed_notes.h"
#include "library/transcript_turns.h"
#include "tasks/meet_item.h"

namespace nork {

struct SectionShare {
  MeetSection s;
  std::optional<SectionInfo> info;
  QList<TLine> lines;     // in transcript order
  QList<NoteLine> notes;  // by time
  QList<MeetItem> tasks;  // formed items, in file order

  bool operator==(const SectionShare&) const = default;
};

// The first description of section `id`.
std::optional<SectionInfo> infoFor(const QList<SectionInfo>& infos, int id);

QList<TLine> linesIn(const QList<TLine>& lines, const MeetSection& s);

// A timed item by its time; an untimed one only through the section's
// description: listed among its tasks, or solving one of its problems.
bool belongs(const MeetItem& item, const MeetSection& s, const std::optional<SectionInfo>& info);

// One share per section, in the sections' order. Items not formed are left out.
QList<SectionShare> shareOut(const QList<MeetSection>& sections, const QList<SectionInfo>& infos,
                             const QList<TLine>& lines, const QList<NoteLine>& notes,
                             const QList<MeetItem>& items);

// What was said around second t: of `lines`, those from t − 75 to t + 10
// seconds, the last three, "speaker: text" joined by spaces; "" when none.
QString around(const QList<TLine>& lines, double t);

// The time of a note added to the section: that of its last note when timed,
// else the section's start, so the note lands last and stays inside.
double newNoteTime(const QList<NoteLine>& notes, const MeetSection& s);

// "2. Бюджет · 10:00–кінець"
QString sectionHeading(const MeetSection& s);

// The fold key of a section card: "sec", the stem and the id, unseparated.
QString sectionFoldKey(const QString& stem, int id);

}  // namespace nork
