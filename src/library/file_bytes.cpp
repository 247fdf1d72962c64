/*
 * Reads whole files and builds per-meeting paths, giving an empty result on failure.
 */
#include "library/file_bytes.h"

#include <QFile>
#include <QFileInfo>

#include "library/meeting_id.h"

namespace nork {

std::optional<QByteArray> readBytes(const QString& path) {
  if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

QString meetingPath(const QString& dir, const QString& stem, const QString& suffix) {
  // Only the stem is checked; `dir` and `suffix` are joined as given.
  if (!isSafeName(stem)) return {};
  return dir + "/" + stem + suffix;
}

}  // namespace nork
