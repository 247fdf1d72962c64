// The meeting plan form: its time reading, heading and hint, and its save in
// both workspaces, on this computer (plans.json) and against the hub
// stand-in, the hub failing or not there at all.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTest>
#include <QTimeEdit>

#include "core/globals.h"
#include "file_fixture.h"
#include "hub/sync_records.h"
#include "hub_meetings.h"
#include "hub_stub.h"
#include "model/model.h"
#include "model_fixture.h"
#include "ui/protocol/plan_form.h"

namespace nork::test {
namespace {

// Checks PlanForm's static readers alone, then the whole form, filled through its fields and saved
// by a click on its button. The workspace a fixture names decides the way of a save: "stev" writes
// the plan to plansFile and closes within the click, while "kalyn" sends it to the hub and closes
// once the outcome is known, good or bad. A failed save leaves this message in the model's
// importError and stores no plan locally. The fixtures count closings instead of destroying the
// form, and the hub address has to be set before the model fixture is set up.
const QString planFailed = "Не вдалося запланувати зустріч у вебі, перевірте звʼязок";

TEST(PlanFormAt, ReadsWholeNumberPiecesAndFallsBackToTenOrNow) {
  struct Case {
    std::optional<QString> text;
    std::optional<QTime> time;  // none: the current moment
  };
  // The text is cut at colons and pieces that are not whole numbers are dropped; the first number
  // left is the hour, the second the minute, and the rest is ignored. "::9::5" leaves 9 and 5, so
  // 9:05; "14" has no minute and gets 0. No number at all gives 10:00, while numbers that make no
  // valid time, such as 25:00 or 9:60, give the current moment.
  const QList<Case> cases = {
      {std::nullopt, QTime(10, 0)},
      {QString("9:30"), QTime(9, 30)},
      {QString("14"), QTime(14, 0)},
      {QString("14:00"), QTime(14, 0)},
      {QString("без часу"), QTime(10, 0)},
      {QString(""), QTime(10, 0)},
      {QString("::9::5"), QTime(9, 5)},
      {QString("+9:05"), QTime(9, 5)},
      {QString("7:30:45"), QTime(7, 30)},
      {QString(" 9:15"), QTime(15, 0)},  // " 9" is no number: 15 becomes the hour
      {QString("9:x:20"), QTime(9, 20)},
      {QString("25:00"), std::nullopt},
      {QString("-1:00"), std::nullopt},
      {QString("9:60"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(none)").toStdString());
    // The call is bracketed by two clock readings: the fallback moment must lie between them, and
    // a run across midnight may yield either day.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime at = PlanForm::at(c.text);
    const QDateTime after = QDateTime::currentDateTime();
    if (c.time) {
      EXPECT_EQ(at.time(), *c.time);
      EXPECT_TRUE(at.date() == before.date() || at.date() == after.date());
    } else {
      EXPECT_TRUE(before <= at && at <= after);
    }
  }
}

TEST(PlanFormText, HeadingTurnsTheDayAroundAndHintsNameWhereThePlanGoes) {
  EXPECT_EQ(PlanForm::heading("2025-01-09"), "Зустріч на 09.01.2025");
  EXPECT_EQ(PlanForm::heading("2025-05-17"), "Зустріч на 17.05.2025");
  // The empty piece between the two dashes is dropped, so year, month and day still fall into
  // their places.
  EXPECT_EQ(PlanForm::heading("2025--05-17"), "Зустріч на 17.05.2025");
  EXPECT_EQ(PlanForm::hintText(true), "Зʼявиться у вебі й тут після синхронізації");
  EXPECT_EQ(PlanForm::hintText(false), "Зберігається в Nork на цьому компʼютері");
}

// The form, in a workspace whose hub is the stand-in.
class PlanFormTest : public ModelFixture {
 protected:
  explicit PlanFormTest(const QString& workspace) : ModelFixture(workspace) {}

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running.
    ASSERT_TRUE(stub.isListening());
    // Only an empty address is filled in, so one set by a derived constructor stays. This comes
    // before the base SetUp so that the model fixture starts with the address in place.
    if (hubBase_.isEmpty()) hubBase_ = stub.apiBase();
    ModelFixture::SetUp();
    put(g().hubSecret, "secret\n");
  }

  // The close callback only counts, so the form stays alive and its busy state and texts can be
  // read after it has closed. The callback holds the fixture's this, so the form must not outlive
  // the test.
  std::unique_ptr<PlanForm> form(const QString& day, const QDateTime& time = PlanForm::at(std::nullopt)) {
    auto f = std::make_unique<PlanForm>(
        *m, day, [this] { ++closes; }, time);
    f->show();
    return f;
  }

  static void fill(PlanForm& f, const QString& title, const QString& note, const QTime& time) {
    f.titleField()->setText(title);
    f.noteField()->setPlainText(note);
    f.timeField()->setTime(time);
  }

  HubStub stub;
  // How often the form asked to be closed: 0 means it stayed open, and 1 also rules out closing
  // twice.
  int closes = 0;
};

class PlanFormHere : public PlanFormTest {
 protected:
  // The workspace whose plans stay on this computer; a save here sends the stub no request.
  PlanFormHere() : PlanFormTest("stev") {}
};

TEST_F(PlanFormHere, ShowsTheDayTheTimeAndTheLocalHint) {
  auto f = form("2025-01-09");
  EXPECT_EQ(f->headingLabel()->text(), "Зустріч на 09.01.2025");
  EXPECT_EQ(f->titleField()->placeholderText(), "Назва");
  EXPECT_EQ(f->noteField()->placeholderText(), "Нотатка, учасники, необовʼязково");
  EXPECT_EQ(f->timeField()->time(), QTime(10, 0));
  EXPECT_EQ(f->timeField()->displayFormat(), "HH:mm");
  EXPECT_EQ(f->hint()->text(), "Зберігається в Nork на цьому компʼютері");
  EXPECT_EQ(f->button()->text(), "Запланувати");
  EXPECT_EQ(f->width(), 320);
  EXPECT_EQ(form("2025-01-09", PlanForm::at(QString("14:00")))->timeField()->time(), QTime(14, 0));
}

TEST_F(PlanFormHere, ABlankTitleSavesNothingAndKeepsTheFormOpen) {
  auto f = form("2025-05-17");
  // Nothing is left of this title after trimming, so the save stops before it touches the model or
  // creates the plans file.
  f->titleField()->setText(" \n\t ");
  f->noteField()->setPlainText("нотатка");
  f->button()->click();
  EXPECT_EQ(closes, 0);
  EXPECT_FALSE(f->busy());
  EXPECT_TRUE(m->plans().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(g().plansFile));
}

TEST_F(PlanFormHere, APlanIsKeptInPlansJsonWithTheTitleTrimmedAndTheNoteAsTyped) {
  auto f = form("2025-05-17");
  fill(*f, "  Планування — квартал  ", "  Оля, Іван\nпро бюджет  ", QTime(9, 5));
  f->button()->click();
  // No waiting here: a local save is finished by the time click() returns, unlike one to the hub.
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(f->busy());
  // Read back from the file first, then compared with the model's list, so that a plan held only
  // in memory would not pass.
  const QList<PlanMeet> stored = loadPlans(g().plansFile);
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].day, "2025-05-17");
  // Hour and minute are padded to two digits: QTime(9, 5) becomes "09:05".
  EXPECT_EQ(stored[0].time, "09:05");
  EXPECT_EQ(stored[0].title, "Планування — квартал");
  EXPECT_EQ(stored[0].note, "  Оля, Іван\nпро бюджет  ");
  // Equal to its own upper-case form, so the id holds no lower-case letters.
  EXPECT_EQ(stored[0].id, stored[0].id.toUpper());
  EXPECT_EQ(m->plans(), stored);
  EXPECT_TRUE(stub.requests().isEmpty());
}

class PlanFormOnHub : public PlanFormTest {
 protected:
  PlanFormOnHub() : PlanFormTest("kalyn") {}
  // Works on the stub of the base class, which is constructed before this member and destroyed
  // after it.
  HubMeetings hub{stub};
};

TEST_F(PlanFormOnHub, APlanGoesToTheHubAndTheFormWaitsForIt) {
  // The answer to the first request is held until openGate("plan"), which keeps the form in its
  // saving state long enough to look at it.
  stub.onceOn("/api/nork_meeting", HubReply::gated("plan"));
  auto f = form("2025-04-01");
  EXPECT_EQ(f->hint()->text(), "Зʼявиться у вебі й тут після синхронізації");
  fill(*f, " Планування ", "Оля, Іван", QTime(9, 5));
  f->button()->click();
  ASSERT_TRUE(stub.waitForRequests(1));
  EXPECT_TRUE(f->busy());
  EXPECT_EQ(f->button()->text(), "Зберігаю…");
  f->button()->click();  // a second press while saving is ignored
  EXPECT_EQ(closes, 0);

  stub.openGate("plan");
  ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 30000));
  EXPECT_FALSE(f->busy());
  const QList<HubRequest> made = stub.requestsTo("/api/nork_meeting");
  // One request for two presses: the second sent nothing.
  ASSERT_EQ(made.size(), 1);
  EXPECT_EQ(
      made[0].json(),
      (QJsonObject{
          {"day", "2025-04-01"}, {"t_from", "09:05"}, {"title", "Планування"}, {"details", "Оля, Іван"}}));
  // A plan the hub accepted is not stored here as well; as the hint says, it appears after
  // synchronization.
  EXPECT_TRUE(m->plans().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(g().plansFile));
  EXPECT_TRUE(m->importError().isEmpty());
}

TEST_F(PlanFormOnHub, AHubThatRefusesLeavesNothingHereAndSaysSo) {
  hub.failNext("nork_meeting");
  auto f = form("2025-04-01");
  fill(*f, "Планування", "", QTime(14, 0));
  f->button()->click();
  // The form closes on a refusal too, so the message is looked for in the model, not in the form.
  ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 30000));
  EXPECT_EQ(m->importError(), planFailed);
  // Exactly one request: a refused plan is not sent again.
  EXPECT_EQ(stub.requestsTo("/api/nork_meeting").size(), 1);
  EXPECT_TRUE(m->plans().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(g().plansFile));
}

// A hub address where nothing listens: the port was free a moment ago.
QString deadHub() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost)) return {};
  // Read before close(), because a server that no longer listens reports port 0.
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("http://127.0.0.1:%1/api/").arg(port);
}

class PlanFormHubDown : public PlanFormTest {
 protected:
  // The constructor runs before SetUp, which therefore finds the address set and does not put the
  // stub's in its place.
  PlanFormHubDown() : PlanFormTest("kalyn") { hubBase_ = deadHub(); }
};

TEST_F(PlanFormHubDown, NoHubLeavesNothingHereAndSaysSo) {
  ASSERT_FALSE(hubBase_.isEmpty());
  auto f = form("2025-04-01");
  fill(*f, "Планування", "нотатка", QTime(9, 0));
  f->button()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return closes == 1; }, 20000));
  EXPECT_EQ(m->importError(), planFailed);
  EXPECT_TRUE(m->plans().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(g().plansFile));
}

}  // namespace
}  // namespace nork::test
