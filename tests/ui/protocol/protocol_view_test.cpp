// The weekly protocol screen as the board shows it in its "proto" mode,
// against the hub stand-in: loading a Saturday and stepping through weeks,
// the hand-ins and their actions, next week's tasks, goals, creating the
// Saturday meeting and saving the protocol into it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include "hub_stub.h"
#include "model_fixture.h"
#include "tasks/proto_fixture.h"
#include "ui/board/all_tasks.h"
#include "ui/kit/colors.h"
#include "ui/kit/field_dictation.h"
#include "ui/protocol/protocol_view.h"

namespace nork::test {
namespace {

const QString protoPath = "/api/nork_protocol";

// Parsed anew for each call, so a test can change its own copy without touching another's. Text
// that is not a JSON object would give an empty object here, not a failure.
QJsonObject exampleJson() {
  return QJsonDocument::fromJson(exampleProtocol()).object();
}

// The visible texts of the labels under `w`, in their order on the page.
QStringList labels(const QWidget* w) {
  QStringList out;
  // isVisibleTo asks only whether something between the label and `w` is hidden, so the result
  // does not depend on the window itself being on the screen. Labels with no text are left out,
  // and expected lists must not count them.
  for (const QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisibleTo(w) && !l->text().isEmpty()) out << l->text();
  return out;
}

// Types `text` into a field as a keyboard would (QTest's key clicks take
// ASCII only).
void type(QWidget* field, const QString& text) {
  // A failed ASSERT leaves only this helper; the test that called it goes on.
  ASSERT_NE(field, nullptr);
  // The event carries the text itself and no real key code. It is delivered before sendEvent
  // returns, so the field can be read on the next line, and it replaces a selection as typing
  // does.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
  QApplication::sendEvent(field, &press);
}

class ProtocolScreen : public ModelFixture {
 protected:
  // The hub address is set before the base set-up runs, so that set-up can already use it. The
  // routes come last, and a test may override each of them with a later `on`.
  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    hubBase_ = stub.apiBase();
    ModelFixture::SetUp();
    put(g().hubSecret, "secret\n");
    m->today = [] { return QDate(2026, 1, 21); };  // a Wednesday: the Saturday is 2026-01-24
    stub.on("/api/nork_discuss", HubReply::json(QJsonArray()));
    stub.on(protoPath, HubReply::json(exampleJson()));
    // The actions succeed by default, so a test needs its own answer only when the reply's content
    // or its failure matters.
    for (const char* action : {"nork_accept", "nork_task_new", "nork_task_set", "nork_meeting"})
      stub.on(QString("/api/") + action, HubReply::json(QJsonObject({{"ok", true}})));
  }

  // The board in its protocol mode, wired as the program wires it.
  ProtocolView* open() {
    // The mode is set before the board is built, so the board starts on the protocol. The checks
    // here are EXPECT because ASSERT cannot be used in a function that returns a value; after a
    // failed wait the result may be null.
    m->taskMode.set("proto");
    board = std::make_unique<AllTasks>(*m);
    board->resize(1200, 900);
    board->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(board.get()));
    // Only a widget in the active window can have the keyboard focus, which the focus and
    // dictation tests check with hasFocus.
    board->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(board.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return board->protocolView() != nullptr; }));
    return board->protocolView();
  }

  ProtocolView* openLoaded() {
    ProtocolView* v = open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return v && v->current(); }));
    return v;
  }

  template <typename W = QWidget>
  W* part(ProtocolView* v, const QString& name) {
    // Null means either that no parts have been built or that no child has this name and type.
    // Tests use the null on purpose, for example to see that the "bySub" box has gone.
    if (!v->partsView()) return nullptr;
    return v->partsView()->findChild<W*>(name);
  }

  // QAbstractButton::click does nothing on a disabled button, so a click that should have worked
  // shows up later as a missing request.
  void click(ProtocolView* v, const QString& name) {
    auto* b = part<QAbstractButton>(v, name);
    ASSERT_NE(b, nullptr) << name.toStdString();
    b->click();
  }

  // Waits until `count` loads of the protocol were asked for and the screen
  // shows the one of its Saturday again.
  bool reloaded(ProtocolView* v, int count) {
    // `count` is the total since the start of the test, not the number of new loads. The request
    // is waited for first: before it goes out the screen still shows the previous load, and the
    // second condition alone could be met at once.
    return QTest::qWaitFor([&] { return stub.requestsTo(protoPath).size() >= count; }) &&
           QTest::qWaitFor([&] { return v->current() && m->protoDay() == v->sat(); });
  }

  // The bodies stand in the order the requests came, so a test can take the second one with
  // value(1) or sent[1].
  QList<QJsonObject> bodiesTo(const QString& action) const {
    QList<QJsonObject> out;
    for (const HubRequest& r : stub.requestsTo("/api/" + action)) out << r.json();
    return out;
  }

  HubStub stub;
  // Declared after the stub, so it is destroyed first and the board never outlives the hub it
  // talks to.
  std::unique_ptr<AllTasks> board;
};

TEST_F(ProtocolScreen, FirstShowLoadsTheCurrentSaturdayAndTheWeekBarMovesIt) {
  // Only the first load is held at the gate; later ones get the default answer from SetUp. It is
  // set before open(), because showing the screen already starts the load, and the loading state
  // can be examined until the gate opens.
  stub.onceOn(protoPath, HubReply::gated("first", HubReply::json(exampleJson())));
  ProtocolView* v = open();
  ASSERT_TRUE(stub.waitForRequests(1));
  EXPECT_EQ(stub.requestsTo(protoPath).value(0).json(), QJsonObject({{"day", "2026-01-24"}}));
  EXPECT_EQ(v->sat(), "2026-01-24");
  EXPECT_EQ(v->titleLabel()->text(), "Субота 24.01.26");
  EXPECT_TRUE(v->loadingView()->isVisible()) << "nothing came yet";
  EXPECT_FALSE(v->errorLabel()->isVisible());
  stub.openGate("first");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->partsView() && v->partsView()->isVisible(); }));
  EXPECT_FALSE(v->loadingView()->isVisible());
  EXPECT_FALSE(v->noMeetingView()->isVisible());

  struct Step {
    QString button;
    QString day;
  };
  const QList<Step> steps = {
      {"previousWeek", "2026-01-17"}, {"previousWeek", "2026-01-10"}, {"nextWeek", "2026-01-17"},
      {"thisSaturday", "2026-01-24"}, {"refresh", "2026-01-24"},
  };
  // Counts the loads asked for so far, beginning with the one at opening. The five steps bring it
  // to 6, the extra previousWeek to 7 and the new screen to 8. "refresh" keeps the day at the 24th
  // and must still ask.
  int asked = 1;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button.toStdString());
    v->findChild<QAbstractButton*>(s.button)->click();
    ASSERT_TRUE(reloaded(v, ++asked));
    EXPECT_EQ(stub.requestsTo(protoPath).last().json(), QJsonObject({{"day", s.day}}));
    EXPECT_EQ(v->titleLabel()->text(), "Субота " + ProtoRules::d(s.day));
  }

  // Leaving the mode and coming back starts a new screen on the current Saturday.
  v->findChild<QAbstractButton*>("previousWeek")->click();
  ASSERT_TRUE(reloaded(v, ++asked));
  // The week was the 17th when the mode was left, so the 24th at the end can only come from a new
  // start. `v` belongs to the screen that goes away here; from now on the view is taken from the
  // board.
  m->taskMode.set("table");
  ASSERT_TRUE(QTest::qWaitFor([&] { return board->protocolView() == nullptr; }));
  m->taskMode.set("proto");
  ASSERT_TRUE(QTest::qWaitFor([&] { return board->protocolView() != nullptr; }));
  ASSERT_TRUE(reloaded(board->protocolView(), ++asked));
  EXPECT_EQ(board->protocolView()->sat(), "2026-01-24");
}

TEST_F(ProtocolScreen, AnotherWeeksProtocolIsNeverShownNorSaved) {
  ProtocolView* v = openLoaded();
  stub.onceOn(protoPath, HubReply::gated("next", HubReply::error("недоступно", 500)));
  v->findChild<QAbstractButton*>("nextWeek")->click();
  // The request has arrived and its answer is held, so the next checks see the state between the
  // click and the failure.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stub.heldAt("next") == 1; }));
  EXPECT_EQ(v->titleLabel()->text(), "Субота 31.01.26");
  EXPECT_TRUE(v->loadingView()->isVisible());
  EXPECT_FALSE(v->partsView()->isVisible()) << "the 24th's rows under the 31st's title";

  stub.openGate("next");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->errorLabel()->isVisible(); }));
  EXPECT_EQ(v->errorLabel()->text(), "Не вдалося взяти дані з вебу");
  // protoDay() is the week of the data held, sat() the week of the title. After the failure they
  // are the 24th and the 31st, and the rows stay hidden because the two differ.
  EXPECT_EQ(m->protoDay(), "2026-01-24") << "the failed load keeps the old week";
  EXPECT_TRUE(v->loadingView()->isVisible());
  EXPECT_FALSE(v->partsView()->isVisible());

  // Every action is refused while the week on the page is not the one held.
  v->save();
  v->accept(101);
  v->createMeeting();
  // Runs what the three calls may have queued before the absence of requests is checked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(stub.requestsTo("/api/nork_meeting").isEmpty());
  EXPECT_TRUE(stub.requestsTo("/api/nork_accept").isEmpty());
}

TEST_F(ProtocolScreen, HandInsGroupByGroupOrTopicThenPersonWithTheirStates) {
  QJsonObject data = exampleJson();
  QJsonArray tasks = data["tasks"].toArray();
  // Topics for the grouping: one absent, one empty, the rest named.
  auto setSub = [&](int i, const QJsonValue& sub) {
    // toObject gives a copy, so the changed task has to be written back into the array. An
    // undefined value stands for "no such key", which differs from a key with an empty string.
    QJsonObject t = tasks[i].toObject();
    if (sub.isUndefined())
      t.remove("sub");
    else
      t["sub"] = sub;
    tasks[i] = t;
  };
  setSub(0, "Обладнання");
  setSub(1, "");
  setSub(2, QJsonValue::Undefined);
  // Read after setSub(1, ""), so the empty topic is kept when the task is written back. The 3 is
  // the number expected in "з матеріалами (3)".
  QJsonObject subs3 = tasks[1].toObject();
  subs3["subs"] = 3;
  tasks[1] = subs3;
  data["tasks"] = tasks;
  stub.on(protoPath, HubReply::json(data));
  ProtocolView* v = openLoaded();

  QWidget* part1 = part(v, "part1");
  ASSERT_NE(part1, nullptr);
  // The whole list is compared, so an extra label or a changed order fails too. Groups come first,
  // then the person, then the task and its state; the task with neither group nor person stands
  // last, under "Без групи" and "Без виконавця".
  EXPECT_EQ(labels(part1), QStringList({
                               "Протокол наради · 24.01.26",
                               "Частина 1. Здача тижня · задач 3",
                               "Виробництво",
                               "👤 Майстер",
                               "102. Ремонт лінії",
                               "здано, на перевірці · здано 22.01.26",
                               "Офіс",
                               "👤 Бухгалтер",
                               "101. Звіт за тиждень",
                               "✓ прийнято з матеріалами (3) · здано 23.01.26",
                               "Без групи",
                               "👤 Без виконавця",
                               "103. Погодити кошторис 🗣",
                               "✗ не прийнято: немає підпису",
                           }));
  EXPECT_EQ(part<QLabel>(v, "state:101")->palette().color(QPalette::WindowText), QColor(0x15, 0x80, 0x3D));
  EXPECT_EQ(part<QLabel>(v, "state:103")->palette().color(QPalette::WindowText), nork::alarm);

  part<QAbstractButton>(v, "byTopics")->click();
  // The box disappears when the rows are rebuilt by topic, so this wait also makes sure that the
  // labels read next belong to the new grouping. part1 is looked up again for the same reason.
  ASSERT_TRUE(QTest::qWaitFor([&] { return part(v, "bySub") == nullptr; })) << "no split by topic then";
  const QStringList byTopic = labels(part(v, "part1"));
  // The heading of an empty topic is the sign and a space with nothing after it; joined with " | "
  // that gives the two spaces. An absent topic becomes "Без тематики", so the two are not merged.
  EXPECT_EQ(byTopic.filter("🗂").join(" | "),
            "🗂  | 🗂 Без тематики | 🗂 Обладнання")
      << "an empty topic is a group of its own, before the others";

  part<QAbstractButton>(v, "byPeople")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return part(v, "bySub") != nullptr; }));
  part<QCheckBox>(v, "bySub")->click();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return labels(part(v, "part1")).contains("🗂 Обладнання"); }));
  EXPECT_TRUE(settings::protoBySub.value()) << "the split outlives the screen";
}

// As a screen reader meets the screen: every field has a name, and the
// grouping segment regroups when its accessible action is taken, which
// toggles the button without a click.
TEST_F(ProtocolScreen, FieldsAreNamedAndTheSegmentRegroupsThroughTheAccessibleAction) {
  ProtocolView* v = openLoaded();
  QStringList names;
  const QList<QWidget*> all = v->partsView()->findChildren<QWidget*>();
  for (QWidget* w : all) {
    // inherits matches subclasses as well, so a field built on one of these Qt classes is checked
    // like the plain one.
    if (!w->inherits("QLineEdit") && !w->inherits("QPlainTextEdit") && !w->inherits("QComboBox")) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    const QString name = a->text(QAccessible::Name);
    EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
    names << name;
  }
  // Without a lower bound the loop would also pass on a page where it found no fields.
  EXPECT_GE(names.size(), 7);
  EXPECT_TRUE(names.contains("Нова задача на тиждень: Майстер")) << names.join(" | ").toStdString();
  EXPECT_TRUE(names.contains("Ціль: Бухгалтер")) << names.join(" | ").toStdString();
  EXPECT_TRUE(names.contains("Коментар на нараді до задачі 102")) << names.join(" | ").toStdString();

  // The button is looked up at each call, since regrouping may have replaced it. The ASSERTs leave
  // only the lambda; the waits after each call then fail if nothing was toggled.
  const auto act = [&](const QString& button) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(part<QAbstractButton>(v, button));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    const QStringList actions = a->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    a->actionInterface()->doAction(actions.first());
  };
  act("byTopics");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->byTopic(); }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return part(v, "bySub") == nullptr; })) << "regrouped by topic";
  act("byPeople");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !v->byTopic(); }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return part(v, "bySub") != nullptr; }));
}

TEST_F(ProtocolScreen, AcceptAndRejectSendTheirBodiesAndABlankReasonSendsNothing) {
  ProtocolView* v = openLoaded();
  click(v, "accept:102");
  ASSERT_TRUE(reloaded(v, 2));
  EXPECT_EQ(bodiesTo("nork_accept"), QList<QJsonObject>({{{"row", 102}, {"result", "ok"}}}));

  // The answers are used up in order: the first two clicks get the blank one and the cancelled
  // one, the third gets the padded reason. It is sent trimmed of both spaces and the line break,
  // as "немає підпису".
  dialogs.names = {QString("   "), std::nullopt, QString("  немає підпису \n")};
  click(v, "reject:103");
  click(v, "reject:103");
  EXPECT_EQ(dialogs.namesAsked.size(), 2);
  EXPECT_EQ(dialogs.namesAsked.value(0).first, "Чому не прийнято? Це побачить виконавець.");
  EXPECT_EQ(bodiesTo("nork_accept").size(), 1) << "a blank or cancelled reason sends nothing";
  click(v, "reject:103");
  ASSERT_TRUE(reloaded(v, 3));
  EXPECT_EQ(bodiesTo("nork_accept").value(1),
            QJsonObject({{"row", 103}, {"result", "no"}, {"days", 1}, {"details", "немає підпису"}}));
}

TEST_F(ProtocolScreen, AFailedActionsTextSurvivesTheReload) {
  ProtocolView* v = openLoaded();
  stub.on("/api/nork_accept", HubReply::error("рядок заблоковано", 500));
  click(v, "accept:102");
  // A good load clears the error, so the text of a failed action has to appear after the reload
  // that follows it. Hence two protocol requests are already counted when the label becomes
  // visible.
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->errorLabel()->isVisible(); }));
  EXPECT_EQ(stub.requestsTo(protoPath).size(), 2) << "the week was read again first";
  EXPECT_TRUE(v->errorLabel()->text().startsWith("Не вдалося: "));
  EXPECT_TRUE(v->errorLabel()->text().contains("рядок заблоковано"));
  EXPECT_TRUE(v->partsView()->isVisible());

  v->findChild<QAbstractButton*>("refresh")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !v->errorLabel()->isVisible(); })) << "a good load clears it";
}

TEST_F(ProtocolScreen, TypedTextFocusAndScrollStayThroughAReload) {
  ProtocolView* v = openLoaded();
  // A low window makes the page longer than its view; the scroll range must pass 100 so that the
  // position 90 used below can be reached.
  board->resize(1200, 500);
  auto* note = part<QPlainTextEdit>(v, "note:102");
  ASSERT_NE(note, nullptr);
  note->setFocus();
  type(note, "перевірити ще раз");
  // textCursor returns a copy, so the moved cursor must be set back. Position 4 lies inside the 17
  // characters of the note, so a cursor put at either end after the reload would be noticed.
  QTextCursor c = note->textCursor();
  c.setPosition(4);
  note->setTextCursor(c);
  part<QLineEdit>(v, "goal:1")->setText("не з клавіатури");
  type(part<QLineEdit>(v, "task:1"), "Зварити раму");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->verticalScrollBar()->maximum() > 100; }));
  note->setFocus();
  QCoreApplication::processEvents();  // the focus brings its field into view first
  v->verticalScrollBar()->setValue(90);
  QCoreApplication::processEvents();

  // Kept only to compare: the wait below ends when another parts view stands in its place, so the
  // fields checked afterwards are new ones that had their text, focus and cursor restored.
  QWidget* before = v->partsView();
  QJsonObject changed = exampleJson();
  changed["groups"] = QJsonArray({"Офіс", "Виробництво"});
  stub.on(protoPath, HubReply::json(changed));
  v->findChild<QAbstractButton*>("refresh")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->partsView() != before && v->partsView()->isVisible(); }));
  auto* again = part<QPlainTextEdit>(v, "note:102");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->toPlainText(), "перевірити ще раз");
  EXPECT_EQ(v->notes().value(102), "перевірити ще раз");
  EXPECT_TRUE(QTest::qWaitFor([&] { return again->hasFocus(); }));
  EXPECT_EQ(again->textCursor().position(), 4);
  EXPECT_EQ(part<QLineEdit>(v, "task:1")->text(), "Зварити раму");
  EXPECT_TRUE(QTest::qWaitFor([&] { return v->verticalScrollBar()->value() == 90; }))
      << v->verticalScrollBar()->value() << " of " << v->verticalScrollBar()->maximum();
}

TEST_F(ProtocolScreen, NextWeeksTaskIsSentTrimmedAndItsTextStaysClearedWhenItFails) {
  ProtocolView* v = openLoaded();
  // Task 104, due 29.01, falls in the week after Saturday 24.01 and counts in both numbers. Task
  // 105, due 13.02, counts only among the open ones, which gives 1 and 2.
  EXPECT_EQ(labels(part(v, "plan:1")),
            QStringList({"👤 Майстер · на тиждень: 1 · усього відкритих: 2",
                         "↷ 104. Замовити деталі · до 29.01.26", "↷ 105. Оновити інструкцію · до 13.02.26"}));
  EXPECT_EQ(labels(part(v, "plan:2")), QStringList({"👤 Бухгалтер · на тиждень: 0 · усього відкритих: 0"}))
      << "handed in this week, nothing open";

  auto* field = part<QLineEdit>(v, "task:1");
  type(field, "  Зварити раму — «Б»\t");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->text(), "") << "cleared at the press";
  ASSERT_TRUE(reloaded(v, 2));
  // The dates follow from the fixed day: plan_start is that Wednesday, 21.01, and plan_end is the
  // Friday six days after the Saturday shown, 24 + 6 = 30.01. The brief names the Saturday of the
  // meeting.
  EXPECT_EQ(bodiesTo("nork_task_new"), QList<QJsonObject>({{{"name", "Зварити раму — «Б»"},
                                                            {"sub", "План тижня"},
                                                            {"assignee_id", 1},
                                                            {"plan_start", "2026-01-21"},
                                                            {"plan_end", "2026-01-30"},
                                                            {"brief", "Поставлено на нараді 24.01.26"}}}));

  stub.on("/api/nork_task_new", HubReply::error("зайнято", 500));
  // The reload may have replaced the row, so the earlier pointer must not be used again.
  field = part<QLineEdit>(v, "task:1");
  type(field, "Пофарбувати");
  click(v, "addTask:1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->errorLabel()->isVisible(); }));
  EXPECT_TRUE(v->errorLabel()->text().startsWith("Не вдалося: "));
  ASSERT_TRUE(reloaded(v, 3));
  EXPECT_EQ(part<QLineEdit>(v, "task:1")->text(), "") << "a failure may come after the hub acted";

  field = part<QLineEdit>(v, "task:1");
  // The typed blanks replace whatever is selected, so the field holds exactly three spaces. The
  // total stays 2: the task that was made and the one that failed.
  field->selectAll();
  type(field, "   ");
  click(v, "addTask:1");
  EXPECT_EQ(field->text(), "   ") << "blanks stay in the field and send nothing";
  QCoreApplication::processEvents();
  EXPECT_EQ(bodiesTo("nork_task_new").size(), 2);
}

TEST_F(ProtocolScreen, AGoalIsMadeThenMarkedStandingWithItsExactBodies) {
  ProtocolView* v = openLoaded();
  // Task 105, due 13.02, is past the end of January but within the quarter ending 31.03, so it
  // stands under the quarter. The month has none and shows a dash, and the ongoing task 107 comes
  // under the last heading.
  EXPECT_EQ(labels(part(v, "goals:1")), QStringList({"👤 Майстер", "До кінця місяця: —", "До кінця кварталу: ",
                                                     "• 105. Оновити інструкцію · до 13.02.26",
                                                     "Цілі й довгострокове: ", "♾ 107. Безпека праці"}));
  // A goal takes two requests: the first makes the task and returns its row, the second marks that
  // row as ongoing. The 812 given here must therefore come back in the nork_task_set body.
  stub.on("/api/nork_task_new", HubReply::json(QJsonObject({{"row", 812}})));
  auto* kind = part<QComboBox>(v, "goalKind:1");
  kind->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
  // signal is sent by hand.
  Q_EMIT kind->activated(1);
  type(part<QLineEdit>(v, "goal:1"), " \tВипуск на 20% більше ");
  click(v, "addGoal:1");
  ASSERT_TRUE(reloaded(v, 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bodiesTo("nork_task_set").isEmpty(); }));
  EXPECT_EQ(bodiesTo("nork_task_new"),
            QList<QJsonObject>({{{"name", "Випуск на 20% більше"},
                                 {"sub", "Ціль на квартал"},
                                 {"assignee_id", 1},
                                 {"plan_start", "2026-01-21"},
                                 {"plan_end", "2026-01-30"},
                                 {"brief", "Ціль на квартал, поставлено на нараді 24.01.26"}}}));
  EXPECT_EQ(bodiesTo("nork_task_set"), QList<QJsonObject>({{{"row", 812}, {"ongoing", 1}}}));
  EXPECT_EQ(part<QComboBox>(v, "goalKind:1")->currentIndex(), 1) << "the choice stays for the next goal";

  // A row the hub gives as text makes no goal: no second request, and the
  // text is not put back, as the hub may have made the task.
  stub.on("/api/nork_task_new", HubReply::json(QJsonObject({{"row", "813"}})));
  type(part<QLineEdit>(v, "goal:1"), "Друга ціль");
  QTest::keyClick(part<QLineEdit>(v, "goal:1"), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->errorLabel()->text() == "Ціль не поставлено"; }));
  // Both counts include the first goal: two tasks were asked for, but only the one with a usable
  // row was marked.
  EXPECT_EQ(bodiesTo("nork_task_new").size(), 2);
  EXPECT_EQ(bodiesTo("nork_task_set").size(), 1);
  EXPECT_EQ(part<QLineEdit>(v, "goal:1")->text(), "");
}

// A reply the hub sends after it made the task, but that is no use here, must
// not lead to a second task: the field stays empty, so a second press of
// Return or "Поставити" sends nothing.
TEST_F(ProtocolScreen, AnAnswerLostOrUnusableAfterTheHubActedMakesNoSecondTask) {
  struct Case {
    const char* name;
    const char* field;   // the entry line
    const char* button;  // its "Поставити"
    HubReply reply;
  };
  const QList<Case> cases{
      {"a goal whose row is not an integer", "goal:1", "addGoal:1",
       HubReply::json(QJsonObject({{"row", 81.5}}))},
      {"a goal whose answer is dropped", "goal:1", "addGoal:1", HubReply::drop()},
      {"a week's task whose answer is dropped", "task:1", "addTask:1", HubReply::drop()},
      {"a week's task the hub refuses", "task:2", "addTask:2", HubReply::error("зайнято", 503)},
  };
  ProtocolView* v = openLoaded();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from nothing: with the requests cleared the count of 1 is its own, and with
    // the error emptied the wait below cannot be met by the previous case's failure.
    stub.clearRequests();
    m->protoError.set(QString());
    stub.on("/api/nork_task_new", c.reply);
    auto* field = part<QLineEdit>(v, c.field);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    type(field, "Ремонт лінії «Б» — цех №2");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m->protoError().isEmpty(); }));
    ASSERT_EQ(stub.requestsTo("/api/nork_task_new").size(), 1);
    QCoreApplication::processEvents();
    field = part<QLineEdit>(v, c.field);
    EXPECT_EQ(field->text(), "") << "not put back";
    // Both ways of sending are tried on the empty field, Return and the button, and the count must
    // stay at the one request already made.
    QTest::keyClick(field, Qt::Key_Return);
    click(v, c.button);
    QCoreApplication::processEvents();
    EXPECT_EQ(stub.requestsTo("/api/nork_task_new").size(), 1) << "a second press sends nothing";
    EXPECT_TRUE(stub.requestsTo("/api/nork_task_set").isEmpty());
  }
}

TEST_F(ProtocolScreen, TheSaturdayMeetingIsCreatedOncePerPressForTheWeekShown) {
  QJsonObject none = exampleJson();
  // The tasks stay in the answer; only the meeting is taken out. The screen must choose the
  // no-meeting view by that alone.
  none.remove("meeting");
  stub.on(protoPath, HubReply::json(none));
  ProtocolView* v = openLoaded();
  EXPECT_TRUE(v->noMeetingView()->isVisible());
  EXPECT_TRUE(!v->partsView() || !v->partsView()->isVisible()) << "rows without a meeting show no parts";

  // Moves off the current Saturday, so that the body must carry the week on the page, the 17th,
  // and not the 24th.
  v->findChild<QAbstractButton*>("previousWeek")->click();
  ASSERT_TRUE(reloaded(v, 2));
  // The answer is held so that the second click comes while the first request is still under way.
  // One body in the list at the end shows that it added nothing.
  stub.on("/api/nork_meeting", HubReply::gated("made"));
  auto* create = v->findChild<QAbstractButton*>("createMeeting");
  create->click();
  create->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return stub.heldAt("made") == 1; }));
  // Set before the gate opens, because the load that follows the creation must already find a
  // meeting for the parts to appear.
  stub.on(protoPath, HubReply::json(exampleJson()));
  stub.openGate("made");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->partsView() && v->partsView()->isVisible(); }));
  EXPECT_EQ(bodiesTo("nork_meeting"), QList<QJsonObject>({{{"day", "2026-01-17"},
                                                           {"t_from", "10:00"},
                                                           {"t_to", "12:00"},
                                                           {"title", "Суботня нарада"},
                                                           {"kind", "Нарада"}}}));
  EXPECT_FALSE(v->noMeetingView()->isVisible());
}

TEST_F(ProtocolScreen, SavingWritesTheProtocolAndSaysSoOnlyWhenTheHubTookIt) {
  QJsonObject data = exampleJson();
  QJsonObject meeting = data["meeting"].toObject();
  // Gives the meeting a text of its own, to see that saving the protocol does not wipe it out.
  meeting["details"] = "Порядок денний: бюджет";
  data["meeting"] = meeting;
  stub.on(protoPath, HubReply::json(data));
  ProtocolView* v = openLoaded();
  type(part<QPlainTextEdit>(v, "note:101"), "без зауважень");

  stub.on("/api/nork_meeting", HubReply::error("немає прав", 500));
  click(v, "saveProtocol");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->errorLabel()->isVisible(); }));
  EXPECT_EQ(v->saved(), "");
  EXPECT_FALSE(v->savedLabel()->isVisible());

  // An empty object is enough for a success: the status depends on the request having been taken,
  // not on a field in the reply.
  stub.on("/api/nork_meeting", HubReply::json(QJsonObject()));
  click(v, "saveProtocol");
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->saved() == "Збережено в зустріч ✓"; }));
  EXPECT_TRUE(QTest::qWaitFor([&] { return v->savedLabel() && v->savedLabel()->isVisible(); }));
  EXPECT_EQ(v->savedLabel()->text(), "Збережено в зустріч ✓");
  const QList<QJsonObject> sent = bodiesTo("nork_meeting");
  ASSERT_EQ(sent.size(), 2);
  // The refused save was sent as well, so the successful one is the second. Its details are the
  // protocol text, an empty line, then what the meeting already held.
  EXPECT_EQ(sent[1], QJsonObject({{"id", 812}, {"details", exampleText() + "\n\nПорядок денний: бюджет"}}));

  // A picture is made only when the variable names a folder. The folder must exist already, since
  // saving does not create it, and the result has no effect on the test.
  if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty()) {
    board->resize(1200, 1900);
    QCoreApplication::processEvents();
    board->grab().save(dir + "/protocol_view.png");
  }

  // Counted here instead of written as a number, so the check does not depend on how many loads
  // the two saves caused.
  const int loads = stub.requestsTo(protoPath).size();
  v->findChild<QAbstractButton*>("refresh")->click();
  // Read straight after the click, before the new answer can arrive: the status goes when the
  // reload starts, not when it ends.
  EXPECT_EQ(v->saved(), "") << "a reload empties the status";
  ASSERT_TRUE(reloaded(v, loads + 1));
  EXPECT_FALSE(v->savedLabel()->isVisible());
}

// Records where dictation was asked to write.
class DictationRecorder : public FieldDictation {
 public:
  void startInto(QWidget* field) override {
    fields << field;
    // Noted at the moment of the call, since the focus could change before the test looks at it.
    focused << field->hasFocus();
  }
  QList<QWidget*> fields;
  QList<bool> focused;
};

TEST_F(ProtocolScreen, DictationWaitsForItsServiceAndThenWritesIntoTheRowsField) {
  ProtocolView* v = openLoaded();
  auto* mic = part<QAbstractButton>(v, "dictate:102");
  ASSERT_NE(mic, nullptr);
  EXPECT_FALSE(mic->isEnabled());
  EXPECT_EQ(mic->toolTip(), "Надиктувати коментар: диктовка ще недоступна");
  EXPECT_EQ(part<QAbstractButton>(v, "hub:102")->toolTip(), "Здача у вебі");

  DictationRecorder recorder;
  installFieldDictation(&recorder);
  // Declared after the recorder, so it runs before the recorder is destroyed, also when an ASSERT
  // ends the test early. Otherwise a pointer to a dead local object would stay installed for later
  // tests.
  const auto uninstall = qScopeGuard([] { installFieldDictation(nullptr); });
  v->findChild<QAbstractButton*>("refresh")->click();
  ASSERT_TRUE(reloaded(v, 2));
  // The button is looked up again after the reload; `mic` was found before it and may be gone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return part<QAbstractButton>(v, "dictate:102")->isEnabled(); }));
  part<QAbstractButton>(v, "dictate:102")->click();
  auto* note = part<QPlainTextEdit>(v, "note:102");
  EXPECT_TRUE(note->hasFocus());
  EXPECT_TRUE(recorder.fields.isEmpty()) << "the field takes the keyboard first";
  // The recording starts from the event loop, after the click has returned, so the list is empty
  // just before and filled during this wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !recorder.fields.isEmpty(); }));
  EXPECT_EQ(recorder.fields, QList<QWidget*>({note}));
  EXPECT_EQ(recorder.focused, QList<bool>({true}));
}

}  // namespace
}  // namespace nork::test
