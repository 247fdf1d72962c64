#pragma once

// How the program reads its own text files and guards its JSON stores.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace nork {

// The file's raw bytes; none when it is missing, a folder or unreadable.
std::optional<QByteArray> readBytes(const QString& path);

// The file's text as UTF-8 with every ill-formed sequence and every U+FFFD
// dropped; none when the file cannot be read. An empty file gives "".
std::optional<QString> readText(const QString& path);

// Just before a store is written over: when the file exists, is not empty and
// `decodes` rejects it, an identical copy goes beside it as
// "<path>.broken-yyyyMMdd-HHmmss". Never fails and never blocks the save.
void keepBroken(const QString& path, const std::function<bool(const QByteArray&)>& decodes);

// Writes the whole file atomically (aside, then moved into place), making its
// folder when missing. False when it could not be written.
bool writeFileAtomic(const QString& path, const QByteArray& bytes);

}  // namespace nork
