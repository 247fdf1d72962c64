// What sweeps and logs may touch: the files of the program's own shape in a
// folder that really is its own, and logs that are regular files. A link, a
// FIFO or a folder in their place is refused at once and left as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "core/log_files.h"
#include "core/own_files.h"
#include "file_fixture.h"
#include "temp_home.h"

namespace nork::test {
namespace {

// Any wait on a FIFO ends the process instead of the run.
class OwnFilesHere : public ::testing::Test {
 protected:
  void SetUp() override { ::alarm(60); }
  void TearDown() override { ::alarm(0); }
  TempHome home;
};

bool clipName(const QString& name) {
  return name.endsWith(QStringLiteral(".wav"));
}

TEST_F(OwnFilesHere, OwnFilesAreRegularFilesOfTheirShapeInARealFolder) {
  const QString folder = home.file("дані/кліпи — мої");
  put(folder + "/перший.wav");
  put(folder + "/нотатка.txt");
  QDir().mkpath(folder + "/тека.wav");
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/канал.wav").constData(), 0600), 0);
  const QString outside = put(home.file("Документи/чужий.wav"));
  ASSERT_TRUE(QFile::link(outside, folder + "/посилання.wav"));

  const Result<QList<OwnFile>> files = ownFiles(folder, clipName);
  ASSERT_TRUE(files) << files.error().toStdString();
  ASSERT_EQ(files->size(), 1);
  EXPECT_EQ(files->first().name, "перший.wav");
  EXPECT_TRUE(files->first().changed.isValid());

  // Removal too goes by the entry itself: a link is no file of ours.
  EXPECT_FALSE(removeOwnFile(folder, "посилання.wav"));
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_FALSE(removeOwnFile(folder, "тека.wav"));
  EXPECT_FALSE(removeOwnFile(folder, "../Документи/чужий.wav"));
  EXPECT_TRUE(removeOwnFile(folder, "перший.wav"));
  EXPECT_FALSE(QFile::exists(folder + "/перший.wav"));

  EXPECT_TRUE(ownFiles(home.file("немає такої"), clipName)->isEmpty()) << "a missing folder is empty";
}

TEST_F(OwnFilesHere, AFolderThatIsALinkIsRefusedAndLeft) {
  const QString documents = home.file("Документи");
  const QString sentinel = put(documents + "/звіт.wav");
  QDir().mkpath(home.file("дані"));
  ASSERT_TRUE(QFile::link(documents, home.file("дані/кліпи")));
  const Result<QList<OwnFile>> files = ownFiles(home.file("дані/кліпи"), clipName);
  EXPECT_FALSE(files);
  EXPECT_TRUE(files.error().contains(home.file("дані/кліпи")));
  EXPECT_FALSE(removeOwnFile(home.file("дані/кліпи"), "звіт.wav"));
  EXPECT_TRUE(QFile::exists(sentinel));
}

// A log is appended only to a regular file: a FIFO in its place, a link to a
// file outside or a folder fail at once and change nothing.
TEST_F(OwnFilesHere, ALogIsAppendedOnlyToARegularFile) {
  const QString outside = put(home.file("Документи/чужий — файл.txt"), "чуже\n");
  const struct {
    const char* name;
    std::function<void(const QString&)> make;
  } refused[] = {
      {"fifo", [](const QString& p) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }},
      {"link to a file outside", [&](const QString& p) { QFile::link(outside, p); }},
      {"folder", [](const QString& p) { QDir().mkpath(p); }},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.name);
    const QString log = home.file(QStringLiteral("журнали/%1.log").arg(r.name));
    QDir().mkpath(QFileInfo(log).path());
    r.make(log);
    EXPECT_FALSE(appendLogLine(log, QStringLiteral("рядок\n")));
    EXPECT_FALSE(QFileInfo(log).isFile() && !QFileInfo(log).isSymLink());
  }
  EXPECT_EQ(bytesOf(outside), "чуже\n");

  const QString log = home.file("журнали/вставка.log");
  ASSERT_TRUE(appendLogLine(log, QStringLiteral("перший\n"), 20));
  ASSERT_TRUE(appendLogLine(log, QStringLiteral("другий\n"), 20));
  EXPECT_EQ(bytesOf(log), QStringLiteral("перший\nдругий\n").toUtf8());
  EXPECT_EQ(QFileInfo(log).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFileDevice::Permissions());
  ASSERT_TRUE(appendLogLine(log, QStringLiteral("третій\n"), 20));
  EXPECT_EQ(bytesOf(log), QStringLiteral("третій\n").toUtf8()) << "past its limit the log starts over";
}

}  // namespace
}  // namespace nork::test
