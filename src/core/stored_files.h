#pragma once

// How the program reads its own files and writes its stores: only regular
// files, never through a link, never blocking on a special file, never more
// than a named size into memory.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/result.h"

class QFile;

namespace nork {

// The most each store may hold; a larger file reads as undecodable.
namespace storeCap {
inline constexpr qint64 library = 16 << 20;
inline constexpr qint64 titles = 8 << 20;  // titles.json and full-titles.json
inline constexpr qint64 sync = 8 << 20;    // sync.json and pushed.json
inline constexpr qint64 items = 4 << 20;
inline constexpr qint64 attachments = 4 << 20;
inline constexpr qint64 marks = 4 << 20;
inline constexpr qint64 notes = 4 << 20;  // the times of notes beside their text
inline constexpr qint64 defaults = 1 << 20;
inline constexpr qint64 small = 64 << 10;  // one-line files: stamps, counters
// Texts the program reads whole: transcripts, descriptions, imported text.
inline constexpr qint64 text = 64 << 20;
}  // namespace storeCap

// The one read of a whole file from outside the program: only a regular file
// (after links) opens, without ever waiting on a FIFO or a device, and no more
// than `cap` bytes are read. Anything else fails with a Ukrainian text that
// names the file, and nothing is changed.
Result<QByteArray> readFile(const QString& path, qint64 cap);

// readFile of `name` in the open folder `dir`, never through a link: for names
// that are not UTF-8, which no QString carries back to the same bytes.
Result<QByteArray> readFileAt(int dir, const QByteArray& name, qint64 cap);

// A regular file (after links) opened for reading as a stream, for files too
// large to hold whole (audio to send, attachments to decode). Opening never
// waits on a FIFO; a FIFO, a device or a folder fails like readFile.
Result<std::unique_ptr<QFile>> openRegular(const QString& path);

// readFile's bytes, or none when it fails.
std::optional<QByteArray> readBytes(const QString& path, qint64 cap = storeCap::text);

// readBytes of the entry `name` (a plain name) of a folder held open as `dir`,
// without walking the folder's path again; of a file that grows meanwhile, the
// bytes it held when it was opened.
std::optional<QByteArray> readBytesIn(int dir, const QByteArray& name, qint64 cap = storeCap::text);

// The file's text as UTF-8 with every ill-formed sequence and every U+FFFD
// dropped; none when readBytes gives none. An empty file gives "".
std::optional<QString> readText(const QString& path, qint64 cap = storeCap::text);

// Writes the whole file atomically: a new file beside it, written, flushed to
// disk and then moved into place, so a failure leaves the old bytes as they
// were. Refuses a target that is a link or anything but a regular file. With
// a root, every folder between the root and the file must be a real folder
// (missing ones are made); without one, the file's own folder is made when
// missing and taken as it is.
Done writeFileAtomic(const QString& path, const QByteArray& bytes, const QString& root = {});

// Just before a store is written over: when the file is a non-empty regular
// file that `decodes` rejects or that is over `cap`, its bytes are kept as
// "<name>.broken-yyyyMMdd-HHmmss" beside it (the name shortened to fit the
// file system). Fails when that copy cannot be made, and for a target the
// writer would refuse; the save must then not happen.
Done keepBroken(const QString& path, const std::function<bool(const QByteArray&)>& decodes,
                qint64 cap = storeCap::text);

// Just before a text the person may have worked on is rewritten: its present
// bytes are kept as "<name>.before-yyyyMMdd-HHmmss" beside it (the name
// shortened to fit). Nothing to keep for a missing or empty file. Fails when
// the copy cannot be made; the rewrite must then not happen.
Done keepEarlier(const QString& path);

// The one way a store is saved: keepBroken, then writeFileAtomic.
Done saveStore(const QString& path, const QByteArray& bytes, const QString& root, qint64 cap,
               const std::function<bool(const QByteArray&)>& decodes);

// A lock file opened for taking a lock on it (read and write, made with mode
// 0600 when missing and `create` is set; read only otherwise): never through
// a link, never waiting on a FIFO, and refused when it is not a regular file.
// The caller owns the descriptor.
Result<int> openLockFile(const QString& path, bool create = true);

// Temporary files that a save killed mid-write left beside their stores: the
// hidden ".<name>.<random>.tmp" of writeFileAtomic, ".<name>.tmp-<random>" of
// the private writer, and "<name>.XXXXXX" (six letters or digits) that Qt's
// QSaveFile makes for `saveFileTargets` (QSettings writes through it) where
// the file system has no unnamed temporary files. Only
// regular files last changed before `before` go, in `root` and every real
// folder below it (links are not followed); returns how many went.
int removeSaveLeftovers(const QString& root, const QDateTime& before,
                        const QStringList& saveFileTargets = {});

// removeSaveLeftovers over every folder the program saves in: the data root,
// the transcript and attachment folders, the clipboard folder (unless a link
// stands in its place) and the defaults' folder (in the last two only what is
// older by another minute, since copies on other data roots share them).
int removeAllSaveLeftovers(const QDateTime& before);

// True when `name` is one of the temporary names above.
bool isSaveLeftover(const QString& name, const QStringList& saveFileTargets = {});

// "<name>.broken-<stamp>" with <name> cut (at a character boundary) so that
// the whole stays within the longest file name.
QString brokenCopyName(const QString& fileName, const QString& stamp);
// "<name>.<word>-<stamp>", cut the same way.
QString asideCopyName(const QString& fileName, const QString& word, const QString& stamp);

}  // namespace nork
