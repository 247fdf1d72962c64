#pragma once

// The WAV image of one dictation: 16-bit PCM, mono, 16 000 Hz.

#include <QByteArray>
#include <QList>

namespace nork {

// A 44-byte header followed by the samples, each limited to -1..1, scaled by
// 32767 and truncated toward zero (so -1 is -32767, never -32768).
QByteArray wavData(const QList<float>& samples);

}  // namespace nork
