#include "portable/worker.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include <dirent.h>

#include "core/constants.h"
#include "core/file_copy.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "platform/child_processes.h"
#include "platform/ffmpeg/audio_file.h"
#include "platform/private_folders.h"
#include "portable/list_files.h"
#include "portable/portable_paths.h"
#include "portable/recognize.h"

namespace nork {

namespace {

const QString kTopicMark = QStringLiteral(" — ");

// Whole seconds of audio, by decoding it; none when it cannot be read.
std::optional<qint64> audioSeconds(const QString& path) {
  ffmpeg::AudioReader reader;
  if (!reader.open(path)) return std::nullopt;
  qint64 frames = 0;
  for (;;) {
    const qint64 n = reader.skip(qint64(1) << 20);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    frames += n;
  }
  if (reader.rate() <= 0) return std::nullopt;
  return frames / reader.rate();
}

// A transcript that holds anything but the failure text may have been edited
// or shaped since; it is kept beside the new one instead of vanishing.
void keepEarlierTranscript(const QString& path, const QString& incoming) {
  const std::optional<QString> earlier = readText(path);
  if (!earlier || earlier->isEmpty() || *earlier == incoming || *earlier == failedTranscriptText) return;
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString aside = path + QStringLiteral(".before-") + stamp;
  ignoreFailure(copyRegular(path, aside), lcPortable(), "earlier transcript not kept aside");
}

// Qt lists no name whose bytes are not UTF-8, so such a recording would be
// passed over without a word: each is said once in the log, by its bytes.
void tellNamesThatAreNotUtf8(const QString& folder) {
  DIR* listing = ::opendir(QFile::encodeName(folder).constData());
  if (!listing) return;
  static QMutex mutex;
  static QSet<QByteArray> told;
  const QMutexLocker lock(&mutex);
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray raw(entry->d_name);
    const qsizetype dot = raw.lastIndexOf('.');
    if (raw.startsWith('.') || dot < 0) continue;
    if (!audioExts.contains(QString::fromLatin1(raw.mid(dot + 1)).toLower())) continue;
    const QByteArray path = QFile::encodeName(folder) + '/' + raw;
    if (isCleanText(QString::fromUtf8(raw)) || told.contains(path)) continue;
    told.insert(path);
    qCWarning(lcPortable).noquote() << "audio skipped, its name is not UTF-8:" << QString::fromUtf8(raw);
  }
  ::closedir(listing);
}

// The list files hold one name per line and the queue splits its lines at
// tabs: a name with a control character in it cannot be listed, so its file
// is never taken, and said once per run.
bool listable(const QString& name) {
  return std::none_of(name.cbegin(), name.cend(),
                      [](QChar c) { return c.category() == QChar::Other_Control; });
}

void skipOnce(const QFileInfo& file) {
  static QMutex mutex;
  static QSet<QString> told;
  const QMutexLocker lock(&mutex);
  if (told.contains(file.absoluteFilePath())) return;
  told.insert(file.absoluteFilePath());
  qCDebug(lcPortable) << "left alone: a control character in the name" << file.fileName();
}

}  // namespace

MeetingStem audioStem(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString base = dot > 0 ? fileName.left(dot) : fileName;
  const bool dated = fileName.size() >= 15 && std::all_of(fileName.cbegin(), fileName.cbegin() + 8,
                                                          [](QChar c) { return c.isDigit(); });
  if (!dated) return base;
  const QString head = fileName.mid(0, 4) + u'-' + fileName.mid(4, 2) + u'-' + fileName.mid(6, 2) + u' ' +
                       fileName.mid(9, 2) + u'-' + fileName.mid(11, 2);
  if (fileName.contains(kTopicMark)) {
    const qsizetype at = base.lastIndexOf(kTopicMark);
    // The mark may sit in the extension's part only when the base lost it.
    const QString topic = at >= 0 ? base.mid(at + kTopicMark.size()) : QString();
    return head + kTopicMark + topic;
  }
  return head + QStringLiteral(" — Запис Nork ") + fileName.mid(9, 6);
}

QString audioKey(const QFileInfo& file) {
  const QFileInfo fresh(file.absoluteFilePath());
  return QString::number(fresh.exists() ? fresh.size() : 0) + u' ' + fresh.fileName();
}

QStringList refusedAudioNames() {
  const QString folder = globals().audioDir;
  DIR* listing = ::opendir(QFile::encodeName(folder).constData());
  if (!listing) return {};
  QStringList out;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray raw(entry->d_name);
    const qsizetype dot = raw.lastIndexOf('.');
    if (raw.startsWith('.') || dot < 0) continue;
    if (!audioExts.contains(QString::fromLatin1(raw.mid(dot + 1)).toLower())) continue;
    const QString name = QString::fromUtf8(raw);
    if (isCleanText(name) && listable(name)) continue;
    QString shown = name;
    for (QChar& c : shown)
      if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    out.append(shown);
  }
  ::closedir(listing);
  out.sort();
  return out;
}

QList<QFileInfo> newAudio(const QSet<QString>& seen) {
  tellNamesThatAreNotUtf8(globals().audioDir);
  const QDir dir(globals().audioDir);
  QList<QFileInfo> found;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
    const QString name = entry.fileName();
    if (name.startsWith(u'.') || !audioExts.contains(entry.suffix().toLower())) continue;
    if (!listable(name)) {
      skipOnce(entry);
      continue;
    }
    if (seen.contains(audioKey(entry))) continue;
    found << entry;
  }
  // Code-point order puts the recorder's names oldest first.
  std::sort(found.begin(), found.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.fileName().compare(b.fileName(), Qt::CaseSensitive) < 0;
  });
  return found;
}

void handleAudio(const QFileInfo& audio) {
  const Globals& g = globals();
  const QString key = audioKey(audio);
  const QString name = audio.fileName();
  const MeetingStem stem = audioStem(name);
  const QString transcript = meetingPath(g.folder, stem, QStringLiteral(".txt"));
  ignoreFailure(writeFileAtomic(g.workingFile, stem.toUtf8()), lcPortable(), "working file");

  bool recognised = false;
  {
    QTemporaryDir work(privateFolderTemplate(QStringLiteral("work")));
    const QString copy = work.filePath(QStringLiteral("zapys.") + audio.suffix());
    if (!transcript.isEmpty() && work.isValid() && copyRegular(audio.absoluteFilePath(), copy) &&
        recognize(copy, QStringLiteral("uk"))) {
      if (const std::optional<QString> text = readText(work.filePath(QStringLiteral("zapys.txt")))) {
        recognised = true;
        keepEarlierTranscript(transcript, *text);
        ignoreFailure(writeFileAtomic(transcript, text->toUtf8()), lcPortable(), "transcript");
        // Subtitles already in place stay: the rename never replaces a file.
        const QString srt = meetingPath(g.srtDir, stem, QStringLiteral(".srt"));
        if (!QDir().mkpath(g.srtDir)) qCDebug(lcPortable) << "subtitle folder not made";
        if (!QFile::rename(work.filePath(QStringLiteral("zapys.srt")), srt))
          qCDebug(lcPortable) << "subtitles not moved";
        const qint64 minutes = audioSeconds(audio.absoluteFilePath()).value_or(0) / 60;
        ignoreFailure(
            appendToList(g.metaFile, stem + QStringLiteral(".txt\t") + QString::number(minutes) + u'\n'),
            lcPortable(), "meta list");
        ignoreFailure(appendToList(g.dataRoot + QStringLiteral("/done.tsv"), name + u'\t' + stem + u'\n'),
                      lcPortable(), "upload queue");
      }
    }
  }
  // Stopped by the quit, not failed: left as an interrupted file is, to be
  // taken again from the start at the next launch.
  if (!recognised && childrenEnding()) return;
  if (!recognised) {
    ignoreFailure(appendToList(g.failedFile, name + u'\n'), lcPortable(), "failed list");
    if (!transcript.isEmpty() && !QFileInfo::exists(transcript))
      ignoreFailure(writeFileAtomic(transcript, failedTranscriptText.toUtf8()), lcPortable(), "transcript");
  }
  if (!QFile::remove(g.workingFile)) qCDebug(lcPortable) << "working file not removed";
  ignoreFailure(appendToList(g.seenFile, key + u'\n'), lcPortable(), "seen list");
}

void recognizeNewAudio() {
  const QStringList lines = listLines(globals().seenFile);
  const QSet<QString> seen(lines.cbegin(), lines.cend());
  for (const QFileInfo& audio : newAudio(seen)) {
    // Taken away during the pass: the rest waits, unmarked, for its return.
    if (!speechEngineGap().isEmpty() || !listsGap().isEmpty()) return;
    handleAudio(audio);
  }
}

}  // namespace nork
