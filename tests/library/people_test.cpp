/*
 * Checks the functions that change speaker labels in a transcript text and those that tidy names
 * and order lists of people. The editing functions take the whole text and return a new one, so
 * the tests need no files and compare strings. A turn line has a clock in brackets, then "] ", a
 * speaker up to the first colon and the words; the name tests hold typed names to that shape.
 * Several tests run a table of cases through one function, and SCOPED_TRACE puts the failing case
 * into the message.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "library/people.h"

namespace {

// Seven lines: turns 0 to 5, the empty line not counted.
const QString kText = QString::fromUtf8(
    "[00:01] A: раз\n"
    "\n"
    "[00:05] B: два\n"
    "[00:09] B: три\n"
    "## Тема\n"
    "[00:20] B: чотири\n"
    "[00:30] C: пʼять");

TEST(People, SetSpeakerRenamesTheRunOfOneSpeaker) {
  struct Case {
    int turn;
    QStringList renamed;  // clocks of the lines that get the new name
  };
  // The heading takes a number of its own, so it is turn 3 and the line at 00:20 is turn 4. A
  // number past the end, such as 6, changes nothing, while -1 acts like turn 0.
  const Case cases[] = {
      {0, {"00:01"}},  {1, {"00:05", "00:09"}},  // stops at the heading
      {2, {"00:09"}},  {3, {"00:20"}},  // a heading starts the run at the next turn, which stops at C
      {5, {"00:30"}},  {6, {}},
      {-1, {"00:01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    const QString got = nork::setSpeakerIn(kText, c.turn, "X");
    const QStringList before = kText.split('\n'), after = got.split('\n');
    ASSERT_EQ(after.size(), before.size());
    QStringList renamed;
    for (qsizetype i = 0; i < before.size(); ++i) {
      if (before[i] == after[i]) continue;
      const QString clock = before[i].mid(1, 5);
      renamed << clock;
      // The first 8 characters are the clock with its brackets and the space, as in "[00:01] ".
      // Searching for the colon from position 8 skips the one inside the clock, so what follows
      // the speaker must come through unchanged.
      EXPECT_EQ(after[i], before[i].left(8) + "X" + before[i].mid(before[i].indexOf(':', 8)));
    }
    EXPECT_EQ(renamed, c.renamed);
  }
}

TEST(People, SetSpeakerStopsWhereTheTurnFormatEnds) {
  struct Case {
    const char* what;
    const char* text;
    int turn;
    const char* result;
  };
  const Case cases[] = {
      {"a plain line ends the run", "[00:01] A: x\nпросто текст\n[00:02] A: y", 0,
       "[00:01] X: x\nпросто текст\n[00:02] A: y"},
      {"a turn line without a colon ends it", "[00:01] A: x\n[00:02] A x", 0, "[00:01] X: x\n[00:02] A x"},
      {"a line without \"] \" ends it", "[00:01]A: x", 0, "[00:01]A: x"},
      {"an indented turn is a turn and keeps its indent", "  [00:01] A: x\n\t[00:02] A: y", 0,
       "  [00:01] X: x\n\t[00:02] X: y"},
      {"the speaker ends at the first colon", "[00:01] A: so: yes", 0, "[00:01] X: so: yes"},
      {"a run ends at the end of the text", "[00:01] A: x\n", 0, "[00:01] X: x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nork::setSpeakerIn(QString::fromUtf8(c.text), c.turn, "X"), QString::fromUtf8(c.result));
  }
}

TEST(People, RenameSpeakerChangesTurnLabelsOnly) {
  const QString text = QString::fromUtf8(
      "[00:01] Спікер 1: привіт\n"
      "[00:02] Спікер 10: Спікер 1: ти чув? ] Спікер 1 тут\n"
      "[00:03] Спікер 1: так\n");
  // The label has to match as a whole: "Спікер 10" begins with "Спікер 1" and still keeps its
  // name. The second line also repeats the old name in its words, once with a colon and once after
  // "] ", and both stay.
  EXPECT_EQ(nork::renameSpeakerIn(text, QString::fromUtf8("Спікер 1"), QString::fromUtf8("Олена")),
            QString::fromUtf8("[00:01] Олена: привіт\n"
                              "[00:02] Спікер 10: Спікер 1: ти чув? ] Спікер 1 тут\n"
                              "[00:03] Олена: так\n"));
}

TEST(People, SpeakerNamesCannotBreakTheTurnFormat) {
  struct Case {
    const char* raw;
    std::optional<QString> clean;
  };
  // A colon, a bracket or a line break turns into a blank and is not removed, which is why two
  // blanks remain inside "Олена  бухгалтер". Blanks at the ends go afterwards, and a name with
  // nothing left is none.
  const Case cases[] = {
      {"Олена", QString::fromUtf8("Олена")},
      {"  Олена\n", QString::fromUtf8("Олена")},
      {"Олена: бухгалтер", QString::fromUtf8("Олена  бухгалтер")},
      {"Олена]\nКоваль", QString::fromUtf8("Олена  Коваль")},
      {"\n:]\r", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(nork::speakerName(QString::fromUtf8(c.raw)), c.clean);
  }
  EXPECT_EQ(nork::speakerName(QString(50, 'a')), QString(40, 'a'));
  // The cut to 40 characters comes before the last trim: 39 letters and " b" make 41, the cut
  // leaves a blank at the end, and 39 letters remain.
  EXPECT_EQ(nork::speakerName(QString(39, 'a') + " b"), QString(39, 'a'));
}

TEST(People, ParticipantsPutTheOwnerFirstAndOnce) {
  nork::Placement p;
  p.people = {"A", "B", "A"};
  EXPECT_EQ(nork::participants(p), QStringList({nork::ownerName, "A", "B"}));
  p.people = {"A", nork::ownerName};
  EXPECT_EQ(nork::participants(p), QStringList({nork::ownerName, "A"}));
}

TEST(People, GroupNamesFollowTheUkrainianAlphabetNotTheCodePoints) {
  QMap<QString, QStringList> groups;
  for (const char* name : {"Євген", "Бета", "альфа", "ґанок", "Альфа", "Дмитро", "Гора", "Іра", "Їжак", "Ян"})
    groups.insert(QString::fromUtf8(name), {});
  // By code point Є, І and Ї would come before А, and ґ after я. Names that differ in case alone
  // put the small letter first.
  const QStringList expected{QString::fromUtf8("альфа"), QString::fromUtf8("Альфа"),
                             QString::fromUtf8("Бета"),  QString::fromUtf8("Гора"),
                             QString::fromUtf8("ґанок"), QString::fromUtf8("Дмитро"),
                             QString::fromUtf8("Євген"), QString::fromUtf8("Іра"),
                             QString::fromUtf8("Їжак"),  QString::fromUtf8("Ян")};
  EXPECT_EQ(nork::sortedGroupNames(groups), expected);
}

TEST(People, AGroupIsOnWhenAllItsMembersAreThere) {
  EXPECT_TRUE(nork::groupOn({"A", "B"}, {"B", "C", "A"}));
  EXPECT_FALSE(nork::groupOn({"A", "B"}, {"A"}));
  EXPECT_FALSE(nork::groupOn({}, {"A"}));
}

}  // namespace

namespace {

TEST(People, PersonNameCollapsesBlanksDropsControlsAndRefusesFileBreakers) {
  struct Case {
    QString typed;
    std::optional<QString> name;  // none: refused
  };
  // A run of blanks and line breaks becomes one space, while other control characters vanish
  // without leaving one. "] " is refused when a colon follows later, since the line could then be
  // read as a turn; either sign without the other passes.
  const Case cases[] = {
      {"  Олена  ", "Олена"},
      {"Ірина\r\n\tКоваль", "Ірина Коваль"},
      {"Марія\u0001 — \u0007головна", "Марія — головна"},
      {"Петро\u202E", "Петро"},
      {" \n\t", std::nullopt},
      {"Борис] Петро: так", std::nullopt},
      {"Борис] Петро", "Борис] Петро"},
      {"Олена: [ок]", "Олена: [ок]"},
      {"**Боб**", std::nullopt},
      {"Боб * Аліса", "Боб * Аліса"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const nork::Result<QString> got = nork::personName(c.typed);
    EXPECT_EQ(bool(got), c.name.has_value());
    if (got && c.name) {
      EXPECT_EQ(*got, *c.name);
    } else if (!got) {
      EXPECT_FALSE(got.error().isEmpty());
    }
  }
}

}  // namespace
