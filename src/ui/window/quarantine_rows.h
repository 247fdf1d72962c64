#pragma once

// The audio countdown of the settings sheet: which audio files lie in the
// audio folder, whose meeting each belongs to, and how many days each has left.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/meeting_id.h"

namespace nork {

// One audio file of the folder, labelled with its meeting's name or, without
// a meeting, with the start of its own name.
struct AudioEntry {
  QString fileName;
  QDateTime modified;
  QString label;
  bool operator==(const AudioEntry&) const = default;
};

struct QuarantineRow {
  QString name;
  qint64 left = 0;  // whole days; below 1 shows "сьогодні"
  bool operator==(const QuarantineRow&) const = default;
};

// The meetings in list order, each with its display name, and a way to find
// a meeting's audio files. Reads only files, so it can run off the main thread.
using MeetingNames = QList<QPair<TranscriptPath, QString>>;
QList<AudioEntry> listAudio(const QString& audioDir, const MeetingNames& meetings,
                            const std::function<QStringList(const TranscriptPath&)>& audioFilesOf);

// Newest first (equal times keep the folder's order), counted down from `days`.
QList<QuarantineRow> quarantineRows(QList<AudioEntry> entries, qint64 days, const QDateTime& now);

// "сьогодні" or "ще N дн.", and whether it shows in the alarm colour.
QString countdownText(qint64 left);
bool countdownAlarm(qint64 left);

}  // namespace nork
