// The WAV image of a dictation: the header field by field and the sample mapping.
#include <gtest/gtest.h>

#include <QtEndian>

#include "flow/wav_writer.h"

namespace nork {
namespace {

// Reads four bytes in little-endian order on any host. Nothing checks the range, so the caller
// must ensure that at + 4 stays within the array.
quint32 u32(const QByteArray& b, int at) {
  return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, int at) {
  return qFromLittleEndian<quint16>(b.constData() + at);
}
qint16 s16(const QByteArray& b, int at) {
  return qFromLittleEndian<qint16>(b.constData() + at);
}

TEST(WavWriter, HeaderOfEveryLength) {
  struct Case {
    qsizetype samples;
    qsizetype bytes;
  };
  // No samples, one, and three seconds at 16 kHz.
  for (const Case c : {Case{0, 44}, Case{1, 46}, Case{48000, 96044}}) {
    SCOPED_TRACE(c.samples);
    const QByteArray wav = wavData(QList<float>(c.samples, 0.25f));
    // A fatal check, because the reads below go up to byte 44. The expected size is 44 header
    // bytes plus two per sample, so 48000 samples give 96044.
    ASSERT_EQ(wav.size(), c.bytes);
    EXPECT_EQ(wav.left(4), "RIFF");
    // This size leaves out the first eight bytes of the file: one sample makes 46 bytes, so the
    // field holds 38.
    EXPECT_EQ(u32(wav, 4), 2 * c.samples + 36);
    EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(wav, 16), 16u);
    EXPECT_EQ(u16(wav, 20), 1);
    EXPECT_EQ(u16(wav, 22), 1);
    EXPECT_EQ(u32(wav, 24), 16000u);
    EXPECT_EQ(u32(wav, 28), 32000u);
    EXPECT_EQ(u16(wav, 32), 2);
    EXPECT_EQ(u16(wav, 34), 16);
    EXPECT_EQ(wav.mid(36, 4), "data");
    EXPECT_EQ(u32(wav, 40), 2 * c.samples);
  }
}

TEST(WavWriter, SamplesAreLimitedAndTruncated) {
  struct Case {
    float in;
    qint16 out;
  };
  // Values are limited to ±1, scaled by 32767 and cut toward zero: 0.5 gives 16383.5 and becomes
  // 16383, and -1.5 stops at -32767.
  const QList<Case> cases{{0.0f, 0},       {1.5f, 32767},   {-1.5f, -32767},  {1.0f, 32767},
                          {-1.0f, -32767}, {0.5f, 16383},   {-0.5f, -16383},  {0.99999f, 32766},
                          {-0.00002f, 0},  {100.0f, 32767}, {-100.0f, -32767}};
  QList<float> samples;
  for (const Case& c : cases) samples << c.in;
  const QByteArray wav = wavData(samples);
  for (int i = 0; i < cases.size(); ++i) EXPECT_EQ(s16(wav, 44 + 2 * i), cases[i].out) << cases[i].in;
}

}  // namespace
}  // namespace nork
