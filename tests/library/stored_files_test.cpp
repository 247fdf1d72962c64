/*
 * Checks how text is read from disk, how a store that no longer decodes is copied aside, and how a
 * file is replaced whole. Tests work inside a TempHome of their own, so what one writes is not
 * seen by the next. The keepBroken tests pass decodesAsObject as the judge of valid content, then
 * look in the folder with brokenCopies.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include "core/stored_files.h"
#include "temp_home.h"

namespace {

using nork::keepBroken;
using nork::readText;

// A document that parses can still fail here: "[1,2]" gives no parse error, but its top level is
// an array.
bool decodesAsObject(const QByteArray& bytes) {
  QJsonParseError e{};
  return QJsonDocument::fromJson(bytes, &e).isObject() && e.error == QJsonParseError::NoError;
}

// Gives bare names, not paths. A folder that does not exist also gives an empty list.
QStringList brokenCopies(const QString& dir) {
  return QDir(dir).entryList({"*.broken-*"}, QDir::Files | QDir::Hidden);
}

TEST(ReadText, DropsBadBytesAndReplacementCharacters) {
  nork::test::TempHome home;
  // In "x\xD0y" the byte D0 opens a two-byte sequence that y cannot finish, so D0 is dropped and y
  // stays.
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
    // Qt compares a null string equal to an empty one, so the comparison above cannot tell them
    // apart for the empty file.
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
    // An empty permission set takes read access from the owner too.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    EXPECT_FALSE(readText(locked).has_value());
  }
}

TEST(KeepBroken, LeavesMissingEmptyAndValidFilesAlone) {
  nork::test::TempHome home;
  const QString dir = home.file("whisper");
  keepBroken(dir + "/library.json", decodesAsObject);
  // Empty bytes are not a JSON object, so decodesAsObject would refuse them; an empty file still
  // must not leave a copy.
  home.write("whisper/empty.json", "");
  keepBroken(dir + "/empty.json", decodesAsObject);
  home.write("whisper/good.json", R"({"folders":[]})");
  keepBroken(dir + "/good.json", decodesAsObject);
  EXPECT_TRUE(brokenCopies(dir).isEmpty());
}

TEST(KeepBroken, CopiesAnUndecodableStoreAsideWithItsTime) {
  nork::test::TempHome home;
  const QString path = home.write("whisper/library.json", "{");
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  keepBroken(path, decodesAsObject);
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);

  const QStringList copies = brokenCopies(home.file("whisper"));
  ASSERT_EQ(copies.size(), 1);
  const QString name = copies.first();
  ASSERT_TRUE(name.startsWith("library.json.broken-"));
  const QString stamp = name.mid(QStringLiteral("library.json.broken-").size());
  // Eight digits of date, a dash at index 8 and six digits of time, as in 20250307-140500.
  ASSERT_EQ(stamp.size(), 15);
  EXPECT_EQ(stamp[8], '-');
  const QDateTime when = QDateTime::fromString(stamp, "yyyyMMdd-HHmmss");
  // The stamp holds whole seconds, so the lower bound loses its milliseconds before the
  // comparison.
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
  keepBroken(path, decodesAsObject);
  EXPECT_EQ(brokenCopies(home.file("whisper")).size(), 1);
}

TEST(WriteFileAtomic, MakesFolderAndReplacesWhole) {
  nork::test::TempHome home;
  const QString path = home.file("whisper/kalyn/tasks/a.json");
  ASSERT_TRUE(nork::writeFileAtomic(path, "first, longer content"));
  // Shorter than the first content on purpose: written over it without truncation, the file would
  // read "second longer content".
  ASSERT_TRUE(nork::writeFileAtomic(path, "second"));
  EXPECT_EQ(readText(path), QString("second"));
  // Hidden files are listed too, so a leftover temporary file would show up here.
  EXPECT_EQ(QDir(home.file("whisper/kalyn/tasks")).entryList(QDir::Files | QDir::Hidden),
            QStringList{"a.json"});
  // A folder standing where the file should go: reported, nothing thrown.
  QDir().mkpath(home.file("whisper/dir.json"));
  EXPECT_FALSE(nork::writeFileAtomic(home.file("whisper/dir.json"), "x"));
}

}  // namespace
