/*
 * Checks reading and writing of the stores on real files in a temporary home. Reads are bounded
 * and take regular files only; writes replace a file whole and refuse links below their root.
 * Before a rewrite, keepBroken sets aside a store that does not decode and keepEarlier the text it
 * had, so the order is always copy first, then write. saveStore is checked for joining the broken
 * copy and the write.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/stored_files.h"
#include "temp_home.h"

namespace {

using nork::keepBroken;
using nork::readText;

// The decoder handed to keepBroken. An array parses without error yet is not an object, so it
// counts as broken; empty bytes fail too, which is why keepBroken has to treat an empty file
// apart.
bool decodesAsObject(const QByteArray& bytes) {
  QJsonParseError e{};
  return QJsonDocument::fromJson(bytes, &e).isObject() && e.error == QJsonParseError::NoError;
}

QStringList brokenCopies(const QString& dir) {
  return QDir(dir).entryList({"*.broken-*"}, QDir::Files | QDir::Hidden);
}

// Bad bytes are dropped without taking their neighbours along: 0xD0 opens a two-byte sequence, but
// the "y" after it is no continuation byte, so only 0xD0 goes and "xy" is left.
TEST(ReadText, DropsBadBytesAndReplacementCharacters) {
  nork::test::TempHome home;
  const struct {
    const char* name;
    QByteArray bytes;
    QString expected;
  } cases[] = {
      {"lone 0xFF after a word", QByteArray("нарада") + char(0xFF), "нарада"},
      {"real U+FFFD in the file", QByteArray("а\xEF\xBF\xBDб"), "аб"},
      {"truncated sequence mid-text", QByteArray("x\xD0y"), "xy"},
      {"valid text unchanged", QByteArray("Привіт\nсвіт\r\n"), "Привіт\nсвіт\r\n"},
      {"empty file", QByteArray(), ""},
  };
  for (const auto& c : cases) {
    const QString path = home.write("t.txt", c.bytes);
    const auto text = readText(path);
    ASSERT_TRUE(text.has_value()) << c.name;
    EXPECT_EQ(*text, c.expected) << c.name;
    // An empty file must give an empty text, not a null QString, which compares equal to "" and
    // would slip past the check above.
    EXPECT_FALSE(text->isNull()) << c.name;
  }
}

TEST(ReadText, UnreadableGivesNone) {
  nork::test::TempHome home;
  EXPECT_FALSE(readText(home.file("missing.txt")).has_value());
  QDir().mkpath(home.file("folder"));
  EXPECT_FALSE(readText(home.file("folder")).has_value());
  if (getuid() != 0) {  // root reads everything
    const QString locked = home.write("locked.txt", "x");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    EXPECT_FALSE(readText(locked).has_value());
  }
}

TEST(KeepBroken, LeavesMissingEmptyAndValidFilesAlone) {
  nork::test::TempHome home;
  const QString dir = home.file("whisper");
  // True means the caller may go on to save, so having nothing to keep is a success.
  EXPECT_TRUE(keepBroken(dir + "/library.json", decodesAsObject));
  home.write("whisper/empty.json", "");
  EXPECT_TRUE(keepBroken(dir + "/empty.json", decodesAsObject));
  home.write("whisper/good.json", R"({"folders":[]})");
  EXPECT_TRUE(keepBroken(dir + "/good.json", decodesAsObject));
  EXPECT_TRUE(brokenCopies(dir).isEmpty());
}

TEST(KeepBroken, CopiesAnUndecodableStoreAsideWithItsTime) {
  nork::test::TempHome home;
  const QString path = home.write("whisper/library.json", "{");
  // A second of slack on each side, as the stamp is taken somewhere between the two readings.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  ASSERT_TRUE(keepBroken(path, decodesAsObject));
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);

  const QStringList copies = brokenCopies(home.file("whisper"));
  // Must stop the test on failure, because first() on an empty list is undefined.
  ASSERT_EQ(copies.size(), 1);
  const QString name = copies.first();
  ASSERT_TRUE(name.startsWith("library.json.broken-"));
  const QString stamp = name.mid(QStringLiteral("library.json.broken-").size());
  // Eight digits of date, a dash and six digits of time.
  ASSERT_EQ(stamp.size(), 15);
  EXPECT_EQ(stamp[8], '-');
  const QDateTime when = QDateTime::fromString(stamp, "yyyyMMdd-HHmmss");
  // The stamp holds whole seconds, so the lower bound drops its milliseconds: a start at
  // 10:00:04.300 is compared as 10:00:04.000.
  EXPECT_GE(when, before.addMSecs(-before.time().msec()));
  EXPECT_LE(when, after);

  QFile copy(home.file("whisper/" + name));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), "{");
  // The store itself stays for the caller's save to overwrite.
  EXPECT_EQ(readText(path), QString("{"));
}

TEST(KeepBroken, AWrongShapeIsBrokenToo) {
  nork::test::TempHome home;
  const QString path = home.write("whisper/library.json", "[1,2]");
  ASSERT_TRUE(keepBroken(path, decodesAsObject));
  EXPECT_EQ(brokenCopies(home.file("whisper")).size(), 1);
}

TEST(WriteFileAtomic, MakesFolderAndReplacesWhole) {
  nork::test::TempHome home;
  const QString path = home.file("whisper/kalyn/tasks/a.json");
  ASSERT_TRUE(nork::writeFileAtomic(path, "first, longer content"));
  // Shorter than the first text, so writing over it in place would leave a tail of the old one.
  ASSERT_TRUE(nork::writeFileAtomic(path, "second"));
  EXPECT_EQ(readText(path), QString("second"));
  // Hidden files are listed as well, so a temporary file left behind by either write would show.
  EXPECT_EQ(QDir(home.file("whisper/kalyn/tasks")).entryList(QDir::Files | QDir::Hidden),
            QStringList{"a.json"});
  // A folder standing where the file should go: reported, nothing thrown.
  QDir().mkpath(home.file("whisper/dir.json"));
  EXPECT_FALSE(nork::writeFileAtomic(home.file("whisper/dir.json"), "x"));
}

TEST(WriteFileAtomic, NeverWritesThroughALinkOnTheWayFromItsRoot) {
  nork::test::TempHome home;
  const QString root = home.file("whisper/kalyn");
  QDir().mkpath(root);
  QDir().mkpath(home.file("outside"));
  // The root itself may be a link: a data root moved to another disk.
  ASSERT_TRUE(QFile::link(root, home.file("linked-root")));
  // The third argument is the root: links are refused below it, not at it.
  EXPECT_TRUE(nork::writeFileAtomic(home.file("linked-root/tasks/a.json"), "{}", home.file("linked-root")));
  EXPECT_EQ(readText(root + "/tasks/a.json"), QString("{}"));

  const struct {
    const char* name;
    QString link;  // made under the root, pointing outside
    QString target;
    QString write;  // relative to the root
  } cases[] = {
      {"folder below the root", "marks", home.file("outside"), "marks/m.json"},
      {"folder two below the root", "deep", home.file("outside"), "deep/sub/m.json"},
      {"the file itself", "t.json", home.file("outside/t.json"), "t.json"},
      {"a dangling file link", "d.json", home.file("outside/none.json"), "d.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one root, so each needs a link name of its own.
    ASSERT_TRUE(QFile::link(c.target, root + "/" + c.link));
    const nork::Done done = nork::writeFileAtomic(root + "/" + c.write, "x", root);
    EXPECT_FALSE(done);
    EXPECT_FALSE(done.error().isEmpty());
  }
  // Catches a write that reports failure but has already made a file or a subfolder, such as
  // deep/sub, on the far side of a link.
  EXPECT_TRUE(QDir(home.file("outside")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  // A path that leaves its root by name is refused too.
  EXPECT_FALSE(nork::writeFileAtomic(root + "/../escape.json", "x", root));
  EXPECT_FALSE(QFile::exists(home.file("whisper/escape.json")));
}

TEST(ReadBytes, OnlyRegularFilesUpToTheirCapAndNeverWaiting) {
  nork::test::TempHome home;
  const QString big = home.write("big.json", QByteArray(1001, 'x'));
  // The cap is inclusive: 1001 bytes pass a cap of 1001 and fail one of 1000.
  EXPECT_EQ(nork::readBytes(big, 1001)->size(), 1001);
  EXPECT_FALSE(nork::readBytes(big, 1000).has_value());
  // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever.
  ASSERT_EQ(::mkfifo(QFile::encodeName(home.file("fifo.json")).constData(), 0600), 0);
  // A device that never ends; reading it to the end would never finish either.
  ASSERT_TRUE(QFile::link("/dev/zero", home.file("zero.json")));
  ::alarm(20);  // a hang ends the process
  EXPECT_FALSE(nork::readBytes(home.file("fifo.json")).has_value());
  EXPECT_FALSE(nork::readBytes(home.file("zero.json")).has_value());
  EXPECT_FALSE(readText(home.file("fifo.json")).has_value());

  // The same by name in a folder held open; a name never leads elsewhere.
  const int dir = ::open(QFile::encodeName(home.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  EXPECT_EQ(nork::readBytesIn(dir, "big.json", 1001), QByteArray(1001, 'x'));
  EXPECT_FALSE(nork::readBytesIn(dir, "big.json", 1000).has_value());
  home.write("порожній.txt", "");
  // An empty file is a value holding no bytes, unlike the missing result of a refused read.
  EXPECT_EQ(nork::readBytesIn(dir, QStringLiteral("порожній.txt").toUtf8()), QByteArray());
  for (const QByteArray name : {"fifo.json", "zero.json", "missing.json", ".", "..", ""})
    EXPECT_FALSE(nork::readBytesIn(dir, name).has_value()) << name.constData();
  QDir().mkpath(home.file("inner"));
  home.write("inner/file.json", "x");
  // The file exists and is readable, so it is the slash in the name that gets it refused.
  EXPECT_FALSE(nork::readBytesIn(dir, "inner/file.json").has_value());
  ::close(dir);
  ::alarm(0);
}

// The suffix ".broken-" plus the stamp takes 23 bytes, which leaves 232 of NAME_MAX's 255 for the
// original name. The cut has to fall between characters: of three-byte ones at most 77 fit, 231
// bytes, and the last byte stays unused.
TEST(KeepBroken, ALongNameIsCutToFitAndAnOversizedStoreIsKeptWhole) {
  const QString stamp = "20250314-103000";
  const struct {
    const char* name;
    QString fileName;
  } cases[] = {
      {"short", "library.json"},
      {"240-byte stem", QString(120, QChar(u'ж')) + ".json"},
      {"255 bytes of one-byte characters", QString(250, 'a') + ".json"},
      {"three-byte characters", QString(84, QChar(u'€')) + ".json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = nork::brokenCopyName(c.fileName, stamp);
    EXPECT_LE(name.toUtf8().size(), NAME_MAX);
    EXPECT_TRUE(name.endsWith(".broken-" + stamp));
    // With the suffix taken off, what is left must be the start of the original name, so the copy
    // can still be matched to its store.
    EXPECT_TRUE(c.fileName.startsWith(name.chopped(QString(".broken-" + stamp).size())));
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);  // never a cut sequence
    EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
  }

  nork::test::TempHome home;
  // This name is 245 bytes long, so its copy needs the cut too. The check given to saveStore
  // accepts anything, which leaves the size, 2000 bytes over a cap of 1000, as the only reason to
  // keep a copy.
  const QString path = home.write("whisper/" + QString(120, QChar(u'ж')) + ".json", QByteArray(2000, ' '));
  // Blanks decode as nothing, but the file is over this store's cap.
  ASSERT_TRUE(nork::saveStore(path, "{}", {}, 1000, [](const QByteArray&) { return true; }));
  const QStringList copies = brokenCopies(home.file("whisper"));
  ASSERT_EQ(copies.size(), 1);
  // The whole file is kept, not just the part up to the cap.
  EXPECT_EQ(nork::readBytes(home.file("whisper/" + copies.first()))->size(), 2000);
  EXPECT_EQ(readText(path), QString("{}"));
}

TEST(KeepEarlier, EveryRewriteKeepsTheTextBeforeItUnderANameOfItsOwn) {
  nork::test::TempHome home;
  const QString path = home.write("whisper/Нарада — бюджет · оформлено.md", "[00:01] Спікер 1: раз\n");
  // Lists the folder anew on each call, so it sees the copies made since the last one.
  const auto copies = [&] {
    return QDir(home.file("whisper")).entryList({"*.before-*"}, QDir::Files, QDir::Name);
  };
  // Nothing to keep of a missing or an empty file.
  ASSERT_TRUE(nork::keepEarlier(home.file("whisper/нема.md")));
  home.write("whisper/порожній.md", "");
  ASSERT_TRUE(nork::keepEarlier(home.file("whisper/порожній.md")));
  EXPECT_TRUE(copies().isEmpty());

  // Two rewrites within one second keep two copies, each with its own text.
  ASSERT_TRUE(nork::keepEarlier(path));
  ASSERT_TRUE(nork::writeFileAtomic(path, "[00:01] Олена: раз\n"));
  // Keeps Олена's text, which the first rewrite put in place; Ганна's is the current text and has
  // no copy.
  ASSERT_TRUE(nork::keepEarlier(path));
  ASSERT_TRUE(nork::writeFileAtomic(path, "[00:01] Ганна: раз\n"));
  QStringList texts;
  for (const QString& name : copies()) {
    EXPECT_TRUE(name.startsWith("Нарада — бюджет · оформлено.md.before-"));
    // An unreadable copy shows up as a wrong text in the comparison below instead of dropping out.
    texts << readText(home.file("whisper/" + name)).value_or("<missing>");
  }
  // Sorted by content, so the check doesn't depend on how copies from the same second are named.
  texts.sort();
  EXPECT_EQ(texts, QStringList({"[00:01] Олена: раз\n", "[00:01] Спікер 1: раз\n"}));

  // A link is refused, and so is the rewrite after it.
  ASSERT_TRUE(QFile::link(path, home.file("whisper/посилання.md")));
  EXPECT_FALSE(nork::keepEarlier(home.file("whisper/посилання.md")));
}

}  // namespace
