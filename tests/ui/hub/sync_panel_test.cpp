// The hub filing panel as the person sees it: the meeting list, the form or
// the chosen meeting, the send button's rules, failures in the bar, and the
// meeting page opening a fresh panel each time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTest>

#include "hub_meetings.h"
#include "library/meeting_files.h"
#include "model/sync_state.h"
#include "model_fixture.h"
#include "standin.h"
#include "ui/hub/sync_panel.h"
#include "ui/kit/chips.h"
#include "ui/meeting/detail.h"

namespace nork::test {
namespace {

// The stem carries the date and the start time. The panel takes 2025-03-14 from it and turns 09-30
// into 09:30.
const QString kStem = "2025-03-14 09-30 — Нарада";

// isVisibleTo(w) asks whether a label would show if w did, so labels hidden inside a row are left
// out whatever the state of the window around it.
QStringList labelsOf(QWidget* w) {
  QStringList out;
  for (QLabel* l : w->findChildren<QLabel*>())
    if (l->isVisibleTo(w)) out << l->text();
  return out;
}

// The widget must already carry an opacity effect: the cast is unchecked and a missing effect
// would be a null pointer.
double opacity(QWidget* w) {
  return static_cast<QGraphicsOpacityEffect*>(w->graphicsEffect())->opacity();
}

// The panel runs against a local hub stub and a scripted tool, so the tests decide what both of
// them answer. The transcript `t` is the one being filed in each test.
class SyncPanelTest : public ModelFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    // Set before the base SetUp, so that whatever is set up there already has the stub's address.
    hubBase_ = stub.apiBase();
    ModelFixture::SetUp();
    put(g().hubSecret, "secret\n");
    // The scripted tool answers without a proposal, so thinking ends and the form gets no name
    // from it. The tests that expect a blank name field depend on this.
    tool = std::make_unique<StandIn>(StandIn::install(g().claude, {StandIn::step("без пропозиції")}));
    t = transcriber.transcript(kStem, "[00:01] текст\n");
    m->items.set({t});
  }

  std::unique_ptr<SyncPanel> shown() {
    auto panel = std::make_unique<SyncPanel>(*m, SyncState::make(t));
    panel->resize(900, 640);
    panel->show();
    // Tests start only once the panel has stopped thinking, so an answer arriving late cannot
    // change the form under them. The 15 seconds are an upper limit and not a delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->state().thinking; }, 15000));
    return panel;
  }

  // The stub comes before `hub`, which is built from it; members are built in the order they are
  // declared.
  HubStub stub;
  HubMeetings hub{stub};
  std::unique_ptr<StandIn> tool;
  QString t;
};

TEST_F(SyncPanelTest, WithTheHubDownOnlyTheNewMeetingRowAndTheFileNamesTimeShow) {
  stub.on("/api/nork_meetings", HubReply::error("сервер упав", 500));
  auto panel = shown();
  // The one row left is the new meeting, so a transcript can still be described while the list
  // cannot be loaded.
  ASSERT_EQ(panel->choices().size(), 1);
  EXPECT_EQ(labelsOf(panel->choices()[0]), (QStringList{"＋ Нова зустріч", "Nork AI заповнить поля"}));
  EXPECT_TRUE(static_cast<QWidget*>(panel->formBlock())->isVisible());
  EXPECT_EQ(panel->field("Дата")->text(), "2025-03-14");
  EXPECT_EQ(panel->field("Від")->text(), "09:30");
  EXPECT_TRUE(panel->errorLabel()->isVisible());
  // Only the beginning is compared, as the rest carries the reason of the failure.
  EXPECT_TRUE(panel->errorLabel()->text().startsWith("Хаб не відповідає: "))
      << panel->errorLabel()->text().toStdString();
  EXPECT_TRUE(panel->errorLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
  // The message includes text from outside the program, so it is shown as plain text and markup in
  // it is not rendered. Being selectable, it can be copied.
  EXPECT_EQ(panel->errorLabel()->textFormat(), Qt::PlainText);
}

TEST_F(SyncPanelTest, ANewMeetingNeedsANameAndBlanksCount) {
  auto panel = shown();
  Action* send = panel->sendButton();
  EXPECT_EQ(send->text(), "Створити і внести");
  EXPECT_FALSE(send->isEnabled());
  EXPECT_DOUBLE_EQ(opacity(send), 0.5);
  // One space is enough: the name is kept as typed and not trimmed before the button's rule is
  // applied.
  QTest::keyClicks(panel->field("Назва")->edit(), " ");
  EXPECT_EQ(panel->state().name, " ");
  EXPECT_TRUE(send->isEnabled());
  EXPECT_DOUBLE_EQ(opacity(send), 1.0);

  // Fields start at their least height and grow to eight lines at most.
  QPlainTextEdit* topic = panel->field("Тематика")->edit();
  const int twoLines = topic->height();
  EXPECT_LT(panel->field("Назва")->edit()->height(), twoLines);
  // Twelve lines are more than the field may grow to, so this height is the limit itself.
  topic->insertPlainText(QString("рядок\n").repeated(12));
  const int grown = topic->height();
  EXPECT_GT(grown, twoLines * 3);
  topic->insertPlainText("ще\nі ще\n");
  // More text at the limit leaves the height alone.
  EXPECT_EQ(topic->height(), grown);
}

TEST_F(SyncPanelTest, PickingAFilledMeetingWarnsAndSuggestedRowsSayWhy) {
  // This meeting is on the transcript's day, half an hour after its 09:30, while the other one is
  // six days later. That makes it the suggestion and the first selection.
  const qint64 near = hub.add({{"day", "2025-03-14"}, {"t_from", "10:00"}, {"title", "Близька"}});
  const qint64 filled =
      hub.add({{"day", "2025-03-20"}, {"t_from", "10:00"}, {"title", "Заповнена"}, {"brief", "вже є"}});
  auto panel = shown();
  ASSERT_EQ(panel->choices().size(), 3);
  // Suggested and selected at once: drawn selected, with its reason.
  EXPECT_EQ(labelsOf(panel->choices()[1]),
            (QStringList{"Близька", "14.03.2025, 10:00", "Пропозиція: Найближча за часом"}));
  EXPECT_TRUE(panel->chosenBlock()->isVisible());
  EXPECT_FALSE(panel->filledWarning()->isVisible());
  EXPECT_EQ(panel->sendButton()->text(), "Внести в цю зустріч");
  EXPECT_EQ(panel->state().target, near);

  // Row 0 is the new meeting, so the hub's two meetings are rows 1 and 2.
  QTest::mouseClick(panel->choices()[2], Qt::LeftButton);
  EXPECT_EQ(panel->state().target, filled);
  EXPECT_EQ(labelsOf(panel->choices()[2]), (QStringList{"Заповнена", "20.03.2025, 10:00 · вже заповнена"}));
  EXPECT_TRUE(panel->filledWarning()->isVisible());
  EXPECT_EQ(panel->filledWarning()->text(),
            "У цій зустрічі ці поля вже заповнені, вони будуть перезаписані.");
  EXPECT_EQ(panel->sendButton()->text(), "Перезаписати в зустрічі");

  QTest::mouseClick(panel->choices()[0], Qt::LeftButton);
  // A new meeting is an empty target and not a special id.
  EXPECT_FALSE(panel->state().target.has_value());
  EXPECT_TRUE(panel->formBlock()->isVisible());
}

TEST_F(SyncPanelTest, APlacedKindOutsideTheListLeadsThePickerAndPeopleTick) {
  // Placed under a kind the library does not list (written by hand, say).
  m->lib.update([&](Library& l) {
    Placement placed;
    placed.kind = "Прогулянка";
    l.items.insert(kStem + ".txt", placed);
  });
  hub.setPeople({QJsonObject{{"id", 5}, {"name", "Оля"}}, QJsonObject{{"id", 6}, {"name", "Тарх"}}});
  auto panel = shown();
  // More than one entry: the foreign kind is put in front of the library's list and does not
  // replace it.
  ASSERT_GT(panel->kindPicker()->count(), 1);
  EXPECT_EQ(panel->kindPicker()->itemText(0), "Прогулянка");
  EXPECT_EQ(panel->kindPicker()->currentText(), "Прогулянка");
  ASSERT_EQ(panel->peopleBoxes().size(), 2);
  EXPECT_EQ(panel->peopleBoxes()[1]->text(), "Тарх");
  panel->peopleBoxes()[1]->click();
  // What is kept is the person's id from the hub, 6, and not the position of the box, 1.
  EXPECT_EQ(panel->state().picked, (QSet<qint64>{6}));
  panel->peopleBoxes()[1]->click();
  EXPECT_TRUE(panel->state().picked.isEmpty());
}

TEST_F(SyncPanelTest, TheMeetingPageOpensAFreshPanelEachTimeAndAFailedSendKeepsIt) {
  put(descFile(t, Kind::Short), "коротко");
  put(descFile(t, Kind::Long), "довго");
  put(descFile(t, Kind::Problems), "");
  Detail page(*m);
  page.setTranscript(t);
  page.resize(1180, 760);
  page.show();
  EXPECT_FALSE(page.findChild<SyncPanel*>());

  // Setting the flag is all it takes to open the panel. It is looked up straight away, without
  // running events, so the page has to react within the call.
  m->syncing.set(true);
  auto* panel = page.findChild<SyncPanel*>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(page.body()->currentWidget()->objectName(), "filing");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->state().thinking; }, 15000));
  panel->field("Назва")->edit()->insertPlainText("Нова");
  // The failure is used up by the first send, so the second one further down goes through.
  hub.failNext("nork_meeting");
  panel->sendButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return panel->errorLabel()->isVisible(); }, 15000));
  EXPECT_TRUE(m->syncing());
  // The same object, not a new panel filled again, so whatever the person typed is still there.
  EXPECT_EQ(page.findChild<SyncPanel*>(), panel);
  EXPECT_EQ(panel->field("Назва")->text(), "Нова");
  EXPECT_TRUE(panel->sendButton()->isVisible());

  // "Скасувати" closes it; the next opening starts over.
  for (ChipButton* b : panel->findChildren<ChipButton*>())
    if (b->text() == "Скасувати") b->click();
  EXPECT_FALSE(m->syncing());
  // A closed panel is removed by deleteLater, which waits for the event loop. Without sending
  // these events by hand findChild would still see the old panel.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(page.findChild<SyncPanel*>());
  m->syncing.set(true);
  auto* again = page.findChild<SyncPanel*>();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->field("Назва")->text(), "");

  ASSERT_TRUE(QTest::qWaitFor([&] { return !again->state().thinking; }, 15000));
  again->field("Назва")->edit()->insertPlainText("Друга");
  again->sendButton()->click();
  // A send that succeeds closes the panel by itself by clearing the same flag.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m->syncing(); }, 15000));
  EXPECT_EQ(m->synced().value(kStem + ".txt").title, "Друга");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(page.findChild<SyncPanel*>());
}

TEST_F(SyncPanelTest, RendersAsASheet) {
  hub.add({{"day", "2025-03-14"}, {"t_from", "10:00"}, {"title", "Близька"}, {"topic", "Бюджет"}});
  hub.add({{"day", "2025-03-20"}, {"t_from", "10:00"}, {"title", "Заповнена"}, {"brief", "вже є"}});
  hub.setPeople({QJsonObject{{"id", 5}, {"name", "Оля"}}});
  auto panel = shown();
  QTest::mouseClick(panel->choices()[0], Qt::LeftButton);
  // Lets the form replace the chosen meeting and the layout settle before the picture is taken.
  QCoreApplication::processEvents();
  const QImage image = panel->grab().toImage();
  // The picture matches the widget's size only at a device pixel ratio of 1.
  EXPECT_EQ(image.size(), QSize(900, 640));
  const QString keep = qEnvironmentVariable("NORK_TEST_KEEP_SNAPSHOT");
  if (!keep.isEmpty()) image.save(keep);
}

}  // namespace
}  // namespace nork::test
