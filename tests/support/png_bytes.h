#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace nork::test {

// The picture as the bytes of a PNG file.
inline QByteArray pngBytesOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace nork::test
