/*
 * Checks moving, removing and creating entries on a real disk, with the stress on what must
 * survive: a taken target, a source whose copy failed, and files behind a link. makeTree and
 * expectTree work as a pair, one building a small tree and the other verifying it wherever it
 * ended up. copyThenRemove is called directly as well as through moveItem, because between two
 * folders of one file system a plain rename could do the job and the copying path would go
 * untested.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include "core/file_moves.h"
#include "file_fixture.h"
#include "temp_home.h"

namespace {

using nork::test::bytesOf;
using nork::test::put;
using nork::test::treeOf;

// A folder tree with a nested folder, a hidden file, a symbolic link and an
// unusual mode, to compare after a move.
void makeTree(const QString& root) {
  put(root + "/a.txt", "alpha");
  put(root + "/.hidden", "h");
  put(root + "/sub/b.bin", QByteArray(200000, '\x07'));
  QFile::link("a.txt", root + "/link");
  // Owner read and write plus group read is 0640, the mode expectTree looks for.
  QFile::setPermissions(root + "/a.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

void expectTree(const QString& root) {
  EXPECT_EQ(treeOf(root), (QStringList{".hidden", "a.txt", "link", "sub/", "sub/b.bin"}));
  EXPECT_EQ(bytesOf(root + "/a.txt"), QByteArray("alpha"));
  EXPECT_EQ(bytesOf(root + "/sub/b.bin"), QByteArray(200000, '\x07'));
  // The link holds the relative name a.txt, and symLinkTarget answers with an absolute path. After
  // a move it must therefore name the file under the new root; a link rewritten to the old place
  // would fail here.
  EXPECT_EQ(QFile::symLinkTarget(root + "/link"), root + "/a.txt");
  struct stat st {};
  stat(QFile::encodeName(root + "/a.txt").constData(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

qint64 mtimeOf(const QString& path) {
  struct stat st {};
  // lstat, so a link would give its own time and not that of its target.
  lstat(QFile::encodeName(path).constData(), &st);
  return st.st_mtim.tv_sec;
}

// Gives the file a fixed moment long past, so a copy that got the current time cannot match it by
// chance.
void setOldMtime(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadWrite);
  f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC), QFileDevice::FileModificationTime);
}

class FileMoves : public ::testing::Test {
 protected:
  nork::test::TempHome home;
  // These initialisers use home, so it has to stay declared before them.
  QString src = home.file("src"), dst = home.file("dst");
};

TEST_F(FileMoves, MoveNeverReplaces) {
  put(src + "/f", "new");
  put(dst + "/f", "old");
  makeTree(src + "/d");
  // The target folder holds something else, so a move that merged the two trees would show as
  // extra names beside keep.
  put(dst + "/d/keep", "k");

  EXPECT_FALSE(nork::moveItem(src + "/f", dst + "/f"));
  EXPECT_FALSE(nork::moveItem(src + "/d", dst + "/d"));
  EXPECT_FALSE(nork::detail::copyThenRemove(src + "/f", dst + "/f"));
  EXPECT_EQ(bytesOf(dst + "/f"), QByteArray("old"));
  EXPECT_EQ(bytesOf(src + "/f"), QByteArray("new"));
  EXPECT_EQ(treeOf(dst + "/d"), QStringList{"keep"});
  expectTree(src + "/d");

  const auto failure = nork::moveItem(src + "/missing", dst + "/m");
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error(), "missing: не вдалося перемістити — файл не знайдено");
}

TEST_F(FileMoves, CopyThenRemoveMovesWholeTreesWithModesAndTimes) {
  makeTree(src + "/d");
  setOldMtime(src + "/d/sub/b.bin");
  put(src + "/f", "file");
  setOldMtime(src + "/f");
  QDir().mkpath(dst);

  ASSERT_TRUE(nork::detail::copyThenRemove(src + "/d", dst + "/d"));
  ASSERT_TRUE(nork::detail::copyThenRemove(src + "/f", dst + "/f"));
  expectTree(dst + "/d");
  // The nested file is compared with the single one, and that one with the fixed moment on the
  // next line, so both are tied to 2020.
  EXPECT_EQ(mtimeOf(dst + "/d/sub/b.bin"), mtimeOf(dst + "/f"));
  EXPECT_EQ(mtimeOf(dst + "/f"), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC).toSecsSinceEpoch());
  // Nothing is left behind on either side, not even hidden work copies.
  EXPECT_EQ(treeOf(src), QStringList{});
  EXPECT_EQ(QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{"d", "f"}));
}

TEST_F(FileMoves, AFailedCopyLeavesTheSourceWhole) {
  makeTree(src + "/d");
  QDir().mkpath(dst);
  int copied = 0;
  // Stands in for the file copier. The tree has three regular files, so failing on the second call
  // leaves one copied whole, one half written and one not begun. errno is set after put, whose own
  // file calls could change it, and becomes the reason in the message.
  const auto failSecond = [&](const QString& from, const QString& to) {
    if (++copied == 2) {
      put(to, "half");  // a partly written file
      errno = ENOSPC;
      return false;
    }
    return nork::detail::copyFileData(from, to);
  };

  const auto failure = nork::detail::copyThenRemove(src + "/d", dst + "/d", failSecond);
  ASSERT_FALSE(failure);
  EXPECT_EQ(failure.error(), "d: не вдалося перемістити — на диску бракує місця");
  expectTree(src + "/d");
  // Both the finished first copy and the half-written second one must be gone.
  EXPECT_EQ(treeOf(dst), QStringList{});
}

TEST_F(FileMoves, MovesAcrossFileSystems) {
  // /dev/shm is a memory file system on most machines; without one there is
  // nothing to cross.
  struct stat a {
  }, b{};
  // Different st_dev values mean different file systems, between which rename() cannot work, so
  // moveItem has to copy.
  if (stat("/dev/shm", &b) != 0 || stat(QFile::encodeName(home.path()).constData(), &a) != 0 ||
      a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  QTemporaryDir other("/dev/shm/nork-move-XXXXXX");
  ASSERT_TRUE(other.isValid());

  makeTree(src + "/d");
  put(src + "/f", "file");
  ASSERT_TRUE(nork::moveItem(src + "/d", other.path() + "/d"));
  ASSERT_TRUE(nork::moveItem(src + "/f", other.path() + "/f"));
  expectTree(other.path() + "/d");
  EXPECT_EQ(bytesOf(other.path() + "/f"), QByteArray("file"));
  EXPECT_EQ(treeOf(src), QStringList{});

  // The way back meets a taken name: the rule against replacing holds across file systems too.
  put(src + "/f", "taken");
  EXPECT_FALSE(nork::moveItem(other.path() + "/f", src + "/f"));
  EXPECT_EQ(bytesOf(other.path() + "/f"), QByteArray("file"));
  EXPECT_EQ(bytesOf(src + "/f"), QByteArray("taken"));
}

TEST_F(FileMoves, RemovingALinkLeavesWhatItPointsTo) {
  put(home.file("outside/precious"), "p");
  QDir().mkpath(src);
  QFile::link(home.file("outside"), src + "/link");
  ASSERT_TRUE(nork::removeItem(src + "/link"));
  EXPECT_FALSE(nork::entryExists(src + "/link"));
  EXPECT_EQ(bytesOf(home.file("outside/precious")), QByteArray("p"));
}

TEST_F(FileMoves, StaysInsideOnlyThroughRealFolders) {
  const QString root = home.file("root");
  QDir().mkpath(root + "/box/doc");
  put(home.file("outside/doc/x"));
  QFile::link(home.file("outside"), root + "/linked");
  const struct {
    QString path;
    bool inside;
  } cases[] = {
      {root + "/box/doc/x", true},
      {root + "/box/doc/missing", true},
      {root + "/box", true},
      {root + "/linked", true},  // the link itself is inside; removing it unlinks it
      {root + "/linked/doc/x", false},
      {root + "/box/../../outside/doc/x", false},
      {root + "/box/./doc/x", false},
      {root + "//box/doc/x", false},
      {root + "/nothing/x", false},
      {root, false},
      {home.file("rootx/a"), false},
  };
  // The last part of a path may be missing or be a link, but each folder above it must be a real
  // one. Spellings with "..", "." or a doubled slash are refused even where they lead back inside,
  // the root does not count as inside itself, and rootx shows that sharing the first letters is
  // not enough.
  for (const auto& c : cases) EXPECT_EQ(nork::staysInside(c.path, root), c.inside) << c.path.toStdString();
}

TEST_F(FileMoves, MakeFolderReportsWhatIsInTheWay) {
  EXPECT_TRUE(nork::makeFolder(src + "/a/b"));
  // A folder that already exists counts as success.
  EXPECT_TRUE(nork::makeFolder(src + "/a/b"));
  put(src + "/file");
  const auto failure = nork::makeFolder(src + "/file/c");
  ASSERT_FALSE(failure);
  // The message names the file that blocks the way, not the folder c that was asked for.
  EXPECT_TRUE(failure.error().startsWith("file: не вдалося створити теку")) << failure.error().toStdString();
}

}  // namespace
