#include "platform/free_disk.h"

#include <QtCore/QStorageInfo>

namespace nork {

std::optional<qint64> freeBytes(const QString& path) {
  const QStorageInfo volume(path);
  if (!volume.isValid() || !volume.isReady()) return std::nullopt;
  return volume.bytesAvailable();
}

}  // namespace nork
