/*
 * Checks how a meeting is divided into sections from two files: the marks, which set the borders
 * and hold names given by a person, and the sections file, which adds AI names. sectionsOf joins
 * both into a list; the lookup functions then work on that list alone, so their tests build it by
 * hand. renameSection goes the other way and writes the new name into the marks, after which
 * sectionsOf is read again. The last test covers decoding and encoding the stored records.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>
#include <ostream>

#include "core/meeting_id.h"
#include "library/sections.h"
#include "temp_home.h"

namespace nork {
// GoogleTest finds this printer by the type's namespace, so it has to stand in nork. It shows a
// missing end as "end", which makes a failed list comparison readable.
[[maybe_unused]] static void PrintTo(const MeetSection& s, std::ostream* os) {
  *os << "{" << s.id << ", " << s.start << "–" << (s.end ? std::to_string(*s.end) : "end") << ", \""
      << s.name.toStdString() << "\", given \"" << s.given.toStdString() << "\", ai " << s.ai << "}";
}
}  // namespace nork

namespace {

using nork::MeetSection;

// The marks file and the sections file are both called m.json, after the meeting id that SetUp
// turns into a transcript path. Tests write them as raw JSON to control order and broken content.
class Sections : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    transcript = nork::transcriptFor("m");
  }
  void writeMarks(const QByteArray& json) const { home.write("whisper/kalyn/marks/m.json", json); }
  void writeInfo(const QByteArray& json) const { home.write("whisper/kalyn/sections/m.json", json); }
  QString marksPath() const { return home.file("whisper/kalyn/marks/m.json"); }

  nork::test::TempHome home;
  QString transcript;
};

TEST_F(Sections, BuiltFromSectionMarksAndTheSectionsFile) {
  // The fields of a section are its index, start, end, shown name, the name given by a person, and
  // whether the shown name came from AI. The last section has no end. A person's name wins over an
  // AI name, and without either the name is "Розділ" with the index plus one. Marks up to and
  // including 1 s belong to the opening section, which starts at 0: a mark at 1 names it, while
  // one at 1.01 opens the next.
  const struct {
    const char* name;
    QByteArray marks, info;
    QList<MeetSection> sections;
  } cases[] = {
      {"no section marks", R"([{"id":"1","kind":"task","t":5}])", "", {}},
      {"named opening mark and a later one",
       R"([{"id":"1","kind":"section","t":0.5,"text":"Вступ"},{"id":"2","kind":"section","t":300}])",
       "",
       {{0, 0, 300, "Вступ", "Вступ", false}, {1, 300, std::nullopt, "Розділ 2", "", false}}},
      {"AI names the unnamed section",
       R"([{"id":"1","kind":"section","t":0.5,"text":"Вступ"},{"id":"2","kind":"section","t":300}])",
       R"([{"i":1,"name":" Бюджет "},{"i":0,"name":"Старт"}])",
       {{0, 0, 300, "Вступ", "Вступ", false}, {1, 300, std::nullopt, "Бюджет", "", true}}},
      {"marks only later: an opening section is added",
       R"([{"id":"2","kind":"section","t":600},{"id":"1","kind":"section","t":120}])",
       "",
       {{0, 0, 120, "Розділ 1", "", false},
        {1, 120, 600, "Розділ 2", "", false},
        {2, 600, std::nullopt, "Розділ 3", "", false}}},
      {"two marks in the first second",
       R"([{"id":"1","kind":"section","t":0.8,"text":"Друга"},{"id":"2","kind":"section","t":0.2,"text":"Перша"}])",
       "",
       {{0, 0, std::nullopt, "Перша", "Перша", false}}},
      {"mark at exactly 1 s names the opening",
       R"([{"id":"1","kind":"section","t":1,"text":"А"},{"id":"2","kind":"section","t":1.01,"text":"Б"}])",
       "",
       {{0, 0, 1.01, "А", "А", false}, {1, 1.01, std::nullopt, "Б", "Б", false}}},
      {"the first entry for an index decides, even without a name",
       R"([{"id":"1","kind":"section","t":0}])",
       R"([{"i":0},{"i":0,"name":"Пізніше"}])",
       {{0, 0, std::nullopt, "Розділ 1", "", false}}},
      {"a name of blanks and line breaks is no name",
       R"([{"id":"1","kind":"section","t":0,"text":" \n\t "}])",
       R"([{"i":0,"name":"Огляд"}])",
       {{0, 0, std::nullopt, "Огляд", "", true}}},
      {"undecodable sections file",
       R"([{"id":"1","kind":"section","t":0,"text":"А"},{"id":"2","kind":"section","t":9}])",
       R"([{"i":"1","name":"X"}])",
       {{0, 0, 9, "А", "А", false}, {1, 9, std::nullopt, "Розділ 2", "", false}}},
  };
  for (const auto& c : cases) {
    writeMarks(c.marks);
    // All cases share one home, so the sections file of the previous case is removed first. An
    // empty info then means that there is no file.
    QFile::remove(home.file("whisper/kalyn/sections/m.json"));
    if (!c.info.isEmpty()) writeInfo(c.info);
    EXPECT_EQ(nork::sectionsOf(transcript), c.sections) << c.name;
  }
}

TEST_F(Sections, UndecodableMarksGiveNoSections) {
  // The second mark has no time. The whole file counts as undecodable, so the valid first mark
  // gives no section either.
  writeMarks(R"([{"id":"1","kind":"section","t":0},{"id":"2","kind":"section"}])");
  EXPECT_TRUE(nork::sectionsOf(transcript).isEmpty());
  EXPECT_EQ(nork::sectionList(nork::sectionsOf(transcript)), "");
}

TEST(SectionLookup, WhichSectionHoldsATime) {
  const QList<MeetSection> s{
      {0, 0, 120, "", "", false}, {1, 120, 600, "", "", false}, {2, 600, std::nullopt, "", "", false}};
  // A section holds its start but not its end, so 120 already belongs to index 1. A time before
  // the first section, or an empty list, gives 0, so a result of 0 does not prove that a section
  // exists.
  EXPECT_EQ(nork::sectionAt(s, 0), 0);
  EXPECT_EQ(nork::sectionAt(s, 119.9), 0);
  EXPECT_EQ(nork::sectionAt(s, 120), 1);
  EXPECT_EQ(nork::sectionAt(s, 1e9), 2);
  EXPECT_EQ(nork::sectionAt(s, -5), 0);
  EXPECT_EQ(nork::sectionAt({}, 50), 0);
  EXPECT_EQ(nork::sectionAt({{0, 30, std::nullopt, "", "", false}}, 10), 0);

  EXPECT_TRUE(nork::inSection(120, s[1]));
  EXPECT_FALSE(nork::inSection(600, s[1]));
  EXPECT_FALSE(nork::inSection(119, s[1]));
  EXPECT_TRUE(nork::inSection(1e9, s[2]));

  EXPECT_EQ(nork::sectionRange(s[0]), "0:00–2:00");
  // 3725 s is 1 h, 2 min and 5 s. Hours appear when there are some, and minutes then get two
  // digits.
  EXPECT_EQ(nork::sectionRange({0, 3725, std::nullopt, "", "", false}), "1:02:05–кінець");
}

TEST(SectionLookup, NotesInASectionByTime) {
  const MeetSection s{1, 120, 600, "", "", false};
  const QList<nork::NoteLine> notes{{500, "пізно"},   {std::nullopt, "без часу"}, {119, "раніше"},
                                    {600, "на межі"}, {120, "на початку"},        {300, "посередині"}};
  // 120 is in and 600 is out, as in inSection. Notes without a time belong to no section, and the
  // rest are sorted by time.
  const QList<nork::NoteLine> expected{{120, "на початку"}, {300, "посередині"}, {500, "пізно"}};
  EXPECT_EQ(nork::notesIn(notes, s), expected);
}

TEST(SectionLookup, ListingForPrompts) {
  const QList<MeetSection> s{{0, 0, 312, "Розділ 1", "", false},
                             {1, 312, 1060, "Бюджет", "Бюджет", false},
                             {2, 1060, std::nullopt, "Підсумки", "", true}};
  const QList<nork::NoteLine> notes{{65, "перший"}, {30, "нульовий"}, {std::nullopt, "без часу"}};
  // Sections are numbered from 0 here, while default names count from 1, so "Розділ 0" is the one
  // named "Розділ 1". Only a person's name is shown: the AI name of the last section reads as
  // "немає". The notes heading is left out for sections without notes, and no line break ends the
  // text.
  EXPECT_EQ(nork::sectionList(s, notes),
            "Розділ 0: з 0:00 до 5:12; назва від людини: немає\n"
            "  Нотатки людини в цьому розділі:\n"
            "  - [0:30] нульовий\n"
            "  - [1:05] перший\n"
            "Розділ 1: з 5:12 до 17:40; назва від людини: Бюджет\n"
            "Розділ 2: з 17:40 до кінця; назва від людини: немає");
  EXPECT_EQ(nork::sectionList({}), "");
}

TEST_F(Sections, RenameStoresTheNameInTheMarks) {
  // Opening section with no mark in the first second: a mark at 0 s is appended.
  writeMarks(R"([{"id":"1","kind":"section","t":40},{"id":"2","kind":"task","t":50,"text":"Ігор"}])");
  // The blanks and the line break around the name are trimmed before it is stored, as the text
  // checked below shows.
  EXPECT_TRUE(nork::renameSection(transcript, 0, "  Вступ \n"));
  QList<nork::Mark> marks = nork::allMarks(transcript);
  ASSERT_EQ(marks.size(), 3);
  EXPECT_EQ(marks[2].kind, "section");
  EXPECT_EQ(marks[2].t, 0);
  EXPECT_EQ(marks[2].text, "Вступ");
  EXPECT_EQ(marks[2].id.size(), 36);
  EXPECT_EQ(nork::sectionsOf(transcript)[0].name, "Вступ");

  // Index 1 is the first mark after the first second in time order.
  EXPECT_TRUE(nork::renameSection(transcript, 1, "Бюджет"));
  // Marks keep their stored order: the new one at 0 s went to the end, so the mark at 40 s is
  // still first in the file although it is section 1.
  EXPECT_EQ(nork::allMarks(transcript)[0].text, "Бюджет");

  // An empty name is stored as an empty text and the default name returns.
  EXPECT_TRUE(nork::renameSection(transcript, 1, "  "));
  EXPECT_EQ(nork::allMarks(transcript)[0].text, QString(""));
  EXPECT_EQ(nork::sectionsOf(transcript)[1].name, "Розділ 2");

  // Beyond the sections: the file is written back unchanged.
  const QList<nork::Mark> before = nork::allMarks(transcript);
  // An index without a section is no failure, so the call returns true.
  EXPECT_TRUE(nork::renameSection(transcript, 5, "Ніщо"));
  EXPECT_TRUE(nork::renameSection(transcript, -1, "Ніщо"));
  EXPECT_EQ(nork::allMarks(transcript), before);
}

TEST_F(Sections, RenameFollowsTimeOrderAndTheFirstOpeningMark) {
  writeMarks(R"([{"id":"a","kind":"section","t":600},{"id":"b","kind":"section","t":120},)"
             R"({"id":"c","kind":"section","t":0.9},{"id":"d","kind":"section","t":0.1},)"
             R"({"id":"e","kind":"section","t":120}])");
  // After the first second the time order is b and e at 120, then a at 600. Equal times keep their
  // stored order, so index 2 is e and index 3 is a.
  EXPECT_TRUE(nork::renameSection(transcript, 2, "другий о 120"));
  EXPECT_TRUE(nork::renameSection(transcript, 3, "шістсот"));
  // Marks c and d both lie in the first second. The name goes to c, which is stored first,
  // although d is earlier in time.
  EXPECT_TRUE(nork::renameSection(transcript, 0, "перший у сховищі"));
  QHash<QString, std::optional<QString>> text;
  // Looking the marks up by id makes the checks independent of their order in the file.
  for (const nork::Mark& m : nork::allMarks(transcript)) text[m.id] = m.text;
  EXPECT_EQ(text["e"], "другий о 120");
  EXPECT_EQ(text["a"], "шістсот");
  EXPECT_EQ(text["c"], "перший у сховищі");
  EXPECT_EQ(text["b"], std::nullopt);
  EXPECT_EQ(text["d"], std::nullopt);
}

TEST_F(Sections, RenameKeepsACopyOfAnUndecodableMarksFile) {
  const QByteArray broken = R"([{"id":"1","kind":"task","t":5},{"id":"2","kind":"section"}])";
  writeMarks(broken);
  EXPECT_TRUE(nork::renameSection(transcript, 0, "Вступ"));

  const QStringList copies =
      QDir(home.file("whisper/kalyn/marks")).entryList({"m.json.broken-*"}, QDir::Files);
  // This has to stop the test on failure, because the next line takes the first copy.
  ASSERT_EQ(copies.size(), 1);
  QFile copy(home.file("whisper/kalyn/marks/" + copies[0]));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), broken);
  // The marks file can be decoded again after the rename, and the old bytes live on in the copy.
  EXPECT_EQ(nork::sectionsOf(transcript)[0].name, "Вступ");
}

TEST_F(Sections, RenameMakesTheMarksFolder) {
  ASSERT_FALSE(QFile::exists(home.file("whisper/kalyn/marks")));
  EXPECT_TRUE(nork::renameSection(transcript, 0, "Вступ"));
  EXPECT_EQ(nork::allMarks(transcript).size(), 1);
}

TEST(SectionRecords, InfoAndRawDecoding) {
  const auto infos = nork::decodeSectionInfos(
      R"([{"i":0,"name":"А","short":["x"],"long":[],"problems":["p"],"tasks":null,"extra":1},{"i":2}])");
  ASSERT_TRUE(infos.has_value());
  ASSERT_EQ(infos->size(), 2);
  // A null and a missing key both give no value, while an empty list stays an empty list. The
  // difference survives encoding: "long" is written as [] and "tasks" is left out, as is the
  // unknown key.
  EXPECT_EQ((*infos)[0].short_, QStringList({"x"}));
  EXPECT_EQ((*infos)[0].long_, QStringList());
  EXPECT_EQ((*infos)[0].tasks, std::nullopt);
  EXPECT_EQ(nork::encodeSectionInfos(*infos),
            R"([{"i":0,"long":[],"name":"А","problems":["p"],"short":["x"]},{"i":2}])");

  // These are a missing index, a fraction as index, a number among strings, a number as name, and
  // an object where a list is expected.
  for (const char* bad : {R"([{"name":"А"}])", R"([{"i":1.5}])", R"([{"i":0,"short":[1]}])",
                          R"([{"i":0,"name":3}])", R"({"i":0})"}) {
    EXPECT_FALSE(nork::decodeSectionInfos(bad).has_value()) << bad;
  }

  // In raw records the index may be missing or null, and problems and tasks are lists of whole
  // numbers, not of strings.
  const auto raws =
      nork::decodeSectionRaws(R"([{},{"i":1,"name":"Б","problems":[0,2],"tasks":[1]},{"i":null}])");
  ASSERT_TRUE(raws.has_value());
  ASSERT_EQ(raws->size(), 3);
  EXPECT_EQ((*raws)[0], nork::SectionRaw{});
  EXPECT_EQ((*raws)[1].problems, QList<int>({0, 2}));
  EXPECT_EQ((*raws)[2].i, std::nullopt);
  // One bad record spoils the whole list, even after a good one as in the first text.
  for (const char* bad :
       {R"([{"i":0},{"problems":["1"]}])", R"([{"tasks":[1.5]}])", R"([{"short":"x"}])", "[1]"}) {
    EXPECT_FALSE(nork::decodeSectionRaws(bad).has_value()) << bad;
  }
}

}  // namespace
