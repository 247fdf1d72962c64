/*
 * Checks the protocol text saved into a meeting and how it is merged with the details already
 * there. ProtoRules picks and sorts the tasks, protocolText renders them with comments looked up
 * by row, and mergeProtocol puts the result first and removes earlier protocol blocks. The last
 * two depend on each other: the merge must recognise the lines that the rendering writes, so a
 * change to the line format has to be made in both or old lines stay behind in the details.
 */
#include <gtest/gtest.h>

#include "proto_fixture.h"
#include "tasks/proto_text.h"

namespace {

using nork::mergeProtocol;
using nork::protocolText;
using nork::ProtoData;
using nork::ProtoRules;
using nork::PTask;
using nork::test::exampleText;

const QDate today(2026, 1, 21);

// The fixture JSON must decode, since the result is dereferenced directly. A call returns a fresh
// copy that a test may change.
ProtoData example() {
  return *nork::decodeProto(nork::test::exampleProtocol());
}

// Comments are keyed by task row; the default is the one that exampleText expects on row 101.
QString exampleSaved(const QMap<qint64, QString>& notes = {{101, "без зауважень"}}) {
  return protocolText(ProtoRules(example(), "2026-01-24", today), notes);
}

TEST(ProtoText, TheExampleWeekGivesItsTwentyFiveLines) {
  const QString text = exampleSaved();
  EXPECT_EQ(text, exampleText());
  // The fixed count still holds the layout in place if the expected text and the rendering are
  // changed together.
  EXPECT_EQ(text.split('\n').size(), 25);
}

TEST(ProtoText, AnEmptyWeekGoesStraightToThePlan) {
  ProtoData p = example();
  // Groups and users stay in the data, which shows that without tasks they print no headings; the
  // title and both section headings remain.
  p.tasks.clear();
  EXPECT_EQ(protocolText(ProtoRules(p, "2026-01-24", today), {}),
            "Протокол наради 24.01.26\n\n# План на тиждень (дедлайн 30.01.26)\n\n"
            "# Плани на кінець місяця (31.01.26) і квартал (31.03.26)");
}

TEST(ProtoText, HandInsNameTheirStateAndANonEmptyComment) {
  struct Case {
    const char* what;
    const char* status;
    const char* accepted;
    const char* proof;
    const char* reason;
    const char* line;
  };
  const QList<Case> cases = {
      {"accepted with materials", "done", "ok", "", "", "- 7. Звіт — ✓ прийнято"},
      {"rejected, no reason", "done", "no", "", "", "- 7. Звіт — ✗ не прийнято"},
      {"rejected", "done", "no", "", "пізно", "- 7. Звіт — ✗ не прийнято: пізно"},
      {"proof missing", "done", "", "так", "", "- 7. Звіт — ⏳ чекає здачі"},
      {"handed in", "done", "", "", "", "- 7. Звіт — на перевірці"},
  };
  for (const Case& c : cases) {
    ProtoData p;
    PTask t;
    t.row = 7;
    t.name = "Звіт";
    t.status = QString(c.status);
    t.fact_end = "2026-01-20";
    t.accepted = c.accepted;
    t.proof_need = c.proof;
    t.reject_reason = c.reason;
    // Two materials are set, yet the saved line says just accepted: the count that
    // ProtoRules::state adds is not written here.
    t.subs = 2;
    p.tasks = {t};
    const ProtoRules r(p, "2026-01-24", today);
    // Index 4 is the task itself, after the title, a blank line and the fallback headings for
    // group and person. An empty comment must give the same line as no comment.
    for (const QMap<qint64, QString>& notes : {QMap<qint64, QString>{}, QMap<qint64, QString>{{7, ""}}})
      EXPECT_EQ(protocolText(r, notes).split('\n').value(4), c.line) << c.what;
  }
  // A task in work only reaches the saved text when it is up for discussion.
  PTask talk;
  talk.row = 8;
  talk.name = "Обговорити";
  talk.discuss = "так";
  EXPECT_EQ(nork::savedState(talk), "в роботі");
}

TEST(ProtoText, PeopleAndTasksWithinAGroupAreOrdered) {
  ProtoData p;
  auto handIn = [](qint64 row, const char* who, const char* accepted) {
    PTask t;
    t.row = row;
    t.name = QStringLiteral("Задача ") + QString::number(row);
    t.status = "done";
    t.fact_end = "2026-01-22";
    t.who = who;
    t.grp = "Офіс";
    t.accepted = accepted;
    return t;
  };
  p.tasks = {handIn(3, "Олена", ""), handIn(9, "Їжак", "ok"), handIn(1, "Олена", ""),
             handIn(4, "Олена", "ok"), handIn(2, "", "")};
  const QStringList lines = protocolText(ProtoRules(p, "2026-01-24", today), {}).split('\n');
  // People sort by code point: Ї is U+0407, Б U+0411 and О U+041E, so the fallback words stand
  // among the names instead of going last. Under Олена, the accepted row 4 comes before the
  // undecided rows 1 and 3.
  EXPECT_EQ(lines.mid(1, 10),
            QStringList({"", "## Офіс", "### Їжак", "- 9. Задача 9 — ✓ прийнято", "### Без виконавця",
                         "- 2. Задача 2 — на перевірці", "### Олена", "- 4. Задача 4 — ✓ прийнято",
                         "- 1. Задача 1 — на перевірці", "- 3. Задача 3 — на перевірці"}));
}

TEST(ProtoText, ThePlanCountsTheWeekAndSkipsPeopleWithNothingOpen) {
  ProtoData p;
  p.groups = {"Офіс"};
  // Петро's side is an empty string, which gives a bare heading, while Олена has no side and gets
  // the fallback group. Open tasks are listed whatever the count says: Олена has three lines under
  // a count of 2, Петро one under 0.
  p.users = {{1, "Олена", std::nullopt}, {2, "Петро", QString("")}, {3, "Ігор", QString("Офіс")}};
  auto open = [](qint64 row, qint64 uid, const char* end) {
    PTask t;
    t.row = row;
    t.name = QStringLiteral("Задача ") + QString::number(row);
    t.uid = uid;
    t.plan_end = end;
    return t;
  };
  PTask goal = open(9, 3, "");
  goal.ongoing = "1";
  p.tasks = {open(1, 1, ""), open(2, 1, "2026-01-30"), open(3, 1, "2026-01-31"), open(4, 2, "2026-02-02"),
             goal};
  const QString text = protocolText(ProtoRules(p, "2026-01-24", today), {});
  // The line break after the heading belongs to the separator, so the cut-out plan starts with the
  // blank line before its first group.
  const QString plan = text.section("# План на тиждень (дедлайн 30.01.26)\n", 1).section("\n\n# Плани", 0, 0);
  // Ігор has only a standing goal: Офіс, the first group, has no heading.
  EXPECT_EQ(plan,
            "\n## \n### Петро — на тиждень: 0\n- ↷ 4. Задача 4 — до 02.02.26\n"
            "\n## Без групи\n### Олена — на тиждень: 2\n- ↷ 2. Задача 2 — до 30.01.26\n"
            "- ↷ 3. Задача 3 — до 31.01.26\n- ↷ 1. Задача 1");
  // The last section has no group headings and follows the user list; by code point Ігор would
  // come first. Олена's undated row 1 and her row 2, due by the week's end, are left out.
  EXPECT_TRUE(
      text.endsWith("\n### Олена\n- місяць: 3. Задача 3 — до 31.01.26\n### Петро\n"
                    "- квартал: 4. Задача 4 — до 02.02.26\n### Ігор\n- ♾ 9. Задача 9"))
      << text.toStdString();
}

TEST(ProtoText, LineBreaksInNamesAndCommentsStayOnTheirLine) {
  // A run of line breaks, "\r\n" included, becomes a single space.
  const QString text = exampleSaved({{101, "перший рядок\n\nдругий\r\nтретій"}, {102, "гаразд"}});
  EXPECT_TRUE(text.contains("- 101. Звіт за тиждень — ✓ прийнято. Коментар: перший рядок другий третій\n"));
  EXPECT_TRUE(text.contains("- 102. Ремонт лінії — на перевірці. Коментар: гаразд\n"));
  // A comment spread over several lines would leave its tail behind when the old block is removed;
  // here the block goes completely.
  EXPECT_EQ(mergeProtocol(mergeProtocol("", text), exampleText()), exampleText());
}

TEST(ProtoMerge, TheNewProtocolStandsFirstAndAnEarlierOneGoes) {
  const QString fresh = exampleText();
  // The date stands in the title alone, so this makes an earlier protocol that differs from fresh
  // in its title and one comment.
  const QString old = exampleSaved({{101, "стара примітка"}}).replace("24.01.26", "17.01.26");
  struct Case {
    const char* what;
    QString details;
    QString merged;
  };
  // A title counts when it starts its line and has a date with dots; the hyphenated and
  // mid-sentence ones stay as the meeting's text. What surrounds a removed block is kept, trimmed
  // at its outer ends and set after the new protocol with a blank line. The secretary's headings
  // and list items survive although protocols use the same kinds of line.
  const QList<Case> cases = {
      {"empty", "", fresh},
      {"blank", " \n\n\t", fresh},
      {"only an earlier protocol", old, fresh},
      {"earlier protocol, then the meeting's text", old + "\n\nПорядок денний:\nкава",
       fresh + "\n\nПорядок денний:\nкава"},
      {"text first, the protocol further down", "  Учасники: усі\n\n" + old + "\n",
       fresh + "\n\nУчасники: усі"},
      {"two earlier protocols", old + "\n\nМіж ними\n\n" + fresh, fresh + "\n\nМіж ними"},
      {"a user's heading and list after the protocol",
       old + "\n\n## Нотатки секретаря\n- купити папір\n\n# Підсумок\n- усе гаразд",
       fresh + "\n\n## Нотатки секретаря\n- купити папір\n\n# Підсумок\n- усе гаразд"},
      {"a title dated with hyphens is not a protocol", "Протокол наради 2026-01-17\n- 1. Щось",
       fresh + "\n\nПротокол наради 2026-01-17\n- 1. Щось"},
      {"a title inside a sentence is not a protocol", "Див. Протокол наради 17.01.26\n\nінше",
       fresh + "\n\nДив. Протокол наради 17.01.26\n\nінше"},
  };
  for (const Case& c : cases) EXPECT_EQ(mergeProtocol(c.details, fresh), c.merged) << c.what;

  // Saving again without a change gives the same details.
  const QString once = mergeProtocol("Порядок денний", fresh);
  // Repeated saves must not pile up blank lines or second copies.
  EXPECT_EQ(mergeProtocol(once, fresh), once);
}

// Removal must stop where the old block ends, however short it is. In the second case the user's
// line follows the plan heading directly, and it is still kept and set off by a blank line.
TEST(ProtoMerge, AnOlderProtocolCutShortLeavesOnlyWhatIsNotItsOwn) {
  // An empty week, no plan, no goals: the block is the title alone.
  EXPECT_EQ(mergeProtocol("Протокол наради 10.01.26\n\nЗалишити", "Нове"), "Нове\n\nЗалишити");
  // A block written by hand up to its plan heading.
  EXPECT_EQ(mergeProtocol("Протокол наради 10.01.26\n\n## Офіс\n### Олена\n- 1. А — в роботі\n\n"
                          "# План на тиждень (дедлайн 16.01.26)\nПісля",
                          "Нове"),
            "Нове\n\nПісля");
}

}  // namespace
