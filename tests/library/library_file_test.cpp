/*
 * Checks the JSON form of the library and its loading and saving. Decoding is strict: one wrong
 * shape rejects the whole text. Loading answers a missing or rejected file with an empty library
 * and leaves the bytes alone, while saving keeps rejected bytes in a dated copy beside the new
 * file. Written JSON is mainly judged by parsing it again with objectOf, so the order of keys does
 * not matter there.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/json_decode.h"
#include "library/library_file.h"
#include "temp_home.h"

namespace {

using nork::Library;
using nork::Placement;

QJsonObject objectOf(const QByteArray& bytes) {
  // Text that does not parse gives an empty object, so a broken encoding shows up as a mismatch in
  // the caller.
  return QJsonDocument::fromJson(bytes).object();
}

Library decoded(const QByteArray& bytes) {
  // A failure is recorded here and an empty library returned, so the caller runs on without
  // reading an empty optional.
  auto lib = nork::decodeLibrary(bytes);
  EXPECT_TRUE(lib.has_value()) << bytes.constData();
  return lib.value_or(Library{});
}

// The placement is raw JSON, so a case can hold forms the encoder does not write back, such as the
// single "folder" key.
QByteArray withItem(const QByteArray& placement) {
  return R"({"folders":[],"tags":[],"items":{"a.txt":)" + placement + "}}";
}

TEST(LibraryFile, BareLibraryWritesBackOnlyItsThreeKeys) {
  const Library lib = decoded(R"({"folders":[],"tags":[],"items":{}})");
  EXPECT_EQ(lib, Library{});
  const QJsonObject written = objectOf(nork::encodeLibrary(lib));
  // QJsonObject gives its keys sorted, hence items before tags. Absent people, kinds and groups
  // leave no key behind.
  EXPECT_EQ(written.keys(), (QStringList{"folders", "items", "tags"}));
  EXPECT_FALSE(nork::encodeLibrary(lib).contains('\n'));
}

TEST(LibraryFile, PlacementReadingAndWritingRules) {
  struct Case {
    QByteArray stored;
    QStringList folders;
    QByteArray writtenBack;
  };
  // A "folders" list wins over the older-looking single "folder", which counts when the list is
  // missing or null, and either way a list is written back. Null kind and linked vanish, but ""
  // and [] are present values and are kept. The folders, tags and people lists are written even
  // when empty.
  const Case cases[] = {
      {"{}", {}, R"({"folders":[],"tags":[],"people":[]})"},
      {R"({"folder":"A"})", {"A"}, R"({"folders":["A"],"tags":[],"people":[]})"},
      {R"({"folders":["B"],"folder":"A"})", {"B"}, R"({"folders":["B"],"tags":[],"people":[]})"},
      {R"({"folders":null,"folder":"A"})", {"A"}, R"({"folders":["A"],"tags":[],"people":[]})"},
      {R"({"folders":null,"folder":null})", {}, R"({"folders":[],"tags":[],"people":[]})"},
      {R"({"kind":null,"linked":null})", {}, R"({"folders":[],"tags":[],"people":[]})"},
      {R"({"linked":[],"kind":""})", {}, R"({"folders":[],"tags":[],"people":[],"kind":"","linked":[]})"},
      {R"({"tags":["t"],"people":["Оля"],"kind":"Нарада","linked":["b.txt"]})",
       {},
       R"({"folders":[],"tags":["t"],"people":["Оля"],"kind":"Нарада","linked":["b.txt"]})"},
  };
  for (const Case& c : cases) {
    const Library lib = decoded(withItem(c.stored));
    // Reading a missing key from a const map gives a default placement, which would pass for the
    // "{}" case, so the key itself is checked first.
    ASSERT_TRUE(lib.items.contains("a.txt")) << c.stored.constData();
    EXPECT_EQ(lib.items["a.txt"].folders, c.folders) << c.stored.constData();
    const QJsonObject written =
        objectOf(nork::encodeLibrary(lib)).value("items").toObject().value("a.txt").toObject();
    EXPECT_EQ(written, objectOf(c.writtenBack)) << c.stored.constData();
  }
}

TEST(LibraryFile, EverythingSurvivesARoundTrip) {
  Library lib;
  lib.folders = {{"F1", "Синхрони"}, {"F2", "Виїзди"}};
  // The colours reach the top of the unsigned 32-bit range: 4294967295 must survive here, and
  // 4294967296 is refused in the next test.
  lib.tags = {{"T1", "червоний", 0xdc2626}, {"T2", "білий", 0xFFFFFF}, {"T3", "max", 4294967295u}};
  Placement p;
  p.folders = {"F2", "F1"};
  p.tags = {"T1"};
  p.people = {"Оля", "Петро"};
  p.kind = "Синхрон";
  p.linked = QStringList{"2025-01-01 09-00 — Нарада.txt"};
  lib.items.insert("2025-01-02 10-00 — Нарада.txt", p);
  lib.items.insert("b.txt", Placement{});
  lib.people = QStringList{"Оля", "Петро"};
  // An empty list is still a present value and must not come back as absent.
  lib.kinds = QStringList{};
  lib.groups = QMap<QString, QStringList>{};  // a deleted last group leaves an empty object

  const QByteArray bytes = nork::encodeLibrary(lib);
  EXPECT_EQ(decoded(bytes), lib);
  const QJsonObject obj = objectOf(bytes);
  EXPECT_TRUE(obj.value("groups").isObject());
  EXPECT_TRUE(obj.value("kinds").isArray());
  // Checked on the raw bytes, because a colour has to be written as plain digits: no exponent for
  // 16777215, and no -1 for the largest value.
  EXPECT_TRUE(bytes.contains(R"("color":16777215)")) << bytes.constData();
  EXPECT_TRUE(bytes.contains(R"("color":4294967295)")) << bytes.constData();
  // A colour counts as whole by its value, not its spelling: 255.0 reads as 255, while 1.5 is
  // refused below.
  EXPECT_EQ(
      decoded(R"({"folders":[],"tags":[{"id":"x","name":"n","color":16777215}],"items":{}})").tags[0].color,
      16777215u);
  EXPECT_EQ(
      decoded(R"({"folders":[],"tags":[{"id":"x","name":"n","color":255.0}],"items":{}})").tags[0].color,
      255u);
}

TEST(LibraryFile, AnyWrongShapeFailsTheWholeFile) {
  // The three top-level keys are required and may not be null, unlike "folders" inside a
  // placement. A fault deep down, such as a number in one item's folder list, also loses the whole
  // library instead of just that item.
  const QByteArray cases[] = {
      "",
      "not json",
      "[]",
      R"("text")",
      R"({"folders":[],"tags":[]})",
      R"({"folders":[],"items":{}})",
      R"({"tags":[],"items":{}})",
      R"({"folders":null,"tags":[],"items":{}})",
      R"({"folders":[],"tags":[],"items":[]})",
      R"({"folders":[{"id":"F"}],"tags":[],"items":{}})",
      R"({"folders":[{"id":1,"name":"n"}],"tags":[],"items":{}})",
      R"({"folders":[],"tags":[{"id":"T","name":"n","color":-1}],"items":{}})",
      R"({"folders":[],"tags":[{"id":"T","name":"n","color":4294967296}],"items":{}})",
      R"({"folders":[],"tags":[{"id":"T","name":"n","color":1.5}],"items":{}})",
      R"({"folders":[],"tags":[{"id":"T","name":"n","color":"#fff"}],"items":{}})",
      R"({"folders":[],"tags":[{"id":"T","name":"n"}],"items":{}})",
      R"({"folders":[],"tags":[],"items":{"a.txt":[]}})",
      R"({"folders":[],"tags":[],"items":{"a.txt":{"tags":"T"}}})",
      R"({"folders":[],"tags":[],"items":{"a.txt":{"folder":5}}})",
      R"({"folders":[],"tags":[],"items":{"a.txt":{"folders":[1]}}})",
      R"({"folders":[],"tags":[],"items":{"a.txt":{"kind":3}}})",
      R"({"folders":[],"tags":[],"items":{},"people":"Оля"})",
      R"({"folders":[],"tags":[],"items":{},"groups":{"g":"Оля"}})",
      R"({"folders":[],"tags":[],"items":{}} trailing)",
  };
  for (const QByteArray& bytes : cases)
    EXPECT_FALSE(nork::decodeLibrary(bytes).has_value()) << bytes.constData();
  // Null optional keys of the library read as absent.
  const Library lib =
      decoded(R"({"folders":[],"tags":[],"items":{},"people":null,"kinds":null,"groups":null})");
  EXPECT_FALSE(lib.people || lib.kinds || lib.groups);
}

TEST(LibraryFile, LoadLeavesAnUndecodableFileAsItIs) {
  nork::test::TempHome home;
  EXPECT_EQ(nork::loadLibrary(home.file("none/library.json")), Library{});
  // This is sound JSON without the required "items", so it is the check of the shape that turns it
  // down.
  const QByteArray broken = R"({"folders":[],"tags":[]})";
  const QString path = home.write("library.json", broken);
  EXPECT_EQ(nork::loadLibrary(path), Library{});
  EXPECT_EQ(nork::readBytes(path), broken);
  // Loading makes no copy; setting the bytes aside happens in saveLibrary.
  EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"library.json"});
}

TEST(LibraryFile, SaveCopiesOnlyAnUndecodableFileAside) {
  nork::test::TempHome home;
  Library lib;
  lib.folders = {{"F", "Папка"}};

  // A missing file and its folder are made.
  const QString path = home.file("root/library.json");
  ASSERT_TRUE(nork::saveLibrary(path, lib));
  EXPECT_EQ(nork::loadLibrary(path), lib);

  // A good file is replaced without a copy.
  lib.tags = {{"T", "тег", 1}};
  ASSERT_TRUE(nork::saveLibrary(path, lib));
  EXPECT_EQ(QDir(home.file("root")).entryList(QDir::Files), QStringList{"library.json"});

  // A bad one lies beside the new file, byte for byte.
  const QByteArray broken = R"({"folders":[],"tags":[{"id":"T","name":"n","color":-5}],"items":{}})";
  home.write("root/library.json", broken);
  // The old bytes parse as JSON but hold a negative colour, so the save has to judge them by the
  // decoder's rules and not just by whether they parse.
  ASSERT_TRUE(nork::saveLibrary(path, lib));
  const QStringList copies = QDir(home.file("root")).entryList({"library.json.broken-*"}, QDir::Files);
  // Asserted, because copies[0] is read below.
  ASSERT_EQ(copies.size(), 1);
  EXPECT_TRUE(QRegularExpression(R"(^library\.json\.broken-\d{8}-\d{6}$)").match(copies[0]).hasMatch());
  EXPECT_EQ(nork::readBytes(home.file("root/" + copies[0])), broken);
  EXPECT_EQ(nork::loadLibrary(path), lib);
}

}  // namespace
