/*
 * Turns the audio folder into countdown rows in two steps: listAudio reads the disk and labels the
 * files, then quarantineRows sorts and ages them using only its arguments. The number of days left
 * that it stores is what countdownText and countdownAlarm take.
 */
#include "ui/window/quarantine_rows.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "core/constants.h"
#include "core/graphemes.h"

namespace nork {

QList<AudioEntry> listAudio(const QString& audioDir, const MeetingNames& meetings,
                            const std::function<QStringList(const TranscriptPath&)>& audioFilesOf) {
  const QFileInfoList found = QDir(audioDir).entryInfoList(
      QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  // An empty or absent folder ends here, before any meeting is asked for its files.
  if (found.isEmpty()) return {};

  QHash<QString, QString> owner;  // audio file name -> meeting name; the first meeting keeps it
  for (const auto& [transcript, name] : meetings)
    for (const QString& file : audioFilesOf(transcript)) {
      // Files are matched by name alone, so the directory in a meeting's audio path does not
      // matter.
      const QString fileName = QFileInfo(file).fileName();
      if (!owner.contains(fileName)) owner.insert(fileName, name);
    }

  QList<AudioEntry> out;
  for (const QFileInfo& info : found) {
    // The suffix is lowered first, so "MP3" is looked up as "mp3".
    if (!audioExts.contains(info.suffix().toLower())) continue;
    const QDateTime modified = info.lastModified();
    // Without a valid time no age can be worked out, so the file is left out.
    if (!modified.isValid()) continue;
    const QString fileName = info.fileName();
    const auto it = owner.constFind(fileName);
    out.append({fileName, modified, it != owner.constEnd() ? *it : leftGraphemes(fileName, 15)});
  }
  return out;
}

QList<QuarantineRow> quarantineRows(QList<AudioEntry> entries, qint64 days, const QDateTime& now) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AudioEntry& a, const AudioEntry& b) { return a.modified > b.modified; });
  QList<QuarantineRow> rows;
  rows.reserve(entries.size());
  for (const AudioEntry& e : entries) {
    // With 7 days allowed, a file 60 hours old gives 216000 / 86400 = 2, so 5 are left. One dated
    // 12 hours ahead gives 0 and keeps all 7.
    const qint64 age = e.modified.secsTo(now) / 86400;  // truncated toward zero
    rows.append(
        {e.modified.toLocalTime().toString(QStringLiteral("dd.MM, HH:mm")) + QStringLiteral(" · ") + e.label,
         days - age});
  }
  return rows;
}

QString countdownText(qint64 left) {
  // Zero and overdue negative counts read the same.
  if (left < 1) return QStringLiteral("сьогодні");
  return QStringLiteral("ще ") + QString::number(left) + QStringLiteral(" дн.");
}

bool countdownAlarm(qint64 left) {
  // The alarm starts a day before the wording changes: 1 is already alarmed but still reads "ще 1
  // дн.".
  return left <= 1;
}

}  // namespace nork
