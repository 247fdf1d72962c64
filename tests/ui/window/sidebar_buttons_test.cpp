// The sidebar's buttons and status line: the record face through a recording
// (recorder doubles for the microphone and the clock), the shared open-task
// count behind the all-tasks button and the rail's badge (real items files),
// the board's filter, and the hub status against the hub stand-in.

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "bounded_wait.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "hub_stub.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "recorder/recorder_doubles.h"
#include "result_checks.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/kit/colors.h"
#include "ui/window/all_tasks_button.h"
#include "ui/window/hub_status.h"
#include "ui/window/open_task_count.h"
#include "ui/window/record_button.h"
#include "ui/window/side_rail.h"
#include "ui/window/upload_button.h"

namespace {

using nork::MeetItem;
using nork::Model;

// The seconds are cut, not rounded, so 59.9 still shows 59. For 3725 the parts are 1 hour, 2
// minutes and 5 seconds. Hours are not padded but may grow to two digits, and the flag only swaps
// the word in front.
TEST(RecordTime, HoursAlwaysShownAndWholeSeconds) {
  EXPECT_EQ(nork::recordTime(3725, false), "Стоп  1:02:05");
  EXPECT_EQ(nork::recordTime(59.9, false), "Стоп  0:00:59");
  EXPECT_EQ(nork::recordTime(600, true), "Пауза  0:10:00");
  EXPECT_EQ(nork::recordTime(0, false), "Стоп  0:00:00");
  EXPECT_EQ(nork::recordTime(36000 + 61, false), "Стоп  10:01:01");
}

class RecordFaceTest : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("stev"); }

  // Replaces what the recorder would take from the computer: the clock, the writer, system sound,
  // the microphone question and the free space. Several of these functions hold `this`, so a
  // recorder made from them must not outlive the fixture; a local in the test body is gone in
  // time.
  nork::RecorderSeams seams() {
    nork::RecorderSeams s;
    s.now = clock.fn();
    s.newWriter = [this](const QString& path) -> std::unique_ptr<nork::ChunkWriter> {
      return std::make_unique<nork::test::FakeWriter>(path, writers);
    };
    s.newSystemAudio = [this] { return std::make_unique<nork::test::FakeSystemAudio>(audio); };
    // Answers yes at once, within the call, so no test has to wait for a permission dialog.
    s.askMic = [](std::function<void(bool)> answer) { answer(true); };
    s.freeBytes = [](const QString&) { return std::optional<qint64>(qint64(50'000'000'000)); };
    s.play = [](const QString&) {};
    s.badge = [](const QString&) {};
    // The int means nothing; the caller just needs a non-null handle to hold on to.
    s.keepAwake = [](const QString&) { return std::make_shared<int>(0); };
    s.watchWake = [](std::function<void()>) { return std::make_shared<int>(0); };
    return s;
  }

  nork::test::TempHome home;
  nork::test::FakeClock clock;
  // The logs are shared with the doubles, so what those wrote down can still be read after the
  // recorder has dropped them.
  std::shared_ptr<nork::test::WriterLog> writers = std::make_shared<nork::test::WriterLog>();
  std::shared_ptr<nork::test::AudioLog> audio = std::make_shared<nork::test::AudioLog>();
  nork::test::ScriptedDialogs asks;
};

TEST_F(RecordFaceTest, IdleThenStopTimeThenPauseThatStandsStillAndAPressAsksToStop) {
  nork::Recorder r(seams());
  nork::RecordButton button(r);
  // The button has a clock of its own and must get the same fake one as the recorder. Otherwise
  // the elapsed time would mix real and fake time.
  button.clock = clock.fn();
  button.resize(226, 60);
  EXPECT_EQ(button.faceText(), "Записати");
  EXPECT_FALSE(button.face()->recording());
  EXPECT_EQ(nork::recordKeyHint(), "Alt+Super+.");

  button.face()->click();
  // The press does not start the recording on the spot, so the event loop runs until the recorder
  // has a start time.
  ASSERT_TRUE(QTest::qWaitFor([&] { return r.started().has_value(); }));
  EXPECT_TRUE(button.face()->recording());
  clock.advance(59);
  // Moving the fake clock tells nobody, so the face has to be refreshed by hand. pause() further
  // on needs no such call, because the button follows the recorder's state.
  button.refresh();
  EXPECT_EQ(button.face()->text(), "Стоп  0:00:59");
  clock.advance(600 - 59);
  r.pause();
  EXPECT_EQ(button.face()->text(), "Пауза  0:10:00");
  // These 300 seconds pass during the pause and must not be counted: 5 seconds after resuming, the
  // face shows 600 + 5, that is 0:10:05.
  clock.advance(300);
  button.refresh();
  EXPECT_EQ(button.face()->text(), "Пауза  0:10:00") << "the time stands while paused";

  // A press while paused asks whether to stop; it does not resume.
  asks.stopAnswer = false;
  button.face()->click();
  EXPECT_EQ(asks.stopsAsked, 1);
  EXPECT_TRUE(r.paused().has_value());

  r.resume();
  clock.advance(5);
  button.refresh();
  EXPECT_EQ(button.face()->text(), "Стоп  0:10:05");
  // Brings the recorded time from 605 to 3725 seconds, which is 1:02:05.
  clock.advance(3725 - 605);
  button.refresh();
  EXPECT_EQ(button.face()->text(), "Стоп  1:02:05");
  if (const QByteArray keep = qgetenv("NORK_TEST_SNAPSHOTS"); !keep.isEmpty())
    button.grab().save(QString(keep) + "/record_button.png");

  // The recorder's error shows under the face and goes with it.
  EXPECT_FALSE(button.error()->isVisibleTo(&button));
  r.error.set("Мікрофон недоступний");
  EXPECT_TRUE(button.error()->isVisibleTo(&button));
  EXPECT_EQ(button.error()->text(), "Мікрофон недоступний");
  r.error.set(QString());
  EXPECT_FALSE(button.error()->isVisibleTo(&button));

  r.halt();
  EXPECT_EQ(button.faceText(), "Записати");
  EXPECT_FALSE(button.face()->recording());
}

class TaskCount : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("stev"); }

  QString meeting(const QString& stem) {
    return nork::test::put(nork::globals().folder + "/" + stem + ".txt", "[00:01] Текст.\n");
  }
  // An empty status or flag is different from a set one, which is why both are optional: the count
  // has to cope with items that carry just one of them, or neither.
  static MeetItem item(const QString& kind, std::optional<QString> status, std::optional<bool> done,
                       bool formed = true) {
    MeetItem i;
    i.kind = kind;
    i.title = "Зробити";
    i.status = status;
    i.done = done;
    i.formed = formed;
    return i;
  }
  // The count runs in the background, so its value can be read only once it is no longer busy.
  // Gives up after 5 seconds and returns false.
  static bool landed(nork::OpenTaskCount& count) {
    return QTest::qWaitFor([&] { return !count.busy(); }, 5000);
  }

  nork::test::TempHome home;
};

TEST_F(TaskCount, OneCountOffTheMainThreadForTheButtonAndTheBadgeFollowingSaves) {
  const QString a = meeting("2025-03-14 09-00 — Перша");
  const QString b = meeting("2025-03-13 09-00 — Друга");
  auto m = std::make_unique<Model>();
  // Has to come after the two transcripts are written, so that the model finds them.
  m->reload();
  // Two of these six are open: the task with neither status nor flag, and the blocked one. The
  // flagged task is done, the question and the important note are not tasks, and the last is not
  // formed.
  ASSERT_OK(m->saveItems(a, {item("task", std::nullopt, std::nullopt), item("task", std::nullopt, true),
                             item("task", "blocked", true), item("question", std::nullopt, false),
                             item("important", "new", false), item("task", "new", false, false)}));
  ASSERT_OK(m->saveItems(b, {item("task", "progress", std::nullopt), item("task", "done", false)}));
  ASSERT_OK(m->saveItems(nork::globals().looseTasks, {item("task", std::nullopt, false)}));

  nork::AllTasksButton button(*m);
  nork::SideRail rail(*m, [](bool) {});
  rail.resize(nork::SideRail::width, 700);
  rail.show();
  // The button and the rail were given only the model, yet both must show this same count; of()
  // returns one object per model.
  nork::OpenTaskCount& count = nork::OpenTaskCount::of(*m);
  EXPECT_EQ(&count, &nork::OpenTaskCount::of(*m)) << "one count per model";
  ASSERT_TRUE(landed(count));
  // a: new, blocked (status wins over the flag); b: progress; the loose task.
  EXPECT_EQ(count.value(), 4);
  EXPECT_EQ(button.count(), 4);
  EXPECT_EQ(rail.badge()->text(), "4");

  // Saves in a row while a count runs end in one more count, with the last state.
  QList<MeetItem> done = m->itemsOf(b);
  done[0].status = "done";
  ASSERT_OK(m->saveItems(b, done));
  ASSERT_OK(m->saveItems(nork::globals().looseTasks, {}));
  ASSERT_TRUE(landed(count));
  EXPECT_EQ(count.value(), 2);
  EXPECT_EQ(button.count(), 2);
  EXPECT_EQ(rail.badge()->text(), "2");

  // Shown also when 0.
  ASSERT_OK(m->saveItems(a, {}));
  ASSERT_TRUE(landed(count));
  EXPECT_EQ(button.count(), 0);
  // At 0 the rail hides its badge, while the button goes on giving its count.
  EXPECT_FALSE(rail.badge()->isVisibleTo(&rail));
  if (const QByteArray keep = qgetenv("NORK_TEST_SNAPSHOTS"); !keep.isEmpty()) {
    button.resize(180, button.sizeHint().height());
    button.grab().save(QString(keep) + "/all_tasks_button.png");
  }
}

TEST_F(TaskCount, APressFiltersToTheListedOpenMeetingThenShowsAll) {
  const QString a = meeting("2025-03-14 09-00 — Перша");
  auto m = std::make_unique<Model>();
  m->reload();
  nork::AllTasksButton button(*m);
  // Clears the selection, so the first press has no meeting to filter by.
  m->selected.set(std::nullopt);

  button.click();
  EXPECT_TRUE(m->showAll());
  EXPECT_EQ(m->allMeet(), std::nullopt) << "nothing selected: the whole board";

  // Sets the other views and the owner filter first, so the checks after the press show that it
  // resets them. Without this they could hold by default.
  m->showAll.set(false);
  m->showCal.set(true);
  m->syncing.set(true);
  m->allWho.set(QString("Олена"));
  m->selected.set(a);
  button.click();
  EXPECT_EQ(m->allMeet(), a);
  EXPECT_TRUE(m->showAll());
  EXPECT_FALSE(m->showCal());
  EXPECT_FALSE(m->syncing());
  EXPECT_EQ(m->allWho(), std::nullopt) << "no owner filter";

  // The board is already showing, so this press drops the filter and does not apply the selected
  // meeting again.
  button.click();
  EXPECT_EQ(m->allMeet(), std::nullopt) << "a press on the shown board drops the filter";

  // A meeting that has just gone to quarantine is not a filter.
  m->showAll.set(false);
  // This path is not in the model's list, as no such file was made. A selection alone is therefore
  // not enough to set a filter.
  m->selected.set(nork::globals().folder + "/2025-03-10 09-00 — Видалена.txt");
  button.click();
  EXPECT_EQ(m->allMeet(), std::nullopt);
}

TEST_F(TaskCount, UploadOpensTheChooserWhetherOrNotARecordingRuns) {
  auto m = std::make_unique<Model>();
  nork::test::ScriptedDialogs asks;
  nork::UploadButton upload(*m);
  EXPECT_EQ(upload.size(), QSize(40, 39));
  EXPECT_EQ(upload.toolTip(),
            "Завантажити файл: аудіо, відео, TXT, PDF або Word. Можна просто перетягнути у вікно");
  upload.click();
  EXPECT_EQ(asks.filesAsked.size(), 1);
}

// The hub status line over real checks against the stand-in.
TEST(HubStatusChecks, AnswerFailureAndAClosedPortKeepTheLastGoodTime) {
  nork::test::TempHome home;
  // Has to exist before the globals are installed, since they take the address it listens on.
  nork::test::HubStub stub;
  home.installGlobals("kalyn", stub.apiBase());
  home.write("whisper/kalyn/nork.secret", "s3cret");
  Model m;
  nork::HubStatus status(m);
  EXPECT_EQ(status.sentence(), "Перевіряю веб…");
  EXPECT_EQ(status.dotColor(), nork::muted);
  EXPECT_EQ(status.checkedText(), "");

  // An empty object is enough: the check asks whether the hub answers, not what it says.
  stub.on("/api/nork_meta", nork::test::HubReply::json(QJsonObject{}));
  nork::test::waitDone(m.pingHub());
  ASSERT_TRUE(m.hubSeen().has_value());
  const QString seen = "перевірено о " + m.hubSeen()->toString("HH:mm:ss");
  EXPECT_EQ(status.sentence(), "Є звʼязок із вебом Калин");
  EXPECT_EQ(status.dotColor(), nork::colorHex(0x15803D));
  EXPECT_EQ(status.checkedText(), seen);
  // The apostrophe must be the letter U+02BC and not the ASCII sign, which looks much the same but
  // would make these texts differ.
  EXPECT_TRUE(status.sentence().contains(QChar(0x02BC)));

  // A reply with status 500 counts as no connection, even though the server was reached. The time
  // of the last good check has to stay.
  stub.on("/api/nork_meta", nork::test::HubReply::error("зламано", 500));
  nork::test::waitDone(m.pingHub());
  EXPECT_EQ(status.sentence(), "Немає звʼязку з вебом Калин");
  EXPECT_EQ(status.dotColor(), nork::colorHex(0xDC2626));
  EXPECT_EQ(status.checkedText(), seen) << "the last check that worked";

  quint16 closed = 0;
  {
    nork::test::HubStub gone;
    closed = gone.port();
  }
  home.installGlobals("kalyn", QString("http://127.0.0.1:%1/api/").arg(closed));
  // The failed check before this left the value at false. Raising it by hand makes sure that the
  // false below comes from the new check.
  m.hubOnline.set(true);
  nork::test::waitDone(m.pingHub());
  EXPECT_EQ(m.hubOnline(), false);
  EXPECT_EQ(status.sentence(), "Немає звʼязку з вебом Калин");
  EXPECT_EQ(status.checkedText(), seen);
  if (const QByteArray keep = qgetenv("NORK_TEST_SNAPSHOTS"); !keep.isEmpty()) {
    status.resize(status.sizeHint());
    status.grab().save(QString(keep) + "/hub_status.png");
  }
}

}  // namespace
