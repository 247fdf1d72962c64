#pragma once

// The sections of a meeting: spans between section marks, named by a person
// (the mark's text), by the AI's section information, or by number.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/result.h"
#include "library/marks.h"
#include "library/timed_notes.h"

namespace nork {

struct MeetSection {
  int id = 0;  // position in the meeting's list, from 0
  double start = 0;
  std::optional<double> end;  // none for the last section
  QString name;               // the name to show
  QString given;              // the name a person gave, trimmed; empty when none
  bool ai = false;            // `name` comes from the AI's section information

  bool operator==(const MeetSection&) const = default;
};

// One element of the sections file, written by the sections job.
struct SectionInfo {
  int i = 0;  // the id of the section it describes
  std::optional<QString> name;
  std::optional<QStringList> short_;  // JSON "short"
  std::optional<QStringList> long_;   // JSON "long"
  std::optional<QStringList> problems;
  std::optional<QStringList> tasks;

  QJsonObject toJson() const;
  static std::optional<SectionInfo> fromJson(const QJsonValue& value);

  bool operator==(const SectionInfo&) const = default;
};

std::optional<QList<SectionInfo>> decodeSectionInfos(const QByteArray& bytes);
QByteArray encodeSectionInfos(const QList<SectionInfo>& infos);

// One element of the AI tool's reply to the sections job; decoded only.
// `problems` and `tasks` are the numbers the prompt gave them.
struct SectionRaw {
  std::optional<int> i;
  std::optional<QString> name;
  std::optional<QStringList> short_;
  std::optional<QStringList> long_;
  std::optional<QList<int>> problems;
  std::optional<QList<int>> tasks;

  static std::optional<SectionRaw> fromJson(const QJsonValue& value);

  bool operator==(const SectionRaw&) const = default;
};

// A reply whose elements all decode; none when any value has the wrong type.
std::optional<QList<SectionRaw>> decodeSectionRaws(const QByteArray& bytes);

// Section marks, by time (stable).
QList<Mark> sectionMarks(const QString& transcript);

// <sectionsDir>/<stem>.json; "" for a stem that cannot name a file.
QString sectionsFile(const QString& transcript);

// Empty when the file is missing or undecodable.
QList<SectionInfo> sectionInfo(const QString& transcript);

// Empty when the meeting has no section marks.
QList<MeetSection> sectionsOf(const QString& transcript);

bool inSection(double t, const MeetSection& section);

// Index of the last section starting no later than t; 0 when none does.
int sectionAt(const QList<MeetSection>& sections, double t);

// Timed notes inside the section, by time.
QList<NoteLine> notesIn(const QList<NoteLine>& notes, const MeetSection& section);

// "0:00–12:30", "5:00–кінець".
QString sectionRange(const MeetSection& section);

// Stores a person's name for section `index` in the marks file; a failed
// save says why.
Done renameSection(const QString& transcript, int index, const QString& name);

// The section listing for AI prompts.
QString sectionList(const QList<MeetSection>& sections, const QList<NoteLine>& notes = {});

}  // namespace nork
