/*
 * Keeps the dictation history as one JSON array. Adding a record reads the whole list, puts the
 * new one in front, trims the tail, makes the file private and writes everything back. A failed
 * read counts as an empty history.
 */
#include "flow/flow_history.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "core/log.h"
#include "core/stored_files.h"

namespace nork {

namespace {

// A thousand records with long texts; anything larger is not ours.
constexpr qint64 histSizeCap = 64 << 20;

std::optional<QList<QJsonObject>> decodeHistory(const QByteArray& bytes) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  QList<QJsonObject> out;
  for (const QJsonValue& v : doc.array()) {
    // One stray element rejects the whole array, so the file is kept aside instead of being
    // rewritten without it.
    if (!v.isObject()) return std::nullopt;
    out.append(v.toObject());
  }
  return out;
}

// The file exists, as a regular file that only its owner may read; a save
// keeps the permissions of the file it replaces.
void ownerOnly(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  // O_NOFOLLOW refuses a link at the path, O_NONBLOCK keeps a FIFO from stalling the open, and the
  // mode 0600 applies only to a file created here.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st;
  // Works on the open descriptor, so the check and the change concern the same file even if the
  // path is replaced meanwhile.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0600) ::fchmod(fd, 0600);
  ::close(fd);
}

}  // namespace

QString flowHistFile() {
  return globals().dataRoot + QStringLiteral("/dictation.json");
}

QList<QJsonObject> flowHistory() {
  const std::optional<QByteArray> bytes = readBytes(flowHistFile(), histSizeCap);
  if (!bytes) return {};
  return decodeHistory(*bytes).value_or(QList<QJsonObject>());
}

void flowHistAdd(const QJsonObject& record) {
  QList<QJsonObject> list = flowHistory();
  list.prepend(record);
  // A full list grows to 1001 and loses its last record.
  if (list.size() > flowHistCap) list.resize(flowHistCap);
  QJsonArray array;
  for (const QJsonObject& r : list) array.append(r);
  const QString path = flowHistFile();
  ownerOnly(path);
  const Done saved = saveStore(path, QJsonDocument(array).toJson(QJsonDocument::Indented), globals().dataRoot,
                               histSizeCap, [](const QByteArray& b) { return decodeHistory(b).has_value(); });
  if (!saved) qCDebug(lcFlow) << "dictation.json not saved:" << saved.error();
}

}  // namespace nork
