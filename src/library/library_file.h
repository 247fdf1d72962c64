#pragma once

// library.json: the whole library as one compact JSON object.

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/result.h"
#include "library/library_records.h"

namespace nork {

std::optional<Library> decodeLibrary(const QByteArray& bytes);
QByteArray encodeLibrary(const Library& lib);

// The library at start: empty when the file is missing, unreadable or does not
// decode; the file itself is left as it is.
Library loadLibrary(const QString& path);

// Copies an undecodable file aside first, then replaces the file atomically.
// A failure says why; the caller keeps its change in memory.
Done saveLibrary(const QString& path, const Library& lib);

}  // namespace nork
