#pragma once

#include <QtCore/QString>
#include <optional>

namespace nork {

// Bytes free for the user on the volume that holds `path`; none when unknown.
std::optional<qint64> freeBytes(const QString& path);

}  // namespace nork
