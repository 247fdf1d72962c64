/*
 * Checks notes kept in two files for one meeting: m.txt holds one note per line, and m.json holds
 * their times and texts. The pure functions that split, align and sort notes are tested first. The
 * TimedNotes fixture then writes either file by hand or through saveTimedNotes, calls the read,
 * add or edit function, and compares the raw bytes as well as the notes read back. A missing
 * result from timedNotes means the times are unusable, which differs from an empty list of notes.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <optional>
#include <ostream>

#include "core/meeting_id.h"
#include "library/timed_notes.h"
#include "temp_home.h"

namespace nork {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// NoteLine.
[[maybe_unused]] static void PrintTo(const NoteLine& n, std::ostream* os) {
  *os << "{" << (n.t ? std::to_string(*n.t) : "none") << ", \"" << n.text.toStdString() << "\"}";
}
}  // namespace nork

namespace {

using nork::NoteLine;
using Notes = QList<NoteLine>;
constexpr std::nullopt_t none = std::nullopt;

class TimedNotes : public ::testing::Test {
 protected:
  // The globals go in before transcriptFor is called, so that the path belongs to this test's
  // home.
  void SetUp() override {
    home.installGlobals();
    transcript = nork::transcriptFor("m");
  }
  void writeText(const QByteArray& text) const { home.write("whisper/kalyn/manual/m.txt", text); }
  void writeTimes(const QByteArray& json) const { home.write("whisper/kalyn/manual/m.json", json); }
  // The marker keeps a file that cannot be opened apart from one that is empty.
  QByteArray read(const QString& name) const {
    QFile f(home.file("whisper/kalyn/manual/" + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }

  nork::test::TempHome home;
  QString transcript;
};

TEST(NoteLines, TrimmedNonEmptyLines) {
  // The no-break space and the em space around C are trimmed like ordinary blanks.
  EXPECT_EQ(nork::noteLines("  A \n\n \t \nB\t\n\u00a0C\u2003\n"), QStringList({"A", "B", "C"}));
  EXPECT_EQ(nork::noteLines(""), QStringList());
}

// An unchanged text keeps its time wherever it moves, and equal texts take the old times in order.
// Another line takes the time of the old note at its own position, unless a moved line has claimed
// that note; then it gets now. With old notes 10 A and 20 B, the lines B, N give N the 7 passed as
// now, because B holds the entry at index 1. The lines N, B give N the 10, because A is gone and
// its entry is free.
TEST(NoteLines, AlignKeepsTimesOfUnchangedAndEditedLines) {
  const Notes ab{{10, "A"}, {20, "B"}};
  const struct {
    const char* name;
    QStringList lines;
    Notes old;
    std::optional<double> now;
    Notes expected;
  } cases[] = {
      {"a new line gets no time", {"A", "B", "C"}, ab, none, {{10, "A"}, {20, "B"}, {none, "C"}}},
      {"a new line gets now", {"A", "B", "C"}, ab, 42, {{10, "A"}, {20, "B"}, {42, "C"}}},
      {"an edited line keeps the time at its position", {"A", "B2"}, ab, 99, {{10, "A"}, {20, "B2"}}},
      {"moved lines keep their times", {"B", "A"}, ab, none, {{20, "B"}, {10, "A"}}},
      {"duplicate texts in order", {"X", "X"}, {{10, "X"}, {30, "X"}}, none, {{10, "X"}, {30, "X"}}},
      {"one duplicate removed", {"X"}, {{10, "X"}, {30, "X"}}, none, {{10, "X"}}},
      {"position taken by a moved line", {"B", "N"}, ab, 7, {{20, "B"}, {7, "N"}}},
      {"a free entry at the position", {"N", "B"}, ab, 7, {{10, "N"}, {20, "B"}}},
      {"position taken twice", {"B", "A", "N"}, ab, 7, {{20, "B"}, {10, "A"}, {7, "N"}}},
      {"empty old list", {"A"}, {}, none, {{none, "A"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(nork::alignNotes(c.lines, c.old, c.now), c.expected) << c.name;
}

TEST(NoteLines, ByTimeIsStableWithTimelessLast) {
  const Notes notes{{30, "a"}, {none, "b"}, {10, "c"}, {30, "d"}, {none, "e"}};
  // The notes a and d share the time 30 and stay in their first order, as do the timeless b and e.
  EXPECT_EQ(nork::byTime(notes), (Notes{{10, "c"}, {30, "a"}, {30, "d"}, {none, "b"}, {none, "e"}}));
}

TEST(NoteLines, EqualityAndHashing) {
  EXPECT_EQ((NoteLine{none, "a"}), (NoteLine{none, "a"}));
  EXPECT_NE((NoteLine{0, "a"}), (NoteLine{none, "a"}));
  EXPECT_EQ((NoteLine{0.0, "a"}), (NoteLine{-0.0, "a"}));
  // Equal values must hash alike, so 0.0 and -0.0 have to fall together. Five entries leave three:
  // no time, zero and one.
  const QSet<NoteLine> set{{none, "a"}, {none, "a"}, {0.0, "a"}, {-0.0, "a"}, {1, "a"}};
  EXPECT_EQ(set.size(), 3);
}

TEST_F(TimedNotes, ReadAlignsTextAndTimes) {
  writeText("A\nB\nC");
  writeTimes(R"([{"t":10,"text":"A"},{"t":20,"text":"B"}])");
  EXPECT_EQ(nork::timedNotes(transcript), (Notes{{10, "A"}, {20, "B"}, {none, "C"}}));

  // The text decides which notes exist.
  QFile::remove(home.file("whisper/kalyn/manual/m.txt"));
  // The times file still holds A and B here, yet the result is an empty list and not a missing
  // one.
  EXPECT_EQ(nork::timedNotes(transcript), Notes{});

  // One bad element spoils the whole list: in "missing text" the first entry is sound, but no
  // notes are returned. A null time is allowed and means a note without a time.
  const struct {
    const char* name;
    QByteArray times;
    std::optional<Notes> expected;
  } cases[] = {
      {"null time", R"([{"t":null,"text":"A"}])", Notes{{none, "A"}}},
      {"time as text", R"([{"t":"1","text":"A"}])", none},
      {"missing text", R"([{"t":1,"text":"A"},{"t":2}])", none},
      {"not an array", R"({"t":1,"text":"A"})", none},
  };
  writeText("A");
  for (const auto& c : cases) {
    writeTimes(c.times);
    EXPECT_EQ(nork::timedNotes(transcript), c.expected) << c.name;
  }
  QFile::remove(home.file("whisper/kalyn/manual/m.json"));
  EXPECT_EQ(nork::timedNotes(transcript), std::nullopt);
}

TEST_F(TimedNotes, SaveWritesTextThenCompactTimes) {
  EXPECT_TRUE(nork::saveTimedNotes(transcript, {{12.5, "Перша"}, {none, "Друга"}}));
  EXPECT_EQ(read("m.txt"), "Перша\nДруга");
  // A note without a time is written without the "t" key, not with a null.
  EXPECT_EQ(read("m.json"), R"([{"t":12.5,"text":"Перша"},{"text":"Друга"}])");
}

// The new note goes right after the last note whose time is not later than its own. For 20 that is
// a10, so N lands before the timeless b and not next to c30.
TEST_F(TimedNotes, AddPlacesTheNoteByTime) {
  const struct {
    const char* name;
    std::optional<double> t;
    QStringList text;
  } cases[] = {
      {"after the note at 10, before the timeless one", 20, {"a10", "N", "b", "c30"}},
      {"equal time goes after", 10, {"a10", "N", "b", "c30"}},
      {"before every time goes first", 5, {"N", "a10", "b", "c30"}},
      {"after the last time", 31, {"a10", "b", "c30", "N"}},
      {"a timeless note goes last", none, {"a10", "b", "c30", "N"}},
  };
  for (const auto& c : cases) {
    // Saving the three notes again removes the N added by the previous case.
    EXPECT_TRUE(nork::saveTimedNotes(transcript, {{10, "a10"}, {none, "b"}, {30, "c30"}}));
    EXPECT_TRUE(nork::addTimedNote(transcript, c.t, " N\t"));
    EXPECT_EQ(read("m.txt"), c.text.join('\n')) << c.name;
    const auto notes = nork::timedNotes(transcript);
    ASSERT_TRUE(notes) << c.name;
    EXPECT_EQ((*notes)[c.text.indexOf("N")], (NoteLine{c.t, "N"})) << c.name;
  }
}

TEST_F(TimedNotes, AddCleansTheText) {
  // Blank text counts as success, but neither file is created.
  EXPECT_TRUE(nork::addTimedNote(transcript, 3, " \n\t\n "));
  EXPECT_FALSE(QFile::exists(home.file("whisper/kalyn/manual/m.txt")));
  EXPECT_FALSE(QFile::exists(home.file("whisper/kalyn/manual/m.json")));

  // A line break inside a note would turn it into two notes in m.txt, so the inner one becomes a
  // blank.
  EXPECT_TRUE(nork::addTimedNote(transcript, 3, "\nрядок\nдругий\n"));
  EXPECT_EQ(read("m.txt"), "рядок другий");
  EXPECT_EQ(nork::timedNotes(transcript), (Notes{{3, "рядок другий"}}));
}

// Lines without a times file are taken as timeless notes. None of them has a time up to 40, so the
// new note goes first.
TEST_F(TimedNotes, AddKeepsNotesWhenTheTimesFileIsMissing) {
  writeText("стара перша\n\nстара друга\n");
  EXPECT_TRUE(nork::addTimedNote(transcript, 40, "нова"));
  EXPECT_EQ(read("m.txt"), "нова\nстара перша\nстара друга");
  EXPECT_EQ(nork::timedNotes(transcript),
            (Notes{{40, "нова"}, {none, "стара перша"}, {none, "стара друга"}}));
}

TEST_F(TimedNotes, EditChangesOrRemovesOneNote) {
  EXPECT_TRUE(nork::saveTimedNotes(transcript, {{10, "X"}, {20, "Y"}, {10, "X"}}));
  // Two notes are equal to {10, "X"}; the first is changed and the other stays.
  EXPECT_TRUE(nork::editTimedNote(transcript, {10, "X"}, QString("X2\nбільше")));
  EXPECT_EQ(read("m.txt"), "X2 більше\nY\nX");
  EXPECT_EQ(nork::timedNotes(transcript), (Notes{{10, "X2 більше"}, {20, "Y"}, {10, "X"}}));

  // Blank new text removes the note, just as passing no text does in the next call.
  EXPECT_TRUE(nork::editTimedNote(transcript, {20, "Y"}, QString(" ")));
  EXPECT_TRUE(nork::editTimedNote(transcript, {10, "X"}, none));
  EXPECT_EQ(read("m.txt"), "X2 більше");

  // A note that is not there writes nothing.
  writeText("X2 більше\nруками");
  // The text matches but the time is 99 instead of 10, and both must match. Finding nothing is not
  // reported as a failure.
  EXPECT_TRUE(nork::editTimedNote(transcript, {99, "X2 більше"}, QString("інше")));
  EXPECT_EQ(read("m.txt"), "X2 більше\nруками");
}

TEST_F(TimedNotes, EditWithoutTimesWritesNothing) {
  writeText("A");
  // With no m.json there are no timed notes to search, so the call succeeds and leaves the text
  // alone.
  EXPECT_TRUE(nork::editTimedNote(transcript, {none, "A"}, QString("B")));
  EXPECT_EQ(read("m.txt"), "A");
  EXPECT_EQ(read("m.json"), "<missing>");
}

TEST_F(TimedNotes, TimesFileName) {
  EXPECT_EQ(nork::notesTimeFile("2025-03-07 14-05 — Нарада"),
            home.file("whisper/kalyn/manual/2025-03-07 14-05 — Нарада.json"));
  // A name that means the parent folder gives an empty path.
  EXPECT_EQ(nork::notesTimeFile(".."), "");
}

}  // namespace
