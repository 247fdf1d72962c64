/*
 * Divides a meeting's transcript lines, notes and items among its sections. shareOut goes through
 * the sections in order and, for each, looks up the description first, because belongs needs it
 * for items without a time. The remaining functions derive a note's context and time, and a
 * section's heading and key.
 */
#include "ui/meeting/section_share.h"

#include <QStringList>

namespace nork {

std::optional<SectionInfo> infoFor(const QList<SectionInfo>& infos, int id) {
  for (const SectionInfo& info : infos) {
    if (info.i == id) return info;
  }
  return std::nullopt;
}

QList<TLine> linesIn(const QList<TLine>& lines, const MeetSection& s) {
  QList<TLine> out;
  for (const TLine& line : lines) {
    if (inSection(line.t, s)) out << line;
  }
  return out;
}

bool belongs(const MeetItem& item, const MeetSection& s, const std::optional<SectionInfo>& info) {
  // A timed item is decided here; the description cannot bring it into another section.
  if (item.t) return inSection(*item.t, s);
  if (!info) return false;
  if (info->tasks && info->tasks->contains(item.id)) return true;
  for (const QString& problem : info->problems.value_or(QStringList{})) {
    if (item.solves(problem)) return true;
  }
  return false;
}

QList<SectionShare> shareOut(const QList<MeetSection>& sections, const QList<SectionInfo>& infos,
                             const QList<TLine>& lines, const QList<NoteLine>& notes,
                             const QList<MeetItem>& items) {
  QList<SectionShare> shares;
  shares.reserve(sections.size());
  for (const MeetSection& s : sections) {
    SectionShare share{s, infoFor(infos, s.id), linesIn(lines, s), notesIn(notes, s), {}};
    for (const MeetItem& item : items) {
      // Each section is asked separately, so an untimed item can appear in several shares.
      if (item.formed && belongs(item, s, share.info)) share.tasks << item;
    }
    shares << std::move(share);
  }
  return shares;
}

QString around(const QList<TLine>& lines, double t) {
  QStringList said;
  for (const TLine& line : lines) {
    // For t = 100 the window runs from 25 to 110, both ends included.
    if (line.t < t - 75 || line.t > t + 10) continue;
    said << (line.who ? *line.who + QStringLiteral(": ") + line.text : line.text);
  }
  // Five matching lines start at index 2; three or fewer start at 0.
  return said.mid(std::max<qsizetype>(0, said.size() - 3)).join(' ');
}

double newNoteTime(const QList<NoteLine>& notes, const MeetSection& s) {
  if (!notes.isEmpty() && notes.last().t) return *notes.last().t;
  return s.start;
}

QString sectionHeading(const MeetSection& s) {
  return QString::number(s.id + 1) + QStringLiteral(". ") + s.name + QStringLiteral(" · ") + sectionRange(s);
}

QString sectionFoldKey(const QString& stem, int id) {
  return QStringLiteral("sec") + stem + QString::number(id);
}

}  // namespace nork
