#pragma once

// The blocking steps of an import, run off the main thread: the way a file
// goes by its extension, the copy or export of its audio, and the failure
// texts an import reports after the file's name.

#include <QString>

class QThreadPool;

namespace nork {

// True for the extensions that become a transcript at once: "pdf", the text
// and the word-processor extensions (lower case).
bool isDocumentExtension(const QString& ext);

// <audioDir>/.import-<UUID>.m4a: the dot keeps the transcriber away from it
// until it takes its final name.
QString importTempFile();

// Copies an audio file as it is to a new file `to`.
bool copyAudio(const QString& from, const QString& to);

// Writes the first audio stream of an audio or video file as AAC in an M4A
// file at `to`. False when the source holds no audio or the export does not
// complete; what it wrote may then be left at `to`.
bool exportAudio(const QString& from, const QString& to);

// Where the blocking steps of imports run; never joined at exit, so quitting
// does not wait for a long conversion.
QThreadPool* importPool();

// Failure texts, each after the source's file name.
inline constexpr char16_t kScannedPdf[] = u": у PDF немає тексту, схоже, це скан";
inline constexpr char16_t kUnreadable[] = u": не вдалося прочитати текст";
inline constexpr char16_t kNotSaved[] = u": не вдалося зберегти";
inline constexpr char16_t kNoSound[] = u": формат не підтримується або немає звуку";

}  // namespace nork
