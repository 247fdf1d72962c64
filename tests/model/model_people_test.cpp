/*
 * Exercises what the model does with people: names on a meeting, the list of known names, groups
 * of names, and the speaker names written inside transcripts. Each test runs on its own temporary
 * home with a freshly built model, calls the model, then compares its answers with its library in
 * memory and often with the library file read back from disk. Dialog answers are queued before the
 * call that consumes them, and prompts take them in order. Speaker tests also compare the
 * transcript text itself, since those operations rewrite files.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

#include "core/constants.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/library_file.h"
#include "library/transcript_turns.h"
#include "model/model.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "temp_home.h"

namespace {

using nork::Library;
using nork::Model;
using nork::Placement;

class PeopleOps : public ::testing::Test {
 protected:
  // The globals go in before the model is built, so the model starts out with the temporary home
  // in place.
  void SetUp() override {
    home.installGlobals("kalyn");
    m = std::make_unique<Model>();
  }

  // Only builds the path. Tests about people and groups work on meetings that have no file on
  // disk.
  QString meeting(const QString& stem) const { return nork::globals().folder + "/" + stem + ".txt"; }
  // A file that cannot be read gives a marker text, so a comparison fails with a readable
  // difference.
  QString textOf(const QString& path) const { return nork::readText(path).value_or("<missing>"); }
  // ASSERT_TRUE returns from this helper only, so the calling test goes on after a failed write.
  void write(const QString& path, const QString& text) const {
    ASSERT_TRUE(nork::writeFileAtomic(path, text.toUtf8()));
  }
  // Undecodable content gives an empty library, so comparing this with the model's library proves
  // a save only when the model's library is not empty.
  Library stored() const {
    QFile f(nork::globals().libraryFile);
    f.open(QIODevice::ReadOnly);
    return nork::decodeLibrary(f.readAll()).value_or(Library{});
  }
  // The key is the file name, such as "a.txt", while the model's calls take the full path. Writing
  // the list directly goes round togglePerson, so the names do not become known people.
  void setPeople(const QString& key, const QStringList& people) {
    m->lib.update([&](Library& l) { l.items[key].people = people; });
  }

  // Members are destroyed in reverse order, so the model goes first and the temporary home last.
  nork::test::TempHome home;
  nork::test::ScriptedDialogs names;
  std::unique_ptr<Model> m;
};

TEST_F(PeopleOps, TogglePersonChangesTheMeetingAndRemembersTheName) {
  const QString a = meeting("a");
  m->togglePerson(a, "Олена");
  m->togglePerson(a, "Ігор");
  // participants puts the owner in front of the toggled names, while knownPeople leaves the owner
  // out.
  EXPECT_EQ(m->participants(a), QStringList({nork::ownerName, "Олена", "Ігор"}));
  EXPECT_EQ(m->knownPeople(), QStringList({"Олена", "Ігор"}));

  // Taking a name off a meeting still makes it known.
  setPeople("a.txt", {"Петро", "Олена", "Петро"});
  // One toggle takes off both copies of the name: Петро, Олена, Петро becomes Олена alone.
  m->togglePerson(a, "Петро");
  EXPECT_EQ(m->placement(a).people, QStringList{"Олена"});
  EXPECT_EQ(m->knownPeople(), QStringList({"Олена", "Ігор", "Петро"}));
  EXPECT_EQ(stored(), m->lib());
}

TEST_F(PeopleOps, AddPersonAsksAndSkipsTheOwnerAndPeopleAlreadyThere) {
  const QString a = meeting("a");
  // One answer for each of the four calls below: a name to be trimmed and added, the owner, a
  // cancelled prompt, and a name that is already on the meeting.
  names.names = {QString(" Олена "), QString(nork::ownerName), std::nullopt, QString("Олена")};
  m->addPerson(a);
  EXPECT_EQ(names.namesAsked.value(0), qMakePair(QString("Новий учасник"), QString()));
  m->addPerson(a);
  m->addPerson(a);
  m->addPerson(a);  // already there: not toggled off
  EXPECT_EQ(m->placement(a).people, QStringList{"Олена"});
  EXPECT_EQ(m->knownPeople(), QStringList{"Олена"});
  EXPECT_EQ(stored(), m->lib());
}

TEST_F(PeopleOps, ARefusedNameIsExplainedAndThePromptComesBackWithTheTyping) {
  // The asterisks refuse the first answer, the bracket and colon the second. The third has neither
  // and is returned, so three prompts come with two explanations.
  names.names = {QString("Олена **Коваль**"), QString("Олена ]Коваль: бухгалтер"),
                 QString("Олена Коваль — бухгалтер")};
  EXPECT_EQ(Model::askPerson("Хто говорить"), "Олена Коваль — бухгалтер");
  ASSERT_EQ(names.namesAsked.size(), 3);
  // The second half of the pair is the text the prompt opens with, here the answer just refused.
  EXPECT_EQ(names.namesAsked[1], qMakePair(QString("Хто говорить"), QString("Олена **Коваль**")));
  EXPECT_EQ(names.namesAsked[2], qMakePair(QString("Хто говорить"), QString("Олена ]Коваль: бухгалтер")));
  EXPECT_EQ(names.informed.size(), 2);

  // Cancelling the prompt that came back gives none.
  names.names = {QString("**"), std::nullopt};
  EXPECT_EQ(Model::askPerson("Хто говорить"), std::nullopt);
  EXPECT_EQ(names.namesAsked.size(), 5);
}

TEST_F(PeopleOps, RememberStoresANewNameOnceTrimmed) {
  // Five calls leave one name: "олена" differs from the stored name only in case, and the default
  // name, the owner and blank text are not stored.
  m->remember("  Олена\n");
  m->remember("олена");
  m->remember(nork::defaultWho);
  m->remember(nork::ownerName);
  m->remember(" \n");
  EXPECT_EQ(m->knownPeople(), QStringList{"Олена"});
  EXPECT_EQ(stored(), m->lib());
}

TEST_F(PeopleOps, GroupsGoOnAndOffAMeetingWhole) {
  const QString a = meeting("a");
  m->lib.update([](Library& l) {
    l.groups = QMap<QString, QStringList>{{"Відділ", {"A", "B", "C"}}, {"Порожня", {}}};
  });
  setPeople("a.txt", {"X", "B"});
  // B alone does not turn the group on; every member has to be on the meeting.
  EXPECT_FALSE(m->groupOn(a, "Відділ"));
  m->toggleGroupOn(a, "Відділ");
  // Only the missing members A and C are appended, so B keeps its place and is not doubled.
  EXPECT_EQ(m->placement(a).people, QStringList({"X", "B", "A", "C"}));
  EXPECT_TRUE(m->groupOn(a, "Відділ"));
  m->toggleGroupOn(a, "Відділ");  // B goes too, though it was there before
  EXPECT_EQ(m->placement(a).people, QStringList{"X"});
  EXPECT_FALSE(m->lib().people);  // the known people are not touched

  // An empty group is never on, and toggling it changes no one but saves.
  QFile::remove(nork::globals().libraryFile);
  EXPECT_FALSE(m->groupOn(a, "Порожня"));
  EXPECT_FALSE(m->groupOn(a, "Немає"));
  m->toggleGroupOn(a, "Порожня");
  EXPECT_EQ(m->placement(a).people, QStringList{"X"});
  EXPECT_EQ(stored(), m->lib());
}

TEST_F(PeopleOps, NewGroupTakesTheMeetingsPeopleWithoutTheOwner) {
  const QString a = meeting("a"), empty = meeting("empty");
  setPeople("a.txt", {"A", nork::ownerName, "B"});
  // The second answer is used on a meeting without people and gives an empty group. The third is a
  // cancel and adds no group.
  names.names = {QString(" Відділ "), QString("Нова"), std::nullopt};
  m->newGroup(a);
  EXPECT_EQ(names.namesAsked.value(0).first, "Назва групи (до неї підуть поточні учасники)");
  m->newGroup(empty);
  m->newGroup(a);
  EXPECT_EQ(m->lib().groups, (QMap<QString, QStringList>{{"Відділ", {"A", "B"}}, {"Нова", {}}}));

  // A name already in use replaces that group's members: A and B give way to C, with no merging.
  setPeople("a.txt", {"C"});
  names.names = {QString("Відділ")};
  m->newGroup(a);
  EXPECT_EQ(m->members("Відділ"), QStringList{"C"});
  EXPECT_EQ(stored(), m->lib());
}

TEST_F(PeopleOps, MembersAndDeletedGroupsKeepTheirKeys) {
  EXPECT_TRUE(m->groupNames().isEmpty());
  EXPECT_TRUE(m->members("Немає").isEmpty());
  m->toggleMember("Відділ", "A");  // creates the group
  // Taking off the last member leaves the group in place with an empty list.
  m->toggleMember("Відділ", "A");
  EXPECT_EQ(m->lib().groups, (QMap<QString, QStringList>{{"Відділ", {}}}));
  m->toggleMember("бухгалтерія", "B");
  // The order ignores case. By plain character codes the capital В would sort before the small б.
  EXPECT_EQ(m->groupNames(), QStringList({"бухгалтерія", "Відділ"}));
  m->deleteGroup("Відділ");
  m->deleteGroup("бухгалтерія");
  // The file must keep "groups" as an empty object; a key that was left out would not compare
  // equal to one.
  EXPECT_EQ(
      QJsonDocument::fromJson(nork::readBytes(nork::globals().libraryFile).value_or("")).object()["groups"],
      QJsonObject());
}

TEST_F(PeopleOps, RenameSpeakerRewritesTheTranscriptThatNamesItsSpeakers) {
  const QString a = meeting("2025-03-14 10-30 — Нарада");
  // "Спікер 1" is also the beginning of "Спікер 10", and the third line mentions another speaker
  // in its words. Only a whole name in the speaker's place may change, so the rename touches the
  // first and third lines.
  write(a, "[00:01] Спікер 1: привіт\n[00:02] Спікер 10: так\n[00:03] Спікер 1: Спікер 10: ні\n");
  // Planted so that the test can see the rename empty the cache.
  m->issueCache.insert(a, 3);
  setPeople(nork::fileNameOf(a), {"Спікер 1"});
  m->renameSpeaker(a, "Спікер 1", "Олена");
  EXPECT_EQ(textOf(a), "[00:01] Олена: привіт\n[00:02] Спікер 10: так\n[00:03] Олена: Спікер 10: ні\n");
  EXPECT_TRUE(m->issueCache.isEmpty());
  EXPECT_EQ(m->knownPeople(), QStringList{"Олена"});
  // The rename adds the new name to the meeting and leaves the old label that was already among
  // its people.
  EXPECT_EQ(m->participants(a), QStringList({nork::ownerName, "Спікер 1", "Олена"}));
  EXPECT_EQ(m->tick(), 1);
  EXPECT_EQ(stored(), m->lib());
}

TEST_F(PeopleOps, SpeakerChangesGoToTheShapedTranscriptWhenTheTranscriptHasNoSpeakers) {
  const QString a = meeting("b");
  write(a, "просто текст\nбез спікерів\n");
  const QString shaped = nork::shapedFile(a);
  write(shaped, "## Тема\n[00:01] Спікер 1: раз\n\n[00:02] Спікер 1: два\n[00:03] Спікер 2: три");
  // Setting turn 0 changes both lines of Спікер 1, across the blank line. The heading, the blank
  // line and the missing final newline must survive the rewrite.
  m->setSpeaker(a, 0, "Олена");
  EXPECT_EQ(textOf(shaped), "## Тема\n[00:01] Олена: раз\n\n[00:02] Олена: два\n[00:03] Спікер 2: три");
  EXPECT_EQ(textOf(a), "просто текст\nбез спікерів\n");
  EXPECT_EQ(m->participants(a), QStringList({nork::ownerName, "Олена"}));
  EXPECT_EQ(m->tick(), 1);

  // A turn past the end changes no line, but the people still follow.
  m->setSpeaker(a, 9, "Ігор");
  EXPECT_EQ(textOf(shaped), "## Тема\n[00:01] Олена: раз\n\n[00:02] Олена: два\n[00:03] Спікер 2: три");
  EXPECT_EQ(m->participants(a), QStringList({nork::ownerName, "Олена", "Ігор"}));
  EXPECT_EQ(m->tick(), 2);
}

TEST_F(PeopleOps, AMissingSpeakerFileChangesNothingAtAll) {
  const QString a = meeting("c");
  // The transcript names no speakers and there is no shaped file, so neither call has a text to
  // change. Both must stop before they touch the people, the cache, the tick or the library file.
  write(a, "без спікерів");
  m->issueCache.insert(a, 1);
  m->renameSpeaker(a, "Спікер 1", "Олена");
  m->setSpeaker(a, 0, "Олена");
  EXPECT_EQ(m->tick(), 0);
  EXPECT_EQ(m->issueCache.value(a), 1);
  EXPECT_EQ(m->lib(), Library{});
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
  EXPECT_FALSE(QFile::exists(nork::shapedFile(a)));
}

TEST_F(PeopleOps, SpeakerNamesAreCleanedBeforeTheyReachTheText) {
  const QString a = meeting("d");
  write(a, "[00:01] Спікер 1: раз\n[00:02] Спікер 1: два\n");
  // The colon and the line break become spaces and the ends are trimmed, which leaves two spaces
  // in the middle. A colon kept in the name would look like the end of the speaker's part of the
  // line.
  m->setSpeaker(a, 0, "Олена: бухгалтер\n");
  EXPECT_EQ(textOf(a), "[00:01] Олена  бухгалтер: раз\n[00:02] Олена  бухгалтер: два\n");
  EXPECT_EQ(m->knownPeople(), QStringList{"Олена  бухгалтер"});

  // A name with nothing left is refused.
  m->renameSpeaker(a, "Олена  бухгалтер", ":\n]");
  EXPECT_EQ(textOf(a), "[00:01] Олена  бухгалтер: раз\n[00:02] Олена  бухгалтер: два\n");
  // The one tick comes from setSpeaker above; the refused rename adds none.
  EXPECT_EQ(m->tick(), 1);
}

}  // namespace
