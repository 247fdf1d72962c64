// The rules that decide what a push sends and where a hub meeting lands: the
// Markdown-to-plain rule, the local file name of a hub meeting, its display
// name, and when a hub text may replace a local one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/meeting_id.h"
#include "file_fixture.h"
#include "hub/meeting_sync.h"

namespace nork::test {
namespace {

// The table pins the order of the rules: text edges are trimmed, a heading may be dropped only
// when it is the very first line, and the remaining lines just lose their leading # and bold
// marks. Because a single heading is dropped at most, "# Опис" survives as "Опис" when another
// heading stood above it.
TEST(Plain, TurnsDescriptionMarkdownIntoHubText) {
  // Sized for the length limit, which counts the # and its blank: 2 for "# ", 8 for "Проблеми", 1
  // blank and 18 of padding make 29, still dropped. One more x makes 30 and the heading stays.
  const QString pad18(18, 'x');
  struct Case {
    const char* name;
    QString in, out;
  };
  const Case cases[] = {
      {"heading naming the description is dropped", "# Короткий опис зустрічі\n\nТекст", "Текст"},
      {"first non-empty line only", "\n\n## Довгий ОПИС\nА\n# Опис\nБ", "А\nОпис\nБ"},
      {"short problems heading dropped", "## Проблеми зустрічі\n- одна", "- одна"},
      {"29 characters is still short", "# Проблеми " + pad18 + "\nА", "А"},
      {"30 characters stays, without its #", "# Проблеми " + pad18 + "x\nА", "Проблеми " + pad18 + "x\nА"},
      {"a heading that is not first only loses its marks", "Вступ\n### Опис \t\nА", "Вступ\nОпис\nА"},
      {"a first line that is not a heading stays", "Опис без решітки\nА", "Опис без решітки\nА"},
      {"bold marks go everywhere", "# **Підсумок**\nце **важливо** і **ще**", "Підсумок\nце важливо і ще"},
      {"single stars, dashes and links stay", "- *курсив* [тут](http://x)\n* пункт",
       "- *курсив* [тут](http://x)\n* пункт"},
      {"ends trimmed of blanks and line breaks", " \t\nА\r\n\n", "А"},
      {"a blank first line is not empty, so no heading is looked for", " \n# Опис\nА", "Опис\nА"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plain(c.in), c.out) << c.name;
}

// The two fields fall through differently: an empty title is skipped like a missing one, while the
// default appears only when the kind is unset. The steps build on one Meeting, so their order
// matters.
TEST(HubMeetingName, TitleThenKindThenDefault) {
  Meeting m;
  EXPECT_EQ(m.name(), "Зустріч");
  m.kind = "";
  EXPECT_EQ(m.name(), "");  // a kind counts even when empty
  m.kind = "Синхрон";
  EXPECT_EQ(m.name(), "Синхрон");
  m.title = "";
  EXPECT_EQ(m.name(), "Синхрон");
  m.title = "План";
  EXPECT_EQ(m.name(), "План");
}

class FileFor : public ::testing::Test {
 protected:
  // Leaves kind unset, so a row without a title ends at the default name. Passing "" gives a field
  // that is set but empty, which is not the same input as std::nullopt.
  static Meeting meeting(qint64 id, const QString& day, std::optional<QString> from,
                         std::optional<QString> title, std::optional<QString> key = std::nullopt) {
    Meeting m;
    m.id = id;
    m.day = day;
    m.t_from = std::move(from);
    m.title = std::move(title);
    m.key = std::move(key);
    return m;
  }
  // With the default empty map no link can match, so the name comes from the key or is built.
  QString fileFor(const Meeting& m, const SyncMap& synced = {}) const {
    return fileForMeeting(m, synced, dir.path());
  }
  // Each test gets its own empty folder, so a file put there by one test cannot make a name count
  // as taken in another.
  QTemporaryDir dir;
};

TEST_F(FileFor, NamesFromKeyLinkOrDayTimeAndName) {
  // The link's title "Моя" differs from the file's stem "Моя нарада", so the expected result shows
  // that the map key gives the name and the link is found by id 7.
  const SyncInfo link{7, "Моя", "2025-03-07", QDateTime::currentDateTimeUtc(), {}, {}, {}};
  const SyncMap synced{{"Моя нарада.txt", link}};
  struct Case {
    const char* name;
    Meeting m;
    QString file;
  };
  // Forbidden characters are replaced one for one and runs are not collapsed: after "Q2" come one
  // blank and eight forbidden characters, hence the nine blanks expected.
  const Case cases[] = {
      {"key, whether or not the file exists",
       meeting(1, "2025-03-07", "09:30", "Х", "2025-03-07 14-05 — Нарада"), "2025-03-07 14-05 — Нарада.txt"},
      {"key before link", meeting(7, "2025-03-07", "09:30", "Х", "ключ"), "ключ.txt"},
      {"linked file", meeting(7, "2025-03-07", "09:30", "Х"), "Моя нарада.txt"},
      {"built", meeting(2, "2025-03-07", "09:30", "Планування"), "2025-03-07 09-30 — Планування.txt"},
      {"no start time", meeting(2, "2025-03-07", std::nullopt, "План"), "2025-03-07 00-00 — План.txt"},
      {"empty start time", meeting(2, "2025-03-07", "", "План"), "2025-03-07 00-00 — План.txt"},
      {"Cyrillic and plus kept, forbidden characters blank",
       meeting(2, "2025-03-07", "10:00", "План+бюджет: Q1/Q2 \"*?<>|\\\nкінець"),
       "2025-03-07 10-00 — План+бюджет  Q1 Q2" + QString(9, ' ') + "кінець.txt"},
      {"title cut to 70", meeting(2, "2025-03-07", "10:00", QString(80, QChar(0x0416))),
       "2025-03-07 10-00 — " + QString(70, QChar(0x0416)) + ".txt"},
      {"no title: the kind, else Зустріч", meeting(2, "2025-03-07", "10:00", std::nullopt),
       "2025-03-07 10-00 — Зустріч.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(fileFor(c.m, synced), c.file) << c.name;
}

// The id is appended only to a built name, so two different meetings with the same day, time and
// title get separate files. A key points at one particular file, and an existing file of that name
// does not alter it.
TEST_F(FileFor, TakenBuiltNameGetsTheIdAndKeysDoNot) {
  put(dir.path() + "/2025-03-07 09-30 — Планування.txt");
  EXPECT_EQ(fileFor(meeting(42, "2025-03-07", "09:30", "Планування")),
            "2025-03-07 09-30 — Планування 42.txt");
  EXPECT_EQ(fileFor(meeting(42, "2025-03-07", "09:30", "Х", "2025-03-07 09-30 — Планування")),
            "2025-03-07 09-30 — Планування.txt");
}

// Whatever the hub sends, the name is one safe component of the folder.
TEST_F(FileFor, HostileHubTextStaysOneSafeNameInTheFolder) {
  // Each of these letters takes two bytes in UTF-8, so the text is 10000 bytes long and a limit
  // counted in characters would not be enough.
  const QString huge(5000, QChar(0x0416));
  struct Case {
    const char* name;
    Meeting m;
    std::optional<QString> file;  // when known exactly
  };
  const Case cases[] = {
      {"key climbing out", meeting(1, "d", "", "", "../../.bashrc"), ".. .. .bashrc.txt"},
      {"key of dots only falls back to the built name", meeting(1, "2025-01-01", "", "Т", ".."),
       "2025-01-01 00-00 — Т.txt"},
      {"key with NUL and line feed", meeting(1, "d", "", "", QString("a") + QChar(0) + "b\nc"), "a b c.txt"},
      {"day and time with slashes", meeting(1, "2025/03/07", "10/30", "Т"), "2025 03 07 10 30 — Т.txt"},
      {"linked name that is not safe is not used", meeting(9, "2025-01-01", "", "Т"),
       "2025-01-01 00-00 — Т.txt"},
      {"huge key", meeting(1, "d", "", "", huge), std::nullopt},
      {"huge day and time", meeting(1, huge, huge, huge), std::nullopt},
      {"unpaired surrogate", meeting(1, "d", "", "", QString("a") + QChar(0xD800)), std::nullopt},
      {"key with bidi override and zero-width space", meeting(1, "d", "", "", "звіт\u202Efdp.\u200Bexe"),
       "звіт fdp. exe.txt"},
      {"title with isolates and a byte-order mark",
       meeting(1, "2025-01-01", "", QChar(0xFEFF) + QString("План\u2066а\u2069")),
       "2025-01-01 00-00 —  План а .txt"},
  };
  // Only the row with id 9 matches this link. Its file name would leave the folder, so the name is
  // built from day, time and title instead.
  const SyncMap synced{{"../x.txt", SyncInfo{9, "", "", QDateTime::currentDateTimeUtc(), {}, {}, {}}}};
  for (const Case& c : cases) {
    const QString name = fileFor(c.m, synced);
    // Rows without an exact name are still held to the three checks below, which apply to every
    // row.
    if (c.file) {
      EXPECT_EQ(name, *c.file) << c.name;
    }
    // The stem is checked as well because it can be unsafe when the full name is not: "...txt" is
    // an ordinary name, but without ".txt" it is "..", the parent folder.
    EXPECT_TRUE(isSafeName(name) && isSafeName(stemOf(name))) << c.name << ": " << name.toStdString();
    EXPECT_TRUE(name.endsWith(".txt")) << c.name;
    // Common file systems limit a name to 255 bytes, and the extension counts towards that.
    EXPECT_LE(name.toUtf8().size(), 255) << c.name;
  }
}

// The hub text wins only if it is non-empty, differs from the local text and differs from the echo
// stored under the same key. The echo check protects a local edit made after a push from being
// overwritten by the older text coming back.
TEST(HubTextWins, OnlyAHubChangeReplacesALocalText) {
  // Only "brief" has an echo, so the "notes" row exercises a lookup that finds nothing.
  const QMap<QString, QString> echo{{"brief", "після пушу"}};
  struct Case {
    const char* name;
    QString hub, local;
    QString key;
    bool wins;
  };
  const Case cases[] = {
      {"hub changed it since the push", "з вебу", "локальне", "brief", true},
      {"hub still holds the echo of our push", "після пушу", "локальне", "brief", false},
      {"equal to the local text", "однакове", "однакове", "brief", false},
      {"empty hub text", "", "локальне", "brief", false},
      {"no echo for the key counts as different", "з вебу", "локальне", "notes", true},
  };
  for (const Case& c : cases) EXPECT_EQ(hubTextWins(c.hub, c.local, echo, c.key), c.wins) << c.name;
}

}  // namespace
}  // namespace nork::test
