// People and tags proposed for a meeting: the answer's reading, the open
// proposals, the orderings by use, and the job against a stand-in AI tool.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include "ai/suggest_text.h"
#include "bounded_wait.h"
#include "core/constants.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "model/model.h"
#include "model/model_suggest.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::put;
using test::StandIn;

// An absent field and an empty list are different values here, and several tests depend on the
// difference: nullopt means the field is missing, an empty list means nothing was proposed.
Suggest of(std::optional<QStringList> people, std::optional<QStringList> tags) {
  Suggest s;
  s.people = std::move(people);
  s.tags = std::move(tags);
  return s;
}

Tag tag(const QString& id, const QString& name) {
  Tag t;
  t.id = id;
  t.name = name;
  return t;
}

// One wrong entry type rejects the whole reply, whereas a doubtful name is only left out. The
// question mark rule covers people alone, so the tag "Q?" stays.
TEST(SuggestReply, KeepsTheToolsOrderWithoutDoubtfulNamesOrTheOwner) {
  struct Case {
    const char* name;
    QString reply;
    std::optional<Suggest> expected;
  };
  // The cuts show in the last case: a name of 100 letters becomes 79 plus the ellipsis, 80 in all,
  // and 40 tags become 30. The equal tags are not merged at this stage.
  const QList<Case> cases{
      {"prose and a fence around the object",
       "Ось:\n```json\n{\"people\": [\"Ірина\", \"Петро\"], \"tags\": [\"бюджет\", \"найм\"]}\n```",
       of(QStringList{"Ірина", "Петро"}, QStringList{"бюджет", "найм"})},
      {"a question mark anywhere in a name, and the owner",
       "{\"people\": [\"Олег?\", \"Ма?рія\", \"" + ownerName + "\", \"Ірина\"], \"tags\": [\"Q?\"]}",
       of(QStringList{"Ірина"}, QStringList{"Q?"})},
      {"absent keys read as empty lists", "{}", of(QStringList{}, QStringList{})},
      {"no JSON at all", "Не можу визначити.", std::nullopt},
      {"an array, not an object", "[\"Ірина\"]", std::nullopt},
      {"a name of the wrong type", "{\"people\": [1]}", std::nullopt},
      {"runaway names and lists are cut",
       "{\"people\": [\"" + QString(100, u'я') + "\"], \"tags\": [" + QStringList(40, "\"т\"").join(',') +
           "]}",
       of(QStringList{QString(79, u'я') + "…"}, QStringList(30, "т"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(suggestOfReply(c.reply), c.expected);
  }
}

// The comparison ignores case in both directions: "ірина" is held back by the participant "Ірина",
// and "Олег" by "олег". Tags are compared by name with those the meeting carries, not by id.
TEST(OpenSuggestions, LeaveOutPeopleAndTagsTheMeetingHasIgnoringCase) {
  const QList<Tag> carried{tag("t1", "Бюджет")};
  const Suggest open =
      openSuggestions(of(QStringList{"ірина", "Петро", "Олег"}, QStringList{"БЮДЖЕТ", "найм"}),
                      {ownerName, "Ірина", "олег"}, carried);
  EXPECT_EQ(open, of(QStringList{"Петро"}, QStringList{"найм"}));
  // No file or an unreadable one: both fields absent; a file without tags: an empty list.
  EXPECT_EQ(openSuggestions(std::nullopt, {}, {}), Suggest());
  EXPECT_EQ(openSuggestions(of(QStringList{"Петро"}, std::nullopt), {}, {}),
            of(QStringList{"Петро"}, QStringList{}));
}

// Use is counted over all the library's meetings, the current one included, so everything on it
// has at least one use.
TEST(ByUse, MostUsedFirstWithTiesInTheirOwnOrder) {
  Library lib;
  lib.tags = {tag("a", "А"), tag("b", "Б"), tag("c", "В"), tag("d", "Г")};
  Placement here;
  // The order here puts d before a on purpose. Both have one use, and the expected a before d
  // proves that ties follow the library and not the meeting.
  here.tags = {"d", "c", "a", "b", "gone"};
  here.people = {"Петро", "Ірина", "Олег", "Марта"};
  Placement other1, other2;
  other1.tags = {"b", "c"};
  other1.people = {"Олег", "Марта"};
  other2.tags = {"c"};
  other2.people = {"Олег"};
  lib.items = {{"here.txt", here}, {"1.txt", other1}, {"2.txt", other2}};

  QStringList ids;
  for (const Tag& t : tagsByUse(lib, here)) ids << t.id;
  // c: 3, b: 2, a and d: 1 each in library order; an id the library lacks is not shown.
  EXPECT_EQ(ids, QStringList({"c", "b", "a", "d"}));

  // Олег 3, Марта 2, then Петро and Ірина at 1 in participant order; the owner first.
  EXPECT_EQ(peopleByUse(lib, {ownerName, "Петро", "Ірина", "Олег", "Марта"}),
            QStringList({ownerName, "Олег", "Марта", "Петро", "Ірина"}));
  // The owner appears even when the participant list is empty.
  EXPECT_EQ(peopleByUse(lib, {}), QStringList({ownerName}));
}

class SuggestJob : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    tool = std::make_unique<StandIn>(StandIn::install(
        globals().claude, {StandIn::step("{\"people\": [\"Петро\", \"Ірина\"], \"tags\": [\"бюджет\"]}")}));
    m = std::make_unique<Model>();
  }
  QString meeting(const QString& stem, const QString& text) {
    return put(globals().folder + "/" + stem + ".txt", text.toUtf8());
  }
  // Reads the file as it stands, without the filtering that suggestions() applies, so a test can
  // tell a removed entry from one that is merely hidden. A missing file gives nullopt.
  std::optional<Suggest> stored(const QString& t) const {
    const auto bytes = test::bytesOf(suggestFile(t));
    if (!bytes) return std::nullopt;
    return Suggest::fromJson(QJsonDocument::fromJson(*bytes).object());
  }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
};

TEST_F(SuggestJob, SendsKnownPeopleTagsAndTheTranscriptsBeginning) {
  // These people and tags have to reach the tool as the lists it may choose from, so that it
  // reuses known spellings.
  m->lib.update([](Library& l) {
    l.people = QStringList{"Ірина", "Олег"};
    l.tags = {tag("a", "бюджет"), tag("b", "найм")};
  });
  // Characters, not code units: 30001 letters of which one is two code points.
  const QString text = QString::fromUtf8("и") + QChar(0x0306) + QString(29998, u'ж') + "кінець";
  const QString t = meeting("2025-03-07 10-00 — Нарада", text);
  const int tick = m->tick();
  test::waitDone(makeSuggest(*m, t));

  const auto calls = tool->calls();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(
      calls[0].argv.value(1),
      globals().rules +
          " Із цієї стенограми визнач дві речі. Перше: імена людей, які були на зустрічі або до яких "
          "зверталися, лише те, що реально прозвучало. Якщо це людина зі списку відомих, пиши точно як у "
          "списку; сумнівні імена не додавай. Друге: 2–4 теми зустрічі короткими тегами, 1–2 слова "
          "кожен, бери наявні теги, якщо підходять. Поверни лише JSON-обʼєкт без пояснень: "
          "{\"people\": [\"імʼя\"], \"tags\": [\"тема\"]}.");
  // The first 30000 characters are the letter with its breve, 29998 ж and the к of "кінець". In
  // code units that is 2 + 29998 + 1 = 30001, and a cut made by units would lose the к.
  const QString first30000 = text.left(30000 + 1);  // the first letter is two code points
  EXPECT_EQ(QString::fromUtf8(calls[0].stdinData),
            "Відомі люди: " + defaultWho + ", Ірина, Олег.\nНаявні теги: бюджет, найм.\n\nСтенограма:\n" +
                first30000);
  // The bytes are compared exactly: compact JSON, with the keys in the sorted order that
  // QJsonObject keeps.
  EXPECT_EQ(test::bytesOf(suggestFile(t)), QByteArray(R"({"people":["Петро","Ірина"],"tags":["бюджет"]})"));
  EXPECT_EQ(m->tick(), tick + 1);
  // Ірина is known but not on the meeting yet; бюджет is a library tag the meeting lacks.
  EXPECT_EQ(suggestions(*m, t), of(QStringList{"Петро", "Ірина"}, QStringList{"бюджет"}));
}

// Below 200 characters the tool is not asked at all. From 200 on it is asked, but only a reply
// holding a readable object leads to a file.
TEST_F(SuggestJob, ShortTranscriptsAndFailedRunsLeaveNoFile) {
  struct Case {
    const char* name;
    int length;
    QJsonObject step;
    bool asks;
    bool writes;
  };
  QJsonObject failing = StandIn::step("", 1);
  const QList<Case> cases{
      {"199 characters", 199, StandIn::step(R"({"people":["Петро"]})"), false, false},
      {"200 characters", 200, StandIn::step(R"({"people":["Петро"]})"), true, true},
      {"the tool fails", 500, failing, true, false},
      {"no object in the answer", 500, StandIn::step("Не знаю."), true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool->setSteps({c.step});
    tool->clearCalls();
    const QString t = meeting("2025-03-0" + QString::number(++n) + " 10-00 — Н", QString(c.length, u'я'));
    test::waitDone(makeSuggest(*m, t));
    EXPECT_EQ(tool->calls().size(), c.asks ? 1 : 0);
    EXPECT_EQ(QFile::exists(suggestFile(t)), c.writes);
  }
  // The reply in the 200 character case had no tags key. Reading it turned that into an empty
  // list, which is what the file then holds.
  EXPECT_EQ(stored(globals().folder + "/2025-03-02 10-00 — Н.txt"), of(QStringList{"Петро"}, QStringList{}));
}

TEST_F(SuggestJob, AcceptingAndDismissing) {
  const QString t = meeting("2025-03-07 10-00 — Нарада", "текст");
  // Петро is listed twice so that the later steps can show whether one entry or all of them go.
  put(suggestFile(t), R"({"people":["Петро","Ірина","Петро"],"tags":["Бюджет","найм","нове"]})");
  m->lib.update([](Library& l) { l.tags = {tag("a", "бюджет")}; });

  // A person: into the known people and onto the meeting; the file stays.
  acceptPerson(*m, t, "Петро");
  EXPECT_TRUE(m->knownPeople().contains("Петро"));
  EXPECT_TRUE(m->participants(t).contains("Петро"));
  // The file still names Петро, but he is now a participant, and the filter on open suggestions
  // hides him.
  EXPECT_EQ(suggestions(*m, t).people, QStringList({"Ірина"}));

  // A tag matching a library tag ignoring case reuses it.
  acceptTag(*m, t, "Бюджет");
  ASSERT_EQ(m->lib().tags.size(), 1);
  // The placement holds the id of the existing library tag; no second tag with another capital
  // letter is created.
  EXPECT_EQ(m->placement(t).tags, QStringList({"a"}));
  EXPECT_EQ(suggestions(*m, t).tags, QStringList({"найм", "нове"}));

  // Dismissing a tag leaves the people as they were.
  dropSuggest(*m, t, std::nullopt, "найм");
  // Only "найм" has gone. "Бюджет" was accepted earlier, yet stays in the file because accepting
  // does not rewrite it.
  EXPECT_EQ(stored(t), of(QStringList{"Петро", "Ірина", "Петро"}, QStringList{"Бюджет", "нове"}));
  // Dismissing a person removes every exact entry; an absent "tags" stays absent.
  put(suggestFile(t), R"({"people":["Петро","Ірина","Петро"]})");
  // Asking to drop a tag when the file has no tag list must not create an empty one, since absent
  // and empty are told apart.
  dropSuggest(*m, t, "Петро", "нове");
  EXPECT_EQ(test::bytesOf(suggestFile(t)), QByteArray(R"({"people":["Ірина"]})"));

  // Everything open at once: people first, then tags.
  put(suggestFile(t), R"({"people":["Ірина","Олег"],"tags":["нове","ще"]})");
  // Петро is on the meeting from the first step, so the accepted people follow him in the order of
  // the file.
  acceptAll(*m, t);
  EXPECT_EQ(m->participants(t), QStringList({ownerName, "Петро", "Ірина", "Олег"}));
  QStringList names;
  for (const Tag& x : m->lib().tags) names << x.name;
  EXPECT_EQ(names, QStringList({"бюджет", "нове", "ще"}));
  // With a file in place and everything taken, the result is two empty lists, not two absent
  // fields.
  EXPECT_EQ(suggestions(*m, t), of(QStringList{}, QStringList{}));
}

// The first tag takes colour 0, the loop runs through the rest up to the last colour, and the tag
// after that starts again at 0. The meeting ends up with one tag more than there are colours.
TEST_F(SuggestJob, NewTagsTakeTheColoursInTurn) {
  const QString t = meeting("2025-03-07 10-00 — Нарада", "текст");
  acceptTag(*m, t, "перший");
  ASSERT_EQ(m->lib().tags.size(), 1);
  EXPECT_EQ(m->lib().tags[0].color, tagColors[0]);
  EXPECT_FALSE(m->lib().tags[0].id.isEmpty());
  for (int i = 1; i < tagColors.size(); ++i) acceptTag(*m, t, "тег " + QString::number(i));
  EXPECT_EQ(m->lib().tags.last().color, tagColors.last());
  acceptTag(*m, t, "по колу");
  EXPECT_EQ(m->lib().tags.last().color, tagColors[0]);
  // Each name was new, so each call added a tag of its own to the meeting.
  EXPECT_EQ(m->placement(t).tags.size(), tagColors.size() + 1);
}

}  // namespace
}  // namespace nork
