// The purge of old dictation clips at launch: a clip more than a day old
// goes; anything younger, anything not named as a clip, and anything reached
// through a link stays.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "file_fixture.h"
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
  // Only clips the dictation named go; whatever else lies there is not ours.
  const QStringList clips{"20261212-101010-AB12.wav", "20261212-101011-0F9C.wav"};
  const QStringList others{".прихований кліп — 2.wav", "20261212-101010-ab12.wav", "нотатка.txt"};
  for (const QString& name : clips + others) {
    QFile f(flowAudioDir() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    f.flush();
    ASSERT_TRUE(f.setFileTime(changed, QFileDevice::FileModificationTime));
  }
  const auto present = [] { return QDir(flowAudioDir()).entryList(QDir::Files | QDir::Hidden).size(); };

  flowCleanupAudio(changed.addSecs(86399));
  EXPECT_EQ(present(), 5);
  flowCleanupAudio(changed.addSecs(86400));
  EXPECT_EQ(present(), 5);
  flowCleanupAudio(changed.addSecs(86401));
  QStringList left = QDir(flowAudioDir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  QStringList want = others;
  want.sort();
  left.sort();
  EXPECT_EQ(left, want);
}

// The clips' folder replaced by a link to the user's documents: an old file of
// a clip's name there stays, at the start and at every start after it.
TEST(FlowAudio, AFolderThatIsALinkIsNeverPurged) {
  test::TempHome home;
  home.installGlobals();
  const QString documents = home.file("Документи/Записи — старі");
  const QString sentinel = test::put(documents + "/20200101-000000-AAAA.wav", "RIFF");
  {
    QFile f(sentinel);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTimeUtc().addDays(-30), QFileDevice::FileModificationTime));
  }
  ASSERT_TRUE(QDir().mkpath(QFileInfo(flowAudioDir()).path()));
  ASSERT_TRUE(QFile::link(documents, flowAudioDir()));
  const QFileDevice::Permissions before = QFile::permissions(documents);
  EXPECT_FALSE(makeFlowAudioDir());
  EXPECT_EQ(QFile::permissions(documents), before);
  flowCleanupAudio();
  flowCleanupAudio(QDateTime::currentDateTimeUtc().addDays(2));
  EXPECT_TRUE(QFile::exists(sentinel));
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
