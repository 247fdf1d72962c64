/*
 * Runs the model's folder, tag, kind, link, filter and fold operations against a temporary home
 * and compares memory with what reached the disk. Changes made through lib.update stay in memory,
 * so tests use them to prepare a state and leave the writing to the operation under test. Names
 * that a user would type come from a scripted queue, and a listener counts how often the library
 * field is announced.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

#include "core/constants.h"
#include "core/defaults.h"
#include "core/globals.h"
#include "library/library_file.h"
#include "model/model.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

namespace {

using nork::Folder;
using nork::Library;
using nork::Model;
using nork::ModelField;
using nork::Placement;
using nork::Tag;

class LibraryOps : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals must point into the temporary home before the model is built, because its
    // constructor reads the stores from those paths.
    home.installGlobals("kalyn");
    m = std::make_unique<Model>();
    QObject::connect(m.get(), &Model::changed, [this](ModelField f) {
      if (f == ModelField::lib) ++libChanges;
    });
  }

  QString meeting(const QString& name) const { return nork::globals().folder + "/" + name; }
  // Gives nullopt when the file cannot be opened, so a library that was never written is told
  // apart from one written empty.
  std::optional<Library> stored() const {
    QFile f(nork::globals().libraryFile);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return nork::decodeLibrary(f.readAll());
  }
  // The raw JSON lets a test check which keys were written. A file that is missing or malformed
  // gives an empty object here.
  QJsonObject storedJson() const {
    QFile f(nork::globals().libraryFile);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
  }
  // The library on disk must always be the one in memory.
  void expectSaved() const {
    const auto lib = stored();
    ASSERT_TRUE(lib);
    EXPECT_EQ(*lib, m->lib());
  }

  // Members are destroyed in reverse order, so the model goes while the scripted dialogs and the
  // temporary home still exist.
  nork::test::TempHome home;
  nork::test::ScriptedDialogs names;
  std::unique_ptr<Model> m;
  int libChanges = 0;
};

TEST_F(LibraryOps, NewFolderAsksForANameAndCanFileAMeetingIntoIt) {
  // The spaces and the line break around the name are trimmed before it is stored.
  names.names = {QString("  Бюджет \n")};
  m->newFolder(QString("a.txt"));
  ASSERT_EQ(names.namesAsked.size(), 1);
  // The second half of the pair is the text offered for editing, which is empty for a new folder.
  EXPECT_EQ(names.namesAsked[0], qMakePair(QString("Нова папка"), QString()));
  ASSERT_EQ(m->lib().folders.size(), 1);
  const Folder folder = m->lib().folders[0];
  EXPECT_EQ(folder.name, "Бюджет");
  EXPECT_EQ(folder.id.size(), 36);
  EXPECT_EQ(folder.id, folder.id.toUpper());
  EXPECT_EQ(m->lib().items.value("a.txt").folders, QStringList{folder.id});
  EXPECT_EQ(libChanges, 2);  // the folder, then the meeting in it
  expectSaved();
}

TEST_F(LibraryOps, CancelledOrBlankNamesChangeNothing) {
  // A cancelled dialog and a name made only of whitespace both stop before the save, so the
  // library file is never created.
  names.names = {std::nullopt, QString(" \n\t")};
  m->newFolder();
  m->newFolder(QString("a.txt"));
  names.names = {std::nullopt};
  m->renameFolder(Folder{"F", "x"});
  EXPECT_EQ(m->lib(), Library{});
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
}

TEST_F(LibraryOps, RenameFolderOffersTheCurrentNameAndFindsTheFolderById) {
  // Both folders have the same name, so only a lookup by id can rename the second and leave the
  // first alone.
  m->lib.update([](Library& l) { l.folders = {{"F1", "Стара"}, {"F2", "Стара"}}; });
  names.names = {QString("Нова")};
  m->renameFolder(Folder{"F2", "Стара"});
  EXPECT_EQ(names.namesAsked.value(0).second, "Стара");
  EXPECT_EQ(m->lib().folders, QList<Folder>({{"F1", "Стара"}, {"F2", "Нова"}}));
  expectSaved();

  // A folder that is gone by the time the name comes back changes nothing.
  QFile::remove(nork::globals().libraryFile);
  names.names = {QString("Інша")};
  // The file was just removed, so its absence after this call shows that nothing was saved.
  m->renameFolder(Folder{"F9", "Стара"});
  EXPECT_EQ(m->lib().folders[1].name, "Нова");
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
}

TEST_F(LibraryOps, DeletingAFolderUnfilesItsMeetingsAndDropsTheFilter) {
  m->lib.update([](Library& l) {
    l.folders = {{"F1", "Однакова"}, {"F2", "Однакова"}};
    // F1 is listed twice on purpose: the deletion must turn F1, F2, F1 into F2, not stop after the
    // first copy.
    l.items.insert("a.txt", Placement{{"F1", "F2", "F1"}, {"T"}, {}, {}, {}});
    l.items.insert("b.txt", Placement{{"F2"}, {}, {}, {}, {}});
  });
  m->openFolder.set(QString("F1"));
  m->openTags.set({"T"});
  m->deleteFolder(Folder{"F1", "Однакова"});
  EXPECT_EQ(m->lib().folders, QList<Folder>({{"F2", "Однакова"}}));
  EXPECT_EQ(m->lib().items.value("a.txt").folders, QStringList{"F2"});
  EXPECT_EQ(m->lib().items.value("b.txt").folders, QStringList{"F2"});
  // The folder filter named the deleted folder and is cleared, while the tag filter has nothing to
  // do with it and stays.
  EXPECT_EQ(m->openFolder(), std::nullopt);
  EXPECT_EQ(m->openTags(), nork::TextSet{"T"});
  expectSaved();

  // A folder already gone still leaves every placement and the filter, and saves.
  m->lib.update([](Library& l) { l.items["b.txt"].folders = {"F7"}; });
  m->openFolder.set(QString("F2"));
  m->deleteFolder(Folder{"F7", "x"});
  EXPECT_TRUE(m->lib().items.value("b.txt").folders.isEmpty());
  EXPECT_EQ(m->openFolder(), QString("F2"));
  expectSaved();
}

TEST_F(LibraryOps, PutFilesAMeetingOnceOrTakesItOutOfEveryFolder) {
  // Taking an unknown meeting out of every folder still creates its entry. The three lists are
  // written even when empty, and the unset optional fields are left out.
  m->put("new.txt", std::nullopt);
  EXPECT_EQ(storedJson()["items"].toObject()["new.txt"].toObject(),
            QJsonDocument::fromJson(R"({"folders":[],"tags":[],"people":[]})").object());
  m->put("a.txt", QString("F1"));
  m->put("a.txt", QString("F2"));
  // F1 is already in the list, so this call neither adds a copy nor moves it behind F2.
  m->put("a.txt", QString("F1"));
  EXPECT_EQ(m->lib().items.value("a.txt").folders, QStringList({"F1", "F2"}));
  m->put("a.txt", std::nullopt);
  EXPECT_TRUE(m->lib().items.value("a.txt").folders.isEmpty());
  expectSaved();
}

TEST_F(LibraryOps, TogglesAddOnceAndRemoveEveryCopy) {
  // Toggles take a full path, while the library is keyed by the bare file name.
  const QString a = meeting("a.txt");
  m->lib.update([](Library& l) { l.items.insert("a.txt", Placement{{"F"}, {"T", "U", "T"}, {}, {}, {}}); });
  // T, U, T loses both copies of T and becomes U; the next toggle appends a single T, giving U, T.
  m->toggleTag(a, "T");
  EXPECT_EQ(m->lib().items.value("a.txt").tags, QStringList{"U"});
  m->toggleTag(a, "T");
  EXPECT_EQ(m->lib().items.value("a.txt").tags, QStringList({"U", "T"}));
  m->toggleFolder(a, "F");
  m->toggleFolder(a, "G");
  EXPECT_EQ(m->lib().items.value("a.txt").folders, QStringList{"G"});
  // This meeting has no entry yet, and its first toggle creates one.
  m->toggleFolder(meeting("b.txt"), "G");
  EXPECT_EQ(m->lib().items.value("b.txt").folders, QStringList{"G"});
  expectSaved();
}

TEST_F(LibraryOps, DeletingATagClearsItEverywhere) {
  m->lib.update([](Library& l) {
    l.tags = {Tag{"T", "Терміново", 0xDC2626}, Tag{"U", "Інше", 0x16A34A}};
    l.items.insert("a.txt", Placement{{}, {"T", "U"}, {}, {}, {}});
  });
  // A filter tag that no meeting carries hides every meeting, so a deleted tag left in here would
  // empty the list. The other tag must stay selected.
  m->openTags.set({"T", "U"});
  m->deleteTag(Tag{"T", "Терміново", 0xDC2626});
  EXPECT_EQ(m->lib().tags.size(), 1);
  EXPECT_EQ(m->lib().items.value("a.txt").tags, QStringList{"U"});
  EXPECT_EQ(m->openTags(), nork::TextSet{"U"});
  expectSaved();
}

TEST_F(LibraryOps, SetKindAddsOnlyKindsNotYetOffered) {
  const QString a = meeting("a.txt");
  // This kind is built in, so it is set on the meeting without starting a stored list, and the
  // kinds key stays out of the file.
  m->setKind(a, "Нарада");
  EXPECT_EQ(m->lib().kinds, std::nullopt);
  EXPECT_FALSE(storedJson().contains("kinds"));
  EXPECT_EQ(m->placement(a).kind, QString("Нарада"));
  m->setKind(a, "Планерка");
  m->setKind(meeting("b.txt"), "Планерка");
  // Kinds are compared with case: the lower-case нарада is added beside the built-in Нарада, while
  // the repeated Планерка above is not added again.
  m->setKind(a, "нарада");
  EXPECT_EQ(m->lib().kinds, QStringList({"Планерка", "нарада"}));
  // Built-in kinds come first, followed by the added ones in the order they were first used.
  EXPECT_EQ(m->allKinds(), QStringList({"Нарада", "Синхрон", "Виїзд", "Планерка", "нарада"}));
  EXPECT_EQ(m->placement(a).kind, QString("нарада"));
  expectSaved();
}

TEST_F(LibraryOps, LinksAreOneWayAndTheLastUnlinkDropsTheKey) {
  const QString a = meeting("a.txt"), b = meeting("b.txt"), c = meeting("c.txt");
  m->toggleLinked(a, b);
  m->toggleLinked(a, c);
  EXPECT_EQ(m->placement(a).linked, QStringList({"b.txt", "c.txt"}));
  EXPECT_FALSE(m->lib().items.contains("b.txt"));
  m->toggleLinked(a, b);
  m->toggleLinked(a, c);
  // Once the last link is gone the list becomes nullopt instead of staying empty, and the key
  // disappears from the file with it.
  EXPECT_EQ(m->placement(a).linked, std::nullopt);
  EXPECT_FALSE(storedJson()["items"].toObject()["a.txt"].toObject().contains("linked"));
  expectSaved();
}

TEST_F(LibraryOps, VisibleKeepsTheMeetingsThatPassEveryOpenFilter) {
  const QString a = meeting("a.txt"), b = meeting("b.txt"), c = meeting("c.txt"), d = meeting("d.txt");
  m->items.set({a, b, c, d});
  // The fourth meeting gets no placement, so it shows up only when neither a folder nor a tag is
  // asked for.
  m->lib.update([](Library& l) {
    l.items.insert("a.txt", Placement{{"F"}, {"T"}, {}, {}, {}});
    l.items.insert("b.txt", Placement{{"F"}, {}, {}, {}, {}});
    l.items.insert("c.txt", Placement{{}, {"T"}, {}, {}, {}});
  });
  // A meeting counts as unsplit when its issue count is above zero: b with 2 and c with 1, but not
  // a or d.
  const QMap<QString, int> issues{{a, 0}, {b, 2}, {c, 1}, {d, 0}};
  m->issueCounter = [&](const QString& t) { return issues.value(t); };
  const QString unsplit = nork::unsplitTag.id;

  struct Case {
    const char* what;
    std::optional<QString> folder;
    nork::TextSet tags;
    QStringList shown;
  };
  // The folder and all the tags must match together. The unsplit tag keeps b and c, T keeps a and
  // c, so the two combined leave c.
  const Case cases[] = {
      {"no filter", std::nullopt, {}, {a, b, c, d}},
      {"a folder", QString("F"), {}, {a, b}},
      {"a tag", std::nullopt, {"T"}, {a, c}},
      {"a folder and a tag", QString("F"), {"T"}, {a}},
      {"the unsplit tag", std::nullopt, {unsplit}, {b, c}},
      {"the unsplit tag and another", std::nullopt, {unsplit, "T"}, {c}},
      {"a tag nobody has", std::nullopt, {"X"}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    m->openFolder.set(k.folder);
    m->openTags.set(k.tags);
    EXPECT_EQ(m->visible(), k.shown);
  }
  EXPECT_TRUE(m->unsplit(b));
  EXPECT_FALSE(m->unsplit(a));

  // Until the task split is wired every meeting counts as split.
  m->issueCounter = nullptr;
  m->openFolder.set(std::nullopt);
  m->openTags.set({unsplit});
  EXPECT_TRUE(m->visible().isEmpty());
  EXPECT_FALSE(m->unsplit(b));
}

TEST_F(LibraryOps, FoldStateFlipsTheDefaultAndIsKept) {
  // The caller passes the default, and the model stores only the names whose state is flipped, so
  // one toggle inverts the answer for either default.
  EXPECT_TRUE(m->isOpen("side", true));
  EXPECT_FALSE(m->isOpen("side", false));
  m->toggleFold("side");
  EXPECT_FALSE(m->isOpen("side", true));
  EXPECT_TRUE(m->isOpen("side", false));
  m->toggleFold("other");
  // The list is stored in name order, not in the order of toggling: side was flipped first but
  // comes second.
  EXPECT_EQ(nork::openDefaults()->value("flipped").toStringList(), QStringList({"other", "side"}));
  m->toggleFold("side");
  EXPECT_TRUE(m->isOpen("side", true));
  EXPECT_EQ(nork::openDefaults()->value("flipped").toStringList(), QStringList({"other"}));
}

}  // namespace
