/*
 * Checks the list of tasks to discuss: which Saturday a day belongs to, the link to a task's page,
 * the JSON form of an entry and the pull that refreshes the list. The pull tests use a TaskHub,
 * which joins a model to a stub server. They set the stub's reply, wait for the pull to finish,
 * then look at the list and at how often its change was announced.
 */
#include <gtest/gtest.h>

#include "bounded_wait.h"
#include "task_hub_fixture.h"
#include "tasks/discuss.h"

namespace {

using nork::Discuss;
using nork::test::discussPath;
using nork::test::HubReply;
using nork::test::json;
using nork::test::TaskHub;

// Leaves the optional fields unset, which is what a reply with just the two required keys decodes
// to.
Discuss named(qint64 row, const QString& name) {
  Discuss d;
  d.row = row;
  d.name = name;
  return d;
}

TEST(Saturday, EveryDayOfAWeekFromSundayToSaturdayGivesItsSaturday) {
  struct Case {
    const char* day;
    const char* saturday;
  };
  const QList<Case> cases = {
      {"2026-03-07", "2026-03-07"},  // Saturday: itself
      {"2026-03-08", "2026-03-14"},  // Sunday: six days on
      {"2026-03-09", "2026-03-14"}, {"2026-03-10", "2026-03-14"}, {"2026-03-11", "2026-03-14"},
      {"2026-03-12", "2026-03-14"}, {"2026-03-13", "2026-03-14"},  // Friday
      {"2026-03-14", "2026-03-14"}, {"2026-12-27", "2027-01-02"},  // across the year
      {"2024-02-25", "2024-03-02"},                                // across a leap day
  };
  // The fallback day lies far from the cases: a day that failed to read would give 2030-01-05 and
  // could not match by chance.
  const QDate elsewhere(2030, 1, 1);
  for (const Case& c : cases) EXPECT_EQ(nork::saturday(QString(c.day), elsewhere), c.saturday) << c.day;
}

TEST(Saturday, ADayThatDoesNotReadFallsBackToThisWeek) {
  TaskHub hub;
  hub.m->today = [] { return QDate(2026, 3, 10); };  // a Tuesday
  // No day, an empty one, another date format and a date that does not exist all lead to the
  // Saturday of the current week.
  for (const std::optional<QString>& day :
       {std::optional<QString>{}, std::optional<QString>{""}, std::optional<QString>{"07.03.2026"},
        std::optional<QString>{"2026-02-30"}})
    EXPECT_EQ(hub.m->saturday(day), "2026-03-14") << day.value_or("(none)").toStdString();
  // A readable day does not depend on today: 1 March 2026 is a Sunday, so it gives 7 March,
  // already past on the 10th.
  EXPECT_EQ(hub.m->saturday(QString("2026-03-01")), "2026-03-07");

  // The day comes from fact_end; unset and empty both fall back to this week.
  Discuss d = named(5, "Звіт");
  EXPECT_EQ(hub.m->discussDay(d), "2026-03-14");
  d.fact_end = "";
  EXPECT_EQ(hub.m->discussDay(d), "2026-03-14");
  d.fact_end = "2026-02-26";  // finished on a Thursday
  EXPECT_EQ(hub.m->discussDay(d), "2026-02-28");
}

// Just a closing "api/" is removed from the path; another last segment such as "v2/" stays in the
// link.
TEST(HubTaskURL, TheApiSegmentGivesWayToTheSiteRoot) {
  EXPECT_EQ(nork::hubTaskURL("https://hub.example.ua/api/", 7), QUrl("https://hub.example.ua/#task=7"));
  EXPECT_EQ(nork::hubTaskURL("http://127.0.0.1:8790/api/", 42), QUrl("http://127.0.0.1:8790/#task=42"));
  EXPECT_EQ(nork::hubTaskURL("https://hub.example.ua/v2/", 7), QUrl("https://hub.example.ua/v2/#task=7"));
  // Only web pages are handed to the desktop.
  EXPECT_EQ(nork::hubTaskURL("file:///etc/api/", 7), std::nullopt);
  EXPECT_EQ(nork::hubTaskURL("not a url", 7), std::nullopt);

  TaskHub hub;
  EXPECT_EQ(hub.m->hubTaskURL(3), QUrl(hub.stub.base() + "/#task=3"));
}

TEST(Discuss, JsonKeepsAbsentFieldsOut) {
  Discuss d{7, "Звіт", QString("Петро"), std::nullopt, std::nullopt, QString("2026-03-05"), std::nullopt};
  EXPECT_EQ(d.toJson(), json(R"({"row":7,"name":"Звіт","who":"Петро","fact_end":"2026-03-05"})"));
  EXPECT_EQ(Discuss::fromJson(d.toJson()), d);
  // A null reads as an absent field, not as an error.
  EXPECT_EQ(Discuss::fromJson(json(R"({"row":7,"name":"Звіт","who":null})")), named(7, "Звіт"));
  // The row must be a whole number and the name must be there. An optional field of the wrong type
  // also rejects the entry.
  for (const char* bad : {R"({"name":"Звіт"})", R"({"row":"7","name":"Звіт"})", R"({"row":7})",
                          R"({"row":7.5,"name":"Звіт"})", R"({"row":7,"name":"Звіт","status":3})"})
    EXPECT_EQ(Discuss::fromJson(json(bad)), std::nullopt) << bad;
}

TEST(Discuss, PullReplacesTheListOnlyWhenItDiffers) {
  TaskHub hub;
  int announced = 0;
  QObject::connect(hub.m.get(), &nork::Model::changed, [&](nork::ModelField f) {
    if (f == nork::ModelField::discuss) ++announced;
  });
  const char* two = R"({"tasks":[{"row":1,"name":"Перша","status":"done","fact_end":"2026-03-05","x":0},
                                 {"row":2,"name":"Друга","discuss":"так"}]})";
  hub.stub.on(discussPath(), HubReply::json(json(two)));
  nork::test::waitDone(hub.m->pullDiscuss());
  ASSERT_EQ(hub.m->discuss().size(), 2);
  EXPECT_EQ(hub.m->discuss()[0], (Discuss{1, "Перша", {}, QString("done"), {}, QString("2026-03-05"), {}}));
  EXPECT_EQ(hub.m->discuss()[1].discuss, QString("так"));
  // One request was sent, and its body was an empty object.
  EXPECT_EQ(hub.bodies(discussPath()), QList<QJsonObject>{QJsonObject{}});
  EXPECT_EQ(announced, 1);

  nork::test::waitDone(hub.m->pullDiscuss());  // the same answer again
  EXPECT_EQ(announced, 1);

  // One malformed element, a failed hub, a reply without "tasks": the list stays.
  const auto kept = hub.m->discuss();
  // The first reply has one good element, but the list is not replaced in part: a single bad
  // element discards the whole answer.
  for (const HubReply& reply : {HubReply::json(json(R"({"tasks":[{"row":1,"name":"Перша"},{"row":2}]})")),
                                HubReply::error("ні", 500), HubReply::json(json(R"({"rows":[]})"))}) {
    hub.stub.on(discussPath(), reply);
    nork::test::waitDone(hub.m->pullDiscuss());
    EXPECT_EQ(hub.m->discuss(), kept);
  }
  EXPECT_EQ(announced, 1);

  // The order counts.
  hub.stub.on(discussPath(), HubReply::json(json(R"({"tasks":[{"row":2,"name":"Друга","discuss":"так"},
                                    {"row":1,"name":"Перша","status":"done","fact_end":"2026-03-05"}]})")));
  nork::test::waitDone(hub.m->pullDiscuss());
  EXPECT_EQ(hub.m->discuss()[0].row, 2);
  EXPECT_EQ(announced, 2);

  // An empty array is a valid answer and clears the list, unlike a reply that lacks the key.
  hub.stub.on(discussPath(), HubReply::json(json(R"({"tasks":[]})")));
  nork::test::waitDone(hub.m->pullDiscuss());
  EXPECT_TRUE(hub.m->discuss().isEmpty());
  EXPECT_EQ(announced, 3);
}

TEST(Discuss, AnOlderAnswerArrivingLastDoesNotReplaceANewerOne) {
  TaskHub hub;
  // The first request gets this reply, held back until the gate opens; later ones get the plain
  // reply below.
  hub.stub.onceOn(discussPath(),
                  HubReply::gated("old", HubReply::json(json(R"({"tasks":[{"row":1,"name":"Стара"}]})"))));
  hub.stub.on(discussPath(), HubReply::json(json(R"({"tasks":[{"row":1,"name":"Нова"}]})")));
  int finished = 0;
  // The coroutine reaches its captures through the lambda object, so run has to outlive both
  // pulls.
  auto run = [&]() -> QCoro::Task<> {
    co_await hub.m->pullDiscuss();
    ++finished;
  };
  auto first = run();
  // The first request must have reached the stub before the second starts, or the second could
  // take the gated reply.
  ASSERT_TRUE(hub.waitFor(discussPath(), 1));
  auto second = run();
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }));
  hub.stub.openGate("old");
  // Waits for the late answer to be handled; checking earlier would pass without testing anything.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }));
  ASSERT_EQ(hub.m->discuss().size(), 1);
  EXPECT_EQ(hub.m->discuss()[0].name, "Нова");
}

}  // namespace
