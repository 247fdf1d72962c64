// The copy of a file by path: a regular file's bytes and permissions arrive
// under the new name, anything else (a FIFO with or without a writer, a
// device, a folder) is refused at once, what is at the target stays unless a
// replace is asked for, and a failed copy leaves nothing behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_copy.h"
#include "file_fixture.h"
#include "temp_home.h"

namespace nork::test {
namespace {

// Any wait on a FIFO ends the process instead of the run.
class FileCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    ::alarm(60);
    QDir().mkpath(copies);
  }
  void TearDown() override {
    ::alarm(0);
    for (const int fd : held) ::close(fd);
  }
  static mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode;
  }

  TempHome home;
  const QString copies = home.file("Копії — наради");
  QList<int> held;
};

TEST_F(FileCopy, RegularFileArrivesWithItsBytesAndPermissions) {
  const QByteArray bytes = QByteArray(300 * 1024, 'a') + "кінець";  // more than one chunk
  const QString from = put(home.file("Записи/Нарада з постачальником — 7 березня.m4a"), bytes);
  ASSERT_EQ(::chmod(QFile::encodeName(from).constData(), 0640), 0);
  const QString to = copies + "/Нарада з постачальником — 7 березня.m4a";

  const Done copied = copyRegular(from, to);
  ASSERT_TRUE(copied) << copied.error().toStdString();
  EXPECT_EQ(bytesOf(to), bytes);
  EXPECT_EQ(modeOf(to) & 07777, 0640u);
  EXPECT_EQ(treeOf(copies), QStringList{"Нарада з постачальником — 7 березня.m4a"});  // no part left
  EXPECT_EQ(bytesOf(from), bytes);
}

TEST_F(FileCopy, AnythingButARegularFileIsRefusedAtOnceAndLeavesNothing) {
  struct Case {
    const char* name;
    std::function<void(const QString& path)> make;
    QString reason;
  };
  const auto fifo = [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); };
  const QList<Case> cases = {
      {"a FIFO without a writer", fifo, "це не звичайний файл"},
      // Held open for writing and never written: a read would wait for ever.
      {"a FIFO with a silent writer",
       [&](const QString& p) {
         fifo(p);
         const int fd = ::open(QFile::encodeName(p).constData(), O_RDWR | O_CLOEXEC);
         ASSERT_GE(fd, 0);
         held << fd;
       },
       "це не звичайний файл"},
      {"a device", [](const QString& p) { ASSERT_TRUE(QFile::link("/dev/zero", p)); },
       "це не звичайний файл"},
      {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "це не звичайний файл"},
      {"a link to nothing", [&](const QString& p) { ASSERT_TRUE(QFile::link(home.file("немає"), p)); },
       "файлу немає"},
      {"nothing", [](const QString&) {}, "файлу немає"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString from = home.file(QStringLiteral("Звіт — %1.pdf").arg(++n));
    c.make(from);
    const Done copied =
        copyRegular(from, copies + QStringLiteral("/Звіт — %1.pdf").arg(n), CopyOver::replace);
    EXPECT_EQ(copied.error(), QStringLiteral("Звіт — %1.pdf: не вдалося скопіювати — ").arg(n) + c.reason);
    EXPECT_EQ(treeOf(copies), QStringList());
  }
  EXPECT_EQ(copyRegular("/dev/zero", copies + "/zero").error(),
            "zero: не вдалося скопіювати — це не звичайний файл");
  EXPECT_EQ(treeOf(copies), QStringList());
}

// The callers copy what a link points to, and never write through a link
// that stands at the target.
TEST_F(FileCopy, LinkIsFollowedAtTheSourceAndReplacedAtTheTarget) {
  const QString real = put(home.file("Завантаження/Кошторис — остаточний.xlsx"), "цифри");
  const QString link = home.file("Кошторис.xlsx");
  ASSERT_TRUE(QFile::link(real, link));
  const QString to = copies + "/Кошторис.xlsx";
  ASSERT_TRUE(copyRegular(link, to));
  EXPECT_EQ(bytesOf(to), "цифри");
  EXPECT_TRUE(S_ISREG(modeOf(to)));

  const QString victim = put(home.file("чуже.txt"), "чуже");
  const QString pointing = copies + "/Посилання.txt";
  ASSERT_TRUE(QFile::link(victim, pointing));
  EXPECT_FALSE(copyRegular(real, pointing));
  EXPECT_TRUE(S_ISLNK(modeOf(pointing)));
  ASSERT_TRUE(copyRegular(real, pointing, CopyOver::replace));
  EXPECT_TRUE(S_ISREG(modeOf(pointing)));
  EXPECT_EQ(bytesOf(pointing), "цифри");
  EXPECT_EQ(bytesOf(victim), "чуже");
}

TEST_F(FileCopy, WhatIsAtTheTargetStaysUnlessAReplaceIsAskedFor) {
  const QString from = put(home.file("Нотатки — нові.txt"), "нове");
  const QString to = put(copies + "/Нотатки.txt", "старе");
  const Done refused = copyRegular(from, to);
  EXPECT_EQ(refused.error(), "Нотатки — нові.txt: не вдалося скопіювати — файл із такою назвою вже існує");
  EXPECT_EQ(bytesOf(to), "старе");
  EXPECT_EQ(treeOf(copies), QStringList{"Нотатки.txt"});

  ASSERT_TRUE(copyRegular(from, to, CopyOver::replace));
  EXPECT_EQ(bytesOf(to), "нове");
  EXPECT_EQ(treeOf(copies), QStringList{"Нотатки.txt"});

  // No folder to copy into: refused, nothing made.
  EXPECT_FALSE(copyRegular(from, home.file("Немає/Нотатки.txt")));
  EXPECT_FALSE(QFileInfo::exists(home.file("Немає")));
}

}  // namespace
}  // namespace nork::test
