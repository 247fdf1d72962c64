/*
 * Checks the marks set on a meeting's timeline: their JSON file, their titles, the reading of
 * clocks, and how speaker marks name who is talking. The file is read strictly, so one bad element
 * leaves no marks. speakerMarks filters and sorts what the file holds, fixedSpeaker picks a name
 * for a moment, and applySpeakerMarks puts names into the timed lines of a transcript.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <optional>
#include <ostream>

#include "core/constants.h"
#include "core/meeting_id.h"
#include "library/marks.h"
#include "temp_home.h"

namespace {

using nork::Mark;

// The id is left to its default, which is fresh for each mark, so two marks built here are not
// equal even with the same time and name.
Mark speaker(double t, std::optional<QString> name) {
  return Mark{.kind = "speaker", .t = t, .text = name};
}

TEST(Marks, MarksFileDecodesStrictly) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString transcript = nork::transcriptFor("2025-03-07 14-05 — Нарада");
  const QString file = home.path() + "/whisper/kalyn/marks/2025-03-07 14-05 — Нарада.json";
  ASSERT_EQ(nork::marksFile(transcript), file);

  // A count of 0 is also what a missing file gives. In the case lacking "t" the first element is
  // good and is still lost with the second.
  const struct {
    const char* name;
    QByteArray bytes;
    qsizetype count;
  } cases[] = {
      {"one mark without text", R"([{"id":"A","kind":"task","t":12.5}])", 1},
      {"null text is no text", R"([{"id":"A","kind":"task","t":1,"text":null}])", 1},
      {"unknown kind carried", R"([{"id":"A","kind":"x","t":1,"text":"y"},{"id":"B","kind":"task","t":0}])",
       2},
      {"one element lacks t", R"([{"id":"A","kind":"task","t":1},{"id":"B","kind":"task"}])", 0},
      {"t as text", R"([{"id":"A","kind":"task","t":"1"}])", 0},
      {"text as number", R"([{"id":"A","kind":"task","t":1,"text":5}])", 0},
      {"element not an object", R"([{"id":"A","kind":"task","t":1},3])", 0},
      {"object, not array", R"({"id":"A","kind":"task","t":1})", 0},
      {"truncated", R"([{"id":"A","kind":"task","t":1})", 0},
      {"empty file", "", 0},
  };
  for (const auto& c : cases) {
    home.write("whisper/kalyn/marks/2025-03-07 14-05 — Нарада.json", c.bytes);
    EXPECT_EQ(nork::allMarks(transcript).size(), c.count) << c.name;
  }

  // The last case left an empty file, so a good one is written again before the fields are
  // checked.
  home.write("whisper/kalyn/marks/2025-03-07 14-05 — Нарада.json", R"([{"id":"A","kind":"task","t":12.5}])");
  const QList<Mark> marks = nork::allMarks(transcript);
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0], (Mark{"A", "task", 12.5, std::nullopt}));

  QFile::remove(file);
  EXPECT_TRUE(nork::allMarks(transcript).isEmpty());
}

TEST(Marks, EncodingLeavesOutAbsentText) {
  EXPECT_EQ(nork::encodeMarks({Mark{"A", "task", 12.5, std::nullopt}}),
            R"([{"id":"A","kind":"task","t":12.5}])");
  // A null QString inside the optional is still a text and is written as "". Just std::nullopt
  // leaves the key out.
  EXPECT_EQ(nork::encodeMarks({Mark{"B", "section", 3, QString()}}),
            R"([{"id":"B","kind":"section","t":3,"text":""}])");
  const Mark fresh{.kind = "task", .text = std::nullopt};
  // The default id has the length of a UUID with hyphens and no braces, in capitals, and another
  // default mark gets a different one.
  EXPECT_EQ(fresh.id.size(), 36);
  EXPECT_EQ(fresh.id, fresh.id.toUpper());
  EXPECT_NE(fresh.id, Mark{}.id);
}

TEST(Marks, KindTitles) {
  EXPECT_EQ(nork::markTitle("speaker"), "Говорить");
  EXPECT_EQ(nork::markTitle("section"), "Розділ");
  EXPECT_EQ(nork::markTitle("task"), "Задача");
  EXPECT_EQ(nork::markTitle("question"), "Питання");
  // A kind without a title of its own is shown as it stands.
  EXPECT_EQ(nork::markTitle("щось"), "щось");
}

TEST(Marks, SecondsOfClocks) {
  const struct {
    QString clock;
    std::optional<double> value;
  } cases[] = {
      {"01:02:03", 3723},
      {"12:05", 725},
      {"75", 75},
      {"1::30", 90},
      {"1:30.5", 90.5},
      {"x:30", 30},
      {"", std::nullopt},
      {"::", std::nullopt},
      {"abc", std::nullopt},
      {"nan", std::nullopt},
      {"inf:5", 5},
      {QString(400, '9'), std::nullopt},  // overflows: no time rather than infinity
      {"1e308:0", std::nullopt},          // the fold overflows
  };
  for (const auto& c : cases) EXPECT_EQ(nork::seconds(c.clock), c.value) << c.clock.left(20).toStdString();
}

TEST(Marks, FixedSpeakerHonoursTheLagAndGeneralTalk) {
  // A mark takes effect 3 seconds before its own time, so B at 100 counts from 97 and A at 10 from
  // 7. The general talk mark at 50 names nobody: it ends A's turn without starting another.
  const QList<Mark> ab{speaker(10, "A"), speaker(100, "B")};
  const QList<Mark> general{speaker(10, "A"), speaker(50, nork::generalTalk)};
  const struct {
    const char* name;
    QList<Mark> marks;
    double t;
    std::optional<QString> who;
  } cases[] = {
      {"before the lag of B", ab, 96.9, "A"},
      {"at 96 B is still too far", ab, 96, "A"},
      {"at 97 B counts", ab, 97, "B"},
      {"A up to 3 s early", ab, 7, "A"},
      {"before every mark", ab, 6.9, std::nullopt},
      {"general talk ends A", general, 60, std::nullopt},
      {"before general talk", general, 20, "A"},
      {"a mark without text", {Mark{.kind = "speaker", .t = 1, .text = std::nullopt}}, 5, std::nullopt},
      {"no marks", {}, 5, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(nork::fixedSpeaker(c.marks, c.t), c.who) << c.name;
}

TEST(Marks, ApplySpeakerMarksRewritesOnlyTimedTurns) {
  const QList<Mark> marks{speaker(5, "Олена")};
  // With 41 characters before the colon the words are too long to be taken for a speaker, and the
  // line stays as it is.
  const QString long41 = QString(41, u'ж');
  const struct {
    const char* name;
    QString in, out;
  } cases[] = {
      {"plain turn", "[00:12] Спікер 1: привіт", "[00:12] Олена: привіт"},
      {"extra blanks after the bracket", "[00:12]    Спікер 1:привіт", "[00:12] Олена: привіт"},
      {"second colon stays in the text", "[00:12] Спікер 1: час: 5", "[00:12] Олена: час: 5"},
      {"speaker of 41 characters", "[00:12] " + long41 + ": так", "[00:12] " + long41 + ": так"},
      {"no bracketed clock", "Спікер 1: привіт", "Спікер 1: привіт"},
      {"heading", "## Бюджет", "## Бюджет"},
      {"clock without digits", "[:] Спікер 1: так", "[:] Спікер 1: так"},
      {"line before every mark", "[00:01] Спікер 1: так", "[00:01] Спікер 1: так"},
      {"lines, empty lines and a final newline", "[00:12] A: x\n\n[00:20] B: y\n",
       "[00:12] Олена: x\n\n[00:20] Олена: y\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(nork::applySpeakerMarks(c.in, marks), c.out) << c.name;
  EXPECT_EQ(nork::applySpeakerMarks("[00:12] A: x\n", {}), "[00:12] A: x\n");
}

TEST(Marks, SpeakerMarksFromTheFile) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString transcript = nork::transcriptFor("m");
  // The marks are out of time order on purpose. Number 2 is no speaker mark, 3 has empty text and
  // 4 has none, so they drop out, while the two blanks of 5 count as text. The rest are sorted by
  // time, and 1 and 5, both at 50, keep their order in the file.
  home.write("whisper/kalyn/marks/m.json", R"([{"id":"1","kind":"speaker","t":50,"text":"B"},)"
                                           R"({"id":"2","kind":"task","t":1,"text":"A"},)"
                                           R"({"id":"3","kind":"speaker","t":20,"text":""},)"
                                           R"({"id":"4","kind":"speaker","t":20},)"
                                           R"({"id":"5","kind":"speaker","t":50,"text":"  "},)"
                                           R"({"id":"6","kind":"speaker","t":10,"text":"C"}])");
  QStringList ids;
  for (const Mark& m : nork::speakerMarks(transcript)) ids.append(m.id);
  EXPECT_EQ(ids, QStringList({"6", "1", "5"}));
}

}  // namespace
