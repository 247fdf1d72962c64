/*
 * Checks how duties are read from the list under the "Хто що робить" heading of a meeting's short
 * description and how one of them is edited. A duty carries its line index and raw text, and
 * setDuty takes both back to find the line again. The fixture works on real files in a temporary
 * home, so the tests compare the bytes on disk along with the model's tick, issue cache and
 * people.
 */
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "model/model.h"
#include "result_checks.h"
#include "tasks/duties.h"
#include "temp_home.h"

namespace {

using nork::Duty;
using nork::test::bytesOf;
using nork::test::put;

// A duty without a person is unclear, but a missing date alone does not make it so. A vague
// parenthesis makes a duty with a person and no date unclear. The last case has both, so the
// parenthesis is just dropped from the text. A name marked "(?)" counts as no person.
TEST(DutyLine, ReadsPersonActionAndDue) {
  struct Case {
    const char* line;
    const char* who;
    const char* text;
    const char* due;
    bool unclear;
  };
  const Case cases[] = {
      {"- **Олена:** Підготувати кошторис (до 15.03.2026)", "Олена", "Підготувати кошторис", "15.03.2026",
       false},
      {"- **Олена**: Підготувати кошторис", "Олена", "Підготувати кошторис", "", false},
      {"- **Не визначено:** Узгодити графік", "", "Узгодити графік", "", true},
      {"- **Олена (?):** Узгодити графік", "", "Узгодити графік", "", true},
      {"- Узгодити графік", "", "Узгодити графік", "", true},
      {"- **Олена:** Щось невідомо що (термін не вказано)", "Олена", "Щось невідомо що", "", true},
      {"- **Олена:** Звіт (до 15.03.26)", "Олена", "Звіт (до 15.03.26)", "", false},
      // The vague parenthesis is matched with its letter case.
      {"- **Олена:** Звіт (Не вказано)", "Олена", "Звіт (Не вказано)", "", true},
      {"* **Петро** Звіт (до 01.02.2026) (відповідального не визначено) далі", "Петро", "Звіт далі",
       "01.02.2026", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    const Duty d(7, QString::fromUtf8(k.line));
    EXPECT_EQ(d.line, 7);
    EXPECT_EQ(d.raw, QString::fromUtf8(k.line));
    EXPECT_EQ(d.who, QString::fromUtf8(k.who));
    EXPECT_EQ(d.text, QString::fromUtf8(k.text));
    EXPECT_EQ(d.due, QString::fromUtf8(k.due));
    EXPECT_EQ(d.unclear(), k.unclear);
  }
}

// Lines count from zero over the whole text. The heading may have another level or a longer title.
// A paragraph does not end the section, the next heading does, and a dash without a space after it
// starts no item.
TEST(DutyLine, OnlyListItemsOfTheSectionAreDuties) {
  const QString text =
      "# Опис\n- не обовʼязок\n## Рішення\n- рішення\n### Хто що робить\n- **Олена:** Звіт\nабзац\n"
      "* **Петро:** Кошторис\n-без пробілу\n## Далі\n- **Ніна:** поза розділом\n## Хто що робить знову\n- "
      "Оля";
  QList<int> lines;
  for (const Duty& d : nork::dutiesIn(text)) lines.append(d.line);
  EXPECT_EQ(lines, (QList<int>{5, 7, 12}));
}

class Duties : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    t = nork::transcriptFor("2025-03-07 12-05 — Нарада");
    m = std::make_unique<nork::Model>();
  }
  QString file() const { return nork::descFile(t, nork::Kind::Short); }

  // Declared before the model, so the model is destroyed first, while the home still exists.
  nork::test::TempHome home;
  std::unique_ptr<nork::Model> m;
  QString t;  // set once the home is installed
};

TEST_F(Duties, VagueDutiesAreTheUnclearRawLines) {
  // No description has been written yet, and that gives an empty list.
  EXPECT_TRUE(nork::vagueDuties(t).isEmpty());
  put(file(),
      "## Хто що робить\n- **Олена:** Звіт (до 15.03.2026)\n- **Не визначено:** Графік\n- Кошторис\n");
  EXPECT_EQ(nork::vagueDuties(t), (QStringList{"- **Не визначено:** Графік", "- Кошторис"}));
}

// In both arguments nullopt keeps what the line has and an empty string clears it. A cleared
// person becomes "Не визначено", a cleared date loses its parenthesis. The line is rebuilt from
// its parsed parts, so a vague parenthesis disappears even when neither argument is given.
TEST_F(Duties, SetDutyRebuildsTheLine) {
  struct Case {
    const char* before;
    std::optional<QString> who;
    std::optional<QString> due;
    const char* after;
  };
  const Case cases[] = {
      {"- **Не визначено:** Узгодити графік (?)", QString("Олена"), std::nullopt,
       "- **Олена:** Узгодити графік"},
      {"- **Не визначено:** Узгодити графік", std::nullopt, QString("16.03.2026"),
       "- **Не визначено:** Узгодити графік (до 16.03.2026)"},
      {"- **Олена:** Звіт (до 15.03.2026)", std::nullopt, QString(""), "- **Олена:** Звіт"},
      {"- **Олена:** Звіт (термін не вказано)", std::nullopt, std::nullopt, "- **Олена:** Звіт"},
      {"- Звіт", std::nullopt, QString("16.03.2026"), "- **Не визначено:** Звіт (до 16.03.2026)"},
      {"- **Олена:** Звіт (до 15.03.2026)", QString(""), std::nullopt,
       "- **Не визначено:** Звіт (до 15.03.2026)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.before);
    // A stray byte on another line must survive the rewrite.
    put(file(), QByteArray("Вступ \xff\n## Хто що робить\n") + k.before + "\n- інше\n");
    const QString raw = QString::fromUtf8(k.before);
    const nork::Done done = m->setDuty(t, 2, raw, k.who, k.due);
    EXPECT_OK(done);
    // Compared as bytes because 0xff is not valid UTF-8: decoding the whole file and encoding it
    // again would turn it into a replacement character.
    EXPECT_EQ(bytesOf(file()), QByteArray("Вступ \xff\n## Хто що робить\n") + k.after + "\n- інше\n");
  }
}

TEST_F(Duties, SetDutyRefusesALineThatChangedOrLeftTheSection) {
  const QByteArray text = "## Хто що робить\n- **Олена:** Звіт\n## Рішення\n- Бюджет\n";
  put(file(), text);
  // Seeded so that a refused edit can be seen to leave the cache as it was.
  m->issueCache.insert(t, 3);
  const int tick = m->tick();
  struct Case {
    const char* what;
    int line;
    const char* raw;
  };
  const Case cases[] = {
      {"regenerated since listed", 1, "- **Петро:** Звіт"},
      {"not a duty any more", 3, "- Бюджет"},
      {"a heading", 0, "## Хто що робить"},
      {"past the end", 9, "- **Олена:** Звіт"},
      {"negative", -1, "- **Олена:** Звіт"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_FALSE(m->setDuty(t, k.line, QString::fromUtf8(k.raw), QString("Ніна"), std::nullopt).ok());
  }
  EXPECT_EQ(bytesOf(file()), text);
  EXPECT_EQ(m->issueCache.value(t), 3);
  EXPECT_EQ(m->tick(), tick);
  // The person is not added to the meeting when the line could not be changed.
  EXPECT_FALSE(m->participants(t).contains("Ніна"));

  // A meeting without a short description: nothing happens either.
  EXPECT_FALSE(m->setDuty(nork::transcriptFor("нема"), 0, "- x", QString("Ніна"), std::nullopt).ok());
  EXPECT_EQ(m->tick(), tick);
}

TEST_F(Duties, SetDutyPutsThePersonOnTheMeetingAndCountsTheChange) {
  put(file(), "## Хто що робить\n- Звіт\n");
  m->issueCache.insert(t, 1);
  const int tick = m->tick();
  ASSERT_OK(m->setDuty(t, 1, "- Звіт", QString("Ніна"), std::nullopt));
  EXPECT_TRUE(m->participants(t).contains("Ніна"));
  EXPECT_TRUE(m->knownPeople().contains("Ніна"));
  // A successful edit drops the cached count, since the line it was based on has changed.
  EXPECT_TRUE(m->issueCache.isEmpty());
  EXPECT_EQ(m->tick(), tick + 1);

  // Clearing the person adds nobody.
  ASSERT_OK(m->setDuty(t, 1, "- **Ніна:** Звіт", QString(""), std::nullopt));
  // The second call had to pass the line as the first one rewrote it. It clears the duty, but Ніна
  // stays a participant of the meeting.
  EXPECT_EQ(m->participants(t).count("Ніна"), 1);
  EXPECT_FALSE(m->participants(t).contains(""));
}

}  // namespace
