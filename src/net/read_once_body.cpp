/*
 * Serves a byte array front to back through QIODevice, with `offset_` moving only forward.
 */
#include "net/read_once_body.h"

#include <cstring>

namespace nork {

ReadOnceBody::ReadOnceBody(QByteArray bytes) : bytes_(std::move(bytes)) {
  open(QIODevice::ReadOnly);
}

qint64 ReadOnceBody::bytesAvailable() const {
  // The base class adds bytes it has already taken from readData into its own buffer.
  return bytes_.size() - offset_ + QIODevice::bytesAvailable();
}

qint64 ReadOnceBody::readData(char* data, qint64 maxSize) {
  const qint64 n = qMin(maxSize, qint64(bytes_.size()) - offset_);
  if (n <= 0) return -1;  // the end, for a sequential device
  std::memcpy(data, bytes_.constData() + offset_, size_t(n));
  offset_ += n;
  return n;
}

}  // namespace nork
