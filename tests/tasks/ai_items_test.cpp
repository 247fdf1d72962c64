/*
 * Checks how an answer with prose around its JSON is decoded into typed items, and how a meeting's
 * text is put together with clarifications and digests of linked meetings. The decoding tests work
 * on plain strings. The Context tests write files into a temporary home, link meetings through the
 * library file and then compare the assembled text, so wording, blank lines and section order are
 * all part of what they hold fixed.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "file_fixture.h"
#include "library/library_file.h"
#include "library/meeting_files.h"
#include "library/transcript_turns.h"
#include "result_checks.h"
#include "tasks/ai_items.h"
#include "tasks/items_store.h"
#include "temp_home.h"

namespace {

using nork::FormedItem;
using nork::MeetItem;
using nork::Suggest;
using nork::TaskPlan;
using nork::test::put;

// The slice ends at the last closing bracket of the whole answer, not at the one that matches the
// opener. In the remark case it therefore runs on to the bracket of "[1]", the slice is no longer
// valid JSON, and nothing is decoded.
TEST(ParseItems, TakesFromTheFirstOpenerToTheLastCloser) {
  using Items = QList<FormedItem>;
  struct Case {
    const char* what;
    const char* answer;
    std::optional<int> count;  // none: nothing decoded
  };
  const Case cases[] = {
      {"prose around an array", "Ось задачі:\n```json\n[{\"mark\": 1}, {\"mark\": 2}]\n```\nГотово.", 2},
      {"empty", "", std::nullopt},
      {"no bracket", "нічого", std::nullopt},
      {"opener without closer", "[{\"mark\": 1}", std::nullopt},
      {"closer before opener", "} потім {", std::nullopt},
      {"a remark with a bracket after the JSON", "[{\"mark\": 1}] (див. [1])", std::nullopt},
      {"an object where a list is asked", "{\"mark\": 1}", std::nullopt},
      {"a number sent as text", "[{\"mark\": \"1\"}]", std::nullopt},
      {"null and unknown keys", "[{\"mark\": null, \"who\": null, \"extra\": [1]}]", 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto items = nork::parseItems<Items>(QString::fromUtf8(k.answer));
    EXPECT_EQ(items.has_value(), k.count.has_value());
    // A mismatch in presence has already been recorded above; this guard keeps an empty optional
    // from being dereferenced.
    if (items && k.count) {
      EXPECT_EQ(items->size(), *k.count);
    }
  }
}

TEST(ParseItems, DecodesEachAnswerShape) {
  const auto formed = nork::parseItems<FormedItem>(
      "{\"title\": \"Звіт\", \"detail\": \"Д\", \"who\": \"Олена\", \"due\": \"\", \"formed\": false, "
      "\"problem\": 2}");
  ASSERT_TRUE(formed);
  // A key missing from the answer compares as nullopt, while "due": "" stays a present, empty
  // string.
  EXPECT_EQ(*formed, FormedItem(std::nullopt, false, QString("Звіт"), QString("Д"), QString("Олена"),
                                QString(""), 2, std::nullopt));

  const auto plan = nork::parseItems<TaskPlan>(
      "План: {\"links\": [{\"task\": 1, \"problem\": 3}], \"new\": [{\"problems\": [1, 2], \"title\": "
      "\"Н\"}]}");
  ASSERT_TRUE(plan);
  // The JSON key "new" lands in the member fresh. Both lists are optional, so they are checked
  // before first() is called on them.
  ASSERT_TRUE(plan->links && plan->fresh);
  EXPECT_EQ(plan->links->first(), (TaskPlan::Link{1, 3}));
  EXPECT_EQ(plan->fresh->first().problems, (QList<qint64>{1, 2}));
  // One element of the wrong type deep inside a list rejects the whole plan.
  EXPECT_FALSE(nork::parseItems<TaskPlan>("{\"new\": [{\"problems\": [\"1\"]}]}"));

  const auto suggest = nork::parseItems<Suggest>("{\"people\": [\"Олена\"]}");
  ASSERT_TRUE(suggest);
  EXPECT_EQ(suggest->tags, std::nullopt);
  // The absent tags must not come back as null or as an empty list when written out.
  EXPECT_EQ(QJsonDocument(suggest->toJson()).toJson(QJsonDocument::Compact),
            QByteArray("{\"people\":[\"Олена\"]}"));
}

class Context : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    t = nork::transcriptFor("2025-03-07 12-05 — Нарада");
  }
  QString meeting(const QString& stem) const { return nork::transcriptFor(stem); }
  // Saves a library whose one entry is the placement of t, so a test passes all its links in a
  // single call.
  void link(const QStringList& names) {
    nork::Library lib;
    nork::Placement p;
    p.linked = names;
    lib.items.insert(nork::fileNameOf(t), p);
    ASSERT_OK(nork::saveLibrary(nork::globals().libraryFile, lib));
  }

  nork::test::TempHome home;
  QString t;  // set once the home is installed
  // Starts with a blank line because the block is appended straight after other text.
  const QString header = QString::fromUtf8(
      "\n\nКонтекст попередніх зустрічей. Використовуй для звʼязку тем, не приписуй сказане там цій нараді. "
      "Проблеми й задачі, що вже є в цих зустрічах, не дублюй як нові: пиши лише справді нове, а якщо по "
      "наявному щось змінилось, зазнач тільки цю зміну:");
};

TEST_F(Context, LinkedMeetingsGiveABlockEachInListOrder) {
  const QString a = meeting("2025-03-01 10-00 — Перша");
  put(nork::descFile(a, nork::Kind::Short), "Коротко.");
  put(nork::descFile(a, nork::Kind::Problems), "- **Брак**");
  put(nork::globals().notesDir + "/" + nork::stemOf(a) + ".md", "нотатки сюди не йдуть");
  // Of the four saved items two are expected in the digest: the unformed task and the "important"
  // point are left out, while the finished task stays and shows its status in words.
  MeetItem done("task", true, "Звіт", "", "Олена", "15.03.2026");
  done.status = QString("done");
  MeetItem unformed("task", false, "Ніщо", "");
  MeetItem point("important", true, "Важливо", "");
  ASSERT_OK(nork::saveItems(a, {done, unformed, point, MeetItem("task", true, "Кошторис", "")}));
  put(nork::globals().titlesFile, QString("{\"%1\": \"Перша нарада\"}").arg(nork::fileNameOf(a)).toUtf8());
  // The second is gone from disk and has no title: headed by its stem, empty sections.
  link({nork::fileNameOf(a), "Нарада без дати.txt"});

  // The date in a heading is the first ten characters of the stem: "2025-03-01" for the first
  // meeting, but "Нарада без" for the undated one.
  EXPECT_EQ(
      nork::linkedContext(t),
      header +
          "\n\n=== Попередня зустріч: Перша нарада, 2025-03-01 ===\nКороткий опис:\nКоротко.\nПроблеми:\n"
          "- **Брак**\nЗадачі:\n- Звіт (Олена, 15.03.2026, Виконано)\n- Кошторис (, , Не почато)"
          "\n\n=== Попередня зустріч: Нарада без дати, Нарада без ===\nКороткий опис:\n\nПроблеми:\n\n"
          "Задачі:\n");
}

TEST_F(Context, NamesThatWouldLeaveTheTranscriptFolderAreSkipped) {
  const QString outside = nork::globals().dataRoot + "/secret · короткий опис.md";
  put(outside, "таємниця");
  put(nork::globals().folder + "/sub/x · короткий опис.md", "підпапка");
  // A linked meeting that is missing from disk still gets a block with empty sections, as the test
  // above shows. An empty result here therefore means that the names themselves were refused, and
  // that no heading is written when nothing is left.
  link({"../" + nork::fileNameOf(nork::globals().dataRoot) + "/secret.txt", "sub/x.txt", "..", ".", ""});
  EXPECT_EQ(nork::linkedContext(t), "");
  EXPECT_EQ(nork::linkedContext(meeting("не звʼязана")), "");
}

TEST_F(Context, TaskLinesAreCutAtTwoThousandCharacters) {
  const QString a = meeting("2025-03-01 10-00 — Перша");
  QList<MeetItem> many;
  // A finished line takes 57 or 58 characters with its bullet and the "(, , Не почато)" tail, so a
  // hundred of them come to nearly 5900, well past the cut.
  for (int i = 0; i < 100; ++i)
    many.append(MeetItem("task", true, QString("Задача %1 ").arg(i) + QString(30, u'ї'), ""));
  ASSERT_OK(nork::saveItems(a, many));
  link({nork::fileNameOf(a)});
  const QString text = nork::linkedContext(t);
  // The label with its newline is 8 characters long. With one linked meeting the task section is
  // the last thing in the text, so the rest of the string is exactly the part that is cut.
  const QString tasks = text.mid(text.indexOf("Задачі:\n") + 8);
  EXPECT_EQ(tasks.size(), 2000);
  EXPECT_TRUE(tasks.startsWith("- Задача 0 "));
}

TEST_F(Context, TimedTextIsTheShapedTextThenClarificationsThenLinks) {
  put(t, "сирий текст");
  EXPECT_EQ(nork::timedText(t), "сирий текст");
  put(nork::globals().contextDir + "/" + nork::stemOf(t) + ".txt", "");
  EXPECT_EQ(nork::timedText(t), "сирий текст");  // an empty context adds no heading

  // Once a shaped file exists it takes the place of the raw transcript, which is still on disk.
  put(nork::shapedFile(t), "[00:01] Олена: оформлено");
  put(nork::globals().contextDir + "/" + nork::stemOf(t) + ".txt", "  Олена — це бухгалтер\n");
  // The clarification comes back untrimmed, with its leading spaces and final newline, and goes
  // into the timed text the same way.
  EXPECT_EQ(nork::contextOf(t), "  Олена — це бухгалтер\n");
  const QString a = meeting("2025-03-01 10-00 — Перша");
  link({nork::fileNameOf(a)});
  EXPECT_EQ(nork::timedText(t),
            "[00:01] Олена: оформлено\n\nУточнення людини до цієї зустрічі, вони мають "
            "пріоритет:\n  Олена — це бухгалтер\n" +
                nork::linkedContext(t));
  EXPECT_TRUE(nork::linkedContext(t).startsWith(header));
}

}  // namespace
