#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace nork {

// The file's raw bytes; none when it is missing, a folder or unreadable.
std::optional<QByteArray> readBytes(const QString& path);

// The path of a per-meeting file: <dir>/<stem><suffix>, or "" when the stem
// may not become part of a file name.
QString meetingPath(const QString& dir, const QString& stem, const QString& suffix);

}  // namespace nork
