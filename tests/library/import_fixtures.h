#pragma once

// Source files for import tests, made at test time: PDFs with and without a
// text layer, word-processor documents written by LibreOffice, videos with and
// without sound written by the ffmpeg tool; and ffprobe's view of a file.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace nork::test {

// Sets a file's modification time; fails the current test when it cannot.
void setModified(const QString& path, const QDateTime& when);

// A PDF with one page of text per entry, through Qt's PDF writer.
void writeTextPdf(const QString& path, const QStringList& pages);
// A PDF whose only page is a picture of text: no text layer.
void writeScannedPdf(const QString& path);

// The same small HTML document saved by LibreOffice as <dir>/<base>.docx and
// <dir>/<base>.odt (two converter runs side by side).
void writeWordDocuments(const QString& dir, const QString& base, const QString& html);

// One second of a small test picture as MP4, with a 440 Hz tone or silent.
void writeVideo(const QString& path, bool withSound);

// One second of a 440 Hz tone on six channels at 37800 Hz, FLAC in Matroska:
// a rate the AAC encoder does not take and more channels than two.
void writeSurroundAudio(const QString& path);

// "codec_type:codec_name" of each stream, in order, as ffprobe sees the file.
QStringList streamsOf(const QString& path);

}  // namespace nork::test
