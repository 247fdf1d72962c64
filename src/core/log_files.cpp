/*
 * Appends one line to a log through a single descriptor, so the type check, the cut and the write
 * all act on the file that was opened, even if the path is replaced meanwhile.
 */
#include "core/log_files.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nork {

Done appendLogLine(const QString& path, const QString& line, qint64 limit) {
  const auto failed = [&path] {
    return Failure{QStringLiteral("Не вдалося дописати журнал ") + QFileInfo(path).fileName()};
  };
  // Opening a FIFO with no reader fails at once under O_NONBLOCK; one with a reader opens, and
  // S_ISREG below turns it away.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return failed();
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Appending after the cut writes at the start, not at the old end.
  if (ok && limit > 0 && st.st_size > limit) ok = ::ftruncate(fd, 0) == 0;
  const QByteArray bytes = line.toUtf8();
  if (ok) ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
  ::close(fd);
  if (!ok) return failed();
  return {};
}

}  // namespace nork
