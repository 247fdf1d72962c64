#pragma once

// Meetings on their way to a transcript, and the files the outside transcriber
// keeps about them: working.txt (the stem in work), failed.txt (one failed
// audio file name a line) and seen.txt (lines ending in a blank and the name of
// a handled audio file).

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace nork {

// A transcript on its way: an import or a recording awaiting recognition.
struct Importing {
  QString id;    // stem of the coming transcript
  QString name;  // the source's file name; "Запис" for a recording; empty for the working row
  QString file;  // the audio's name in the audio folder once it lies there

  bool operator==(const Importing&) const = default;
};

// The rows shown as pending: the import and recording rows, then a row for the
// stem in work when no row carries it.
QList<Importing> pendingRows(const QList<Importing>& importing, const QString& working);

// The rows of the audio folder's files that have no transcript yet, after
// `rows` and in the order of their names: what waits for recognition is
// listed from the disk, so a restart or a missing speech engine loses no row.
// A file whose meeting is in `transcribed` (stems) or carried by a row, or
// whose name is a line of `failed`, gives none.
QList<Importing> withWaitingAudio(const QList<Importing>& rows, const QSet<QString>& transcribed,
                                  const QStringList& failed);

// The file's text cut at line feeds only, nothing trimmed; empty when the file
// is missing or unreadable.
QStringList fileLines(const QString& path);

// Of the audio files, in their order, those whose file name is a line of `failed`.
QStringList failedAmong(const QStringList& audio, const QStringList& failed);

// Hands the named audio files back to the transcriber: takes them out of
// failed.txt and seen.txt. Each list is read just before it is rewritten, and
// only rewritten when a line goes, so that the transcriber's own writes are
// kept; an unreadable list is left alone and a failed write is ignored.
void handBack(const QStringList& names);

// Whether the transcript holds nothing but the text the transcriber writes when
// recognition failed: the meeting has no text to describe, shape or send.
bool recognitionFailed(const QString& transcript);
// The same for a transcript whose size is known, as a listing gives it: only
// a file of the failure text's size is read.
bool recognitionFailed(const QString& transcript, qint64 size);

}  // namespace nork
