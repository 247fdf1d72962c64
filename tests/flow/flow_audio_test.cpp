// The purge of old dictation clips at launch: more than a day old goes,
// hidden files too; anything younger stays.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "flow/flow_audio.h"
#include "flow/flow_paths.h"
#include "temp_home.h"

namespace nork {
namespace {

TEST(FlowAudio, ClipsOlderThanADayGo) {
  test::TempHome home;
  home.installGlobals();
  ASSERT_TRUE(makeFlowAudioDir());
  const QDateTime changed = QDateTime::currentDateTimeUtc().addDays(-3);
  const QStringList names{"20261212-101010-AB12.wav", ".прихований кліп — 2.wav"};
  for (const QString& name : names) {
    QFile f(flowAudioDir() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.flush();
    ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
  }
  const auto present = [] { return QDir(flowAudioDir()).entryList(QDir::Files | QDir::Hidden).size(); };

  flowCleanupAudio(changed.addSecs(86399));
  EXPECT_EQ(present(), 2);
  flowCleanupAudio(changed.addSecs(86400));
  EXPECT_EQ(present(), 2);
  flowCleanupAudio(changed.addSecs(86401));
  EXPECT_EQ(present(), 0);
}

TEST(FlowAudio, FolderIsTheUsersAlone) {
  test::TempHome home;
  home.installGlobals();
  ASSERT_TRUE(makeFlowAudioDir());
  EXPECT_EQ(QFile::permissions(flowAudioDir()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
            QFileDevice::Permissions());
  EXPECT_TRUE(
      QFile::permissions(flowAudioDir()).testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST(FlowAudio, NoFolderNothingToDo) {
  test::TempHome home;
  home.installGlobals();
  flowCleanupAudio();
  EXPECT_FALSE(QDir(flowAudioDir()).exists());
}

}  // namespace
}  // namespace nork
