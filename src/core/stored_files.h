#pragma once

// How the program reads its own files and writes its stores: only regular
// files, never through a link, never blocking on a special file, never more
// than a named size into memory.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "core/result.h"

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

// The file's raw bytes; none when it is missing, unreadable, not a regular
// file (after links) or larger than `cap`. Opening never waits on a FIFO.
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

// The one way a store is saved: keepBroken, then writeFileAtomic.
Done saveStore(const QString& path, const QByteArray& bytes, const QString& root, qint64 cap,
               const std::function<bool(const QByteArray&)>& decodes);

// "<name>.broken-<stamp>" with <name> cut (at a character boundary) so that
// the whole stays within the longest file name.
QString brokenCopyName(const QString& fileName, const QString& stamp);

}  // namespace nork
