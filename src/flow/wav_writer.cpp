/*
 * Builds the whole recording in memory: the buffer is sized once from the sample count, header
 * fields go in at fixed offsets, then the samples follow, all numbers little-endian.
 */
#include "flow/wav_writer.h"

#include <QtEndian>
#include <algorithm>

namespace nork {

namespace {

void put32(char* at, quint32 v) {
  qToLittleEndian<quint32>(v, at);
}
void put16(char* at, quint16 v) {
  qToLittleEndian<quint16>(v, at);
}

}  // namespace

QByteArray wavData(const QList<float>& samples) {
  const auto n = static_cast<quint32>(samples.size());
  QByteArray out(44 + 2 * qsizetype(n), Qt::Uninitialized);
  char* p = out.data();
  std::copy_n("RIFF", 4, p);
  // Counts everything after the first 8 bytes: 36 of header plus 2 per sample.
  put32(p + 4, 2 * n + 36);
  std::copy_n("WAVE", 4, p + 8);
  std::copy_n("fmt ", 4, p + 12);
  put32(p + 16, 16);
  put16(p + 20, 1);
  put16(p + 22, 1);
  put32(p + 24, 16000);
  put32(p + 28, 32000);
  put16(p + 32, 2);
  put16(p + 34, 16);
  std::copy_n("data", 4, p + 36);
  put32(p + 40, 2 * n);
  char* at = p + 44;
  for (const float x : samples) {
    // NaN compares false both ways and ends up as silence.
    const float limited = x >= 1.0f ? 1.0f : x < -1.0f ? -1.0f : (x == x ? x : 0.0f);
    // For example, 0.5 scales to 16383.5 and is stored as 16383.
    put16(at, static_cast<quint16>(static_cast<qint16>(limited * 32767.0f)));
    at += 2;
  }
  return out;
}

}  // namespace nork
