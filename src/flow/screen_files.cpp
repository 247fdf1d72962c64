/*
 * Names the videos and screenshots of a recording and files them in the attachments folder of the
 * meeting given by a stem. A video starts as a hidden file in screenVideoDir() with a JSON note
 * beside it; fileScreenVideo() renames it into the folder, drops the note and adds a line to the
 * index. A video whose note is still there later is picked up by fileLeftoverVideos(), which reads
 * the note back and goes through the same filing. Screenshots skip the temporary stage and are
 * written straight into the folder.
 */
#include "flow/screen_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <algorithm>

#include "core/globals.h"
#include "core/log.h"
#include "core/name_text.h"
#include "core/timecode.h"
#include "library/attachments.h"

namespace nork {

namespace {

// Lists a file in the meeting's index; an index that does not decode is kept
// aside by the store rather than overwritten.
void listAttachment(const QString& stem, const QString& name, std::optional<double> at) {
  const QString transcript = globals().folder + "/" + stem + ".txt";
  // The list is read, extended by one entry and saved whole, so the entries already in it are
  // kept.
  QList<Attachment> list = attachments(transcript);
  list.append(Attachment(name, std::nullopt, std::nullopt, at));
  // The picture or video is in the meeting's folder either way; only its line in the list is missing.
  ignoreFailure(saveAttachments(transcript, list), lcFlow, "the attachment list was not saved");
}

// Turns ".A1.mp4" into ".A1.json". The path has to end in ".mp4", since the cut goes by length
// alone.
QString notePath(const QString& video) {
  return video.chopped(QStringLiteral(".mp4").size()) + QStringLiteral(".json");
}

}  // namespace

QString screenVideoLabel(const std::optional<QString>& windowTitle, bool cam) {
  QString label = QStringLiteral("Запис екрана");
  if (windowTitle) {
    // Another program's title becomes a file name: no separators, no control
    // or format characters, and never half of a character at the cut.
    QString title = withoutHidden(*windowTitle);
    for (const QChar c : QStringLiteral("/\\:*?\"<>|")) title.remove(c);
    qsizetype keep = std::min<qsizetype>(title.size(), 50);
    // Lengths count UTF-16 units: when a surrogate pair straddles the limit, unit 50 is its first
    // half and keep drops to 49. An empty title is never indexed, because keep then equals the
    // size.
    if (keep < title.size() && title[keep - 1].isHighSurrogate()) --keep;
    label = QStringLiteral("Запис вікна — ") + title.left(keep);
  }
  if (cam) label += QStringLiteral(" з камерою");
  return label;
}

QString fileTimecode(double seconds) {
  return timecode(seconds).replace(':', '-');
}

QString screenVideoDir() {
  return globals().dataRoot + QStringLiteral("/Відео");
}

QString screenAttachFolder(const QString& stem) {
  const QString index = attachIndex(globals().folder + "/" + stem + ".txt");
  return index.isEmpty() ? QString() : QFileInfo(index).path();
}

QString freeAttachName(const QString& folder, const QString& first, const QString& base, const QString& ext) {
  QString name = first;
  // With "a.mp4" and "a (2).mp4" present, the loop goes on to n = 3 and returns "a (3).mp4".
  for (int n = 2; QFileInfo::exists(folder + "/" + name); ++n)
    name = base + " (" + QString::number(n) + ")." + ext;
  return name;
}

std::optional<QString> fileScreenVideo(const QString& temporary, const QString& stem, const QString& label,
                                       std::optional<double> at) {
  const QString folder = screenAttachFolder(stem);
  if (folder.isEmpty() || !QFileInfo::exists(temporary)) return std::nullopt;
  QDir().mkpath(folder);
  const QString first = label + (at ? " " + fileTimecode(*at) : QString()) + ".mp4";
  const QString name = freeAttachName(folder, first, label, QStringLiteral("mp4"));
  // The move comes before the note is removed and the index written, so a failed rename leaves
  // video and note in place for a later attempt.
  if (!QFile::rename(temporary, folder + "/" + name)) return std::nullopt;
  QFile::remove(notePath(temporary));
  listAttachment(stem, name, at);
  return name;
}

void noteScreenVideo(const QString& temporary, const QString& stem, const QString& label,
                     std::optional<double> at) {
  QJsonObject note{{QStringLiteral("stem"), stem}, {QStringLiteral("label"), label}};
  if (at) note.insert(QStringLiteral("at"), *at);
  // QSaveFile puts the note in place only at commit(), so a half-written one does not appear under
  // the final name.
  QSaveFile file(notePath(temporary));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(note).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
    qCDebug(lcFlow) << "no note beside the video" << temporary;
}

QStringList fileLeftoverVideos() {
  QStringList filed;
  const QDir dir(screenVideoDir());
  // Working names start with a dot, so the Hidden filter is needed for the pattern to find them.
  const QStringList videos =
      dir.entryList({QStringLiteral(".*.mp4")}, QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : videos) {
    const QString video = dir.filePath(name);
    QFile file(notePath(video));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QJsonObject note = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    const QJsonValue stem = note.value(QStringLiteral("stem"));
    const QJsonValue label = note.value(QStringLiteral("label"));
    // Broken JSON parses to an empty object and so fails here as well; the video and its note stay
    // where they are.
    if (!stem.isString() || !label.isString()) {
      qCDebug(lcFlow) << "an unreadable note beside" << video;
      continue;
    }
    const QJsonValue at = note.value(QStringLiteral("at"));
    const auto given = fileScreenVideo(video, stem.toString(), label.toString(),
                                       at.isDouble() ? std::optional<double>(at.toDouble()) : std::nullopt);
    if (given)
      filed << *given;
    else
      qCDebug(lcFlow) << "a left video could not be filed" << video;
  }
  return filed;
}

Result<QString> fileRecordingShot(const QByteArray& data, const QString& ext, const QString& base,
                                  const QString& stem, double at) {
  const QString folder = screenAttachFolder(stem);
  if (folder.isEmpty()) return Failure{QStringLiteral("Нарада не має теки вкладень")};
  QDir().mkpath(folder);
  const QString name = freeAttachName(folder, base + "." + ext, base, ext);
  QFile file(folder + "/" + name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(data) != data.size()) {
    const QString why = file.errorString();
    file.remove();
    return Failure{QStringLiteral("Не вдалося записати %1: %2").arg(name, why)};
  }
  file.close();
  // Reached only when no failure was returned above, so a shot that failed there gets no line in
  // the index.
  listAttachment(stem, name, at);
  return name;
}

}  // namespace nork
