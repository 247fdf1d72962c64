// A file whose writer was killed ends in the middle of a frame; reading it gives
// everything before the cut instead of an error, so recovery can still mix it.

#include <gtest/gtest.h>
#include <QtCore/QFile>

#include "platform/ffmpeg/audio_file.h"
#include "support/audio_fixtures.h"
#include "support/temp_home.h"

using namespace nork;
using namespace nork::test;

TEST(CutFile, ReadsUpToTheCutOfAnUnfinishedTrack) {
  TempHome home;
  for (const auto& [format, name] : {std::pair{ffmpeg::AudioFormat::Caf16, "t.sys.caf"},
                                     std::pair{ffmpeg::AudioFormat::Adts, "t.p001.aac"}}) {
    const QString path = home.file(name);
    writeAudio(path, format, tone(48000, 2, 1.0, 440, 0.5));
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() - 2)) << name;

    ffmpeg::AudioReader reader;
    ASSERT_TRUE(reader.open(path)) << name;
    std::vector<float> block(4096 * 2);
    qint64 total = 0, n = 0;
    while ((n = reader.read(block.data(), 4096)) > 0) total += n;
    EXPECT_EQ(n, 0) << name << ": the cut end is not an error";
    EXPECT_GT(total, 48000 * 9 / 10) << name;
  }
}
