// Call detection on the controller with the test's own clock and microphone
// users: when a call is shown and offered, the offer's key and its minute,
// the recording of an offered call and its stop once the call has ended.
#include <gtest/gtest.h>

#include <QDir>

#include "fake_hotkeys.h"
#include "flow_cfg_file.h"
#include "hotkeys/fixed_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "manual_after.h"
#include "quiet_needs.h"
#include "record_printers.h"
#include "temp_home.h"
#include "ui/bar/flow.h"

namespace nork {
namespace {

const QString offerTail = QStringLiteral(" — Ctrl+Enter, щоб записати");
const QString endedToast = QStringLiteral("Розмова скінчилась — запис зупинено, розшифровую");

// The shown name comes from the program's own table, so the tests give binaries and expect names:
// "zoom" gives "Zoom", and "telegram-desktop" gives the same name as "Telegram".
FlowMicUser user(const QString& binary, qint64 pid) {
  return {flowCallAppName(binary), binary, pid, {}};
}

// The controller with the test's clock, hot keys, microphone users and recorder.
class CallRig {
 public:
  // `calls`: call detection as the settings file has it.
  explicit CallRig(bool calls = true) {
    home.installGlobals();
    // The hot-key service and the settings file must be in place before the controller is made
    // below, or it would start with others.
    HotKeys::useService(&keys);
    test::editFlowCfg([&](FlowCfg& c) {
      c.calls = calls;
      c.sound = true;
    });
    FlowCallSeams s;
    // Counted so that a test can tell "no users found" from "not asked at all".
    s.micUsers = [this] {
      ++probes;
      return users;
    };
    s.icon = [this](const FlowMicUser& u) {
      iconLookups << u.name;
      return QIcon();
    };
    s.title = [this](qint64 pid) { return titles.value(pid); };
    // Dates come from the same clock as the timers, so a runUntil moves both together.
    s.now = [this] { return at(clock.now()); };
    s.play = [this](const QString& sound) { sounds << sound; };
    s.hasRecorder = [this] { return hasRecorder; };
    // started, stop and startWithSystemAudio share one optional time that plays the recorder:
    // empty means idle. Tests also set it directly to begin or end a recording by hand.
    s.started = [this] { return started; };
    s.stop = [this] {
      ++stops;
      started.reset();
    };
    s.startWithSystemAudio = [this] {
      ++starts;
      started = at(clock.now());
    };
    flow = std::make_unique<Flow>(clock.after(), nullptr, test::quietFlowNeeds(), FlowSeams{.calls = s});
  }
  // The controller may still hold the offer's key, so it has to go while the fake service is in
  // use.
  ~CallRig() {
    flow.reset();
    HotKeys::useService(nullptr);
  }

  // Seconds on the test's clock as a date: at(6) is 09:00:06, and a negative time lies before the
  // start, so at(-89) is 08:58:31.
  QDateTime at(double t) const { return base.addMSecs(qint64(t * 1000)); }

  // Polls at `t`; the toast it showed, or empty.
  QString pollAt(double t) {
    // The order matters: timers due by `t` fire first, then the toast is wiped, so what is
    // returned comes from this poll alone.
    clock.runUntil(t);
    flow->bar().tip.set(QString());
    flow->calls();
    return flow->bar().tip();
  }
  bool keyHeld() const { return keys.holds(callHotKeyId); }

  test::TempHome home;
  test::ManualAfter clock;
  test::FakeHotKeys keys;
  std::unique_ptr<Flow> flow;
  const QDateTime base = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
  QList<FlowMicUser> users;
  QHash<qint64, QString> titles;
  QStringList iconLookups, sounds;
  bool hasRecorder = true;
  std::optional<QDateTime> started;
  int probes = 0, stops = 0, starts = 0;
};

TEST(FlowCalls, OfferComesOnceAfterFiveSecondsAndAgainForANewSetOfApplications) {
  CallRig r;
  r.users = {user("zoom", 10), user("teams-for-linux", 11)};
  r.titles[10] = QStringLiteral("Щотижнева нарада — відділ продажів, Київ та Львів (Zoom Meeting)");
  struct Step {
    double t;
    QString toast;  // empty: none
  };
  const QString zoomTeams =
      QStringLiteral("Почалась розмова в Teams / Zoom · ") + r.titles[10].left(40) + offerTail;
  // The call is first seen at 0. At 4 it is too young, and 6 is the first poll past five seconds.
  // The poll at 8 is silent because this set was already offered.
  for (const Step& step : std::vector<Step>{{0, ""}, {2, ""}, {4, ""}, {6, zoomTeams}, {8, ""}}) {
    EXPECT_EQ(r.pollAt(step.t), step.toast) << "at " << step.t;
    EXPECT_EQ(r.flow->bar().call(), "Zoom") << "the first process in the list names the call";
    EXPECT_EQ(r.keyHeld(), step.t >= 6) << "at " << step.t;
  }
  EXPECT_EQ(r.flow->callOffer().callAsked(), "Teams,Zoom");
  EXPECT_EQ(r.sounds, QStringList{"Tink"});
  EXPECT_EQ(r.iconLookups, QStringList{"Zoom"}) << "an unchanged name keeps its icon";
  EXPECT_EQ(r.flow->bar().callPulse(), r.at(6));

  // Two processes of one application count once; the new set is offered r.at once
  // and the key's minute r.starts again.
  r.users << user("Telegram", 12) << user("telegram-desktop", 13);
  // Four processes make three names. The five seconds are not waited for again, as the call itself
  // has gone on since 0.
  EXPECT_EQ(r.pollAt(10), QStringLiteral("Почалась розмова в Teams / Telegram / Zoom · ") +
                              r.titles[10].left(40) + offerTail);
  EXPECT_EQ(r.flow->callOffer().callAsked(), "Teams,Telegram,Zoom");
  EXPECT_EQ(r.flow->bar().callPulse(), r.at(10));
  // The offer at 6 would let its key go at 66, the one at 10 at 70. 69 lies between the two, so a
  // first expiry that released the newer key would show here.
  r.clock.runUntil(69);
  EXPECT_TRUE(r.keyHeld()) << "the first offer's expiry leaves the newer key alone";
  r.clock.runUntil(70.5);
  EXPECT_FALSE(r.keyHeld());
  EXPECT_EQ(r.flow->bar().callPulse(), r.at(10)) << "the pulse ends by itself";
  EXPECT_EQ(r.keys.registered.size(), 2);
  EXPECT_EQ(r.keys.registered.first().code, 36u);
  EXPECT_EQ(r.keys.registered.first().mods, hotKeyControl);

  r.users.clear();
  // With no users left the call is forgotten whole, including the set already offered, so the same
  // applications can be offered again in a later call.
  EXPECT_EQ(r.pollAt(72), "");
  EXPECT_FALSE(r.flow->bar().call());
  EXPECT_FALSE(r.flow->bar().callPulse());
  EXPECT_TRUE(r.flow->callOffer().callAsked().isEmpty());
  EXPECT_FALSE(r.flow->callOffer().callSince());
}

TEST(FlowCalls, HotKeyRecordsTheCallWhichStopsOnlyAfterMoreThanFifteenSecondsWithoutIt) {
  CallRig r;
  r.users = {user("chrome", 20)};
  r.pollAt(0);
  EXPECT_EQ(r.pollAt(6), QStringLiteral("Почалась розмова в браузері") + offerTail) << "no titled window";
  ASSERT_TRUE(r.keyHeld());
  r.clock.runUntil(7);
  r.flow->callRecord();
  EXPECT_EQ(r.starts, 1);
  EXPECT_EQ(r.flow->bar().tip(),
            QStringLiteral(
                "Пишу дзвінок у браузері: ви + співрозмовники. Скінчиться розмова — запис зупиниться сам"));
  EXPECT_FALSE(r.keyHeld());
  EXPECT_FALSE(r.flow->bar().callPulse());

  struct Step {
    double t;
    bool inCall;
    int stops;
  };
  // The gap at 10 ends at 12 and must not count towards the later one. The call is gone from 14:
  // at 29 that makes exactly 15 s, which is not yet enough, and at 29.5 it makes 15.5 s and the
  // recording stops.
  for (const Step& step : std::vector<Step>{
           {8, true, 0}, {10, false, 0}, {12, true, 0}, {14, false, 0}, {29, false, 0}, {29.5, false, 1}}) {
    if (!step.inCall) r.users.clear();
    if (step.inCall) r.users = {user("chrome", 20)};
    const QString toast = r.pollAt(step.t);
    EXPECT_EQ(r.stops, step.stops) << "at " << step.t;
    EXPECT_EQ(toast, step.stops ? endedToast : QString()) << "at " << step.t;
  }
  EXPECT_FALSE(r.flow->callOffer().callAuto());
}

TEST(FlowCalls, RunningRecordingIsTheCallsOnlyWhenItBeganLessThanNinetySecondsBefore) {
  struct Case {
    double age;
    int stops;
  };
  // The two ages sit on either side of the limit, measured when the call is first seen at 0: 89 s
  // makes the recording the call's own, 90 s does not.
  for (const Case& c : {Case{89, 1}, Case{90, 0}}) {
    SCOPED_TRACE(c.age);
    CallRig r;
    r.started = r.at(-c.age);
    r.users = {user("Discord", 30)};
    for (double t : {0.0, 2.0, 4.0, 6.0, 8.0}) {
      EXPECT_EQ(r.pollAt(t), "") << "a running recording is never offered";
      EXPECT_EQ(r.flow->bar().call(), "Discord");
      EXPECT_FALSE(r.keyHeld());
    }
    r.users.clear();
    // The call is gone from 10, so a stop is due at 26, the first poll more than 15 s later. Going
    // on to 30 also shows that it comes just once.
    for (double t = 10; t <= 30; t += 2) r.pollAt(t);
    EXPECT_EQ(r.stops, c.stops);
  }
}

TEST(FlowCalls, RecordingStoppedByHandLeavesNoFlagForTheNextOne) {
  CallRig r;
  r.users = {user("slack", 40)};
  r.pollAt(0);
  r.pollAt(6);
  r.flow->callRecord();
  ASSERT_TRUE(r.flow->callOffer().callAuto());
  r.started.reset();  // stopped by hand while the call goes on
  // This poll sees the call without a recording and has to drop the flag.
  r.pollAt(8);
  r.users.clear();
  r.pollAt(10);
  r.started = r.at(200);  // an ordinary meeting long after
  // Forty seconds without a call are far beyond the 15 s limit, so a flag left over from the first
  // recording would stop this one.
  for (double t = 200; t <= 240; t += 2) r.pollAt(t);
  EXPECT_EQ(r.stops, 0);
}

TEST(FlowCalls, HotKeyOnlyWithdrawsTheOfferWhileARecordingRunsOrThereIsNoRecorder) {
  for (const bool recorderThere : {true, false}) {
    SCOPED_TRACE(recorderThere);
    CallRig r;
    r.users = {user("skypeforlinux", 50)};
    r.pollAt(0);
    r.pollAt(6);
    ASSERT_TRUE(r.keyHeld());
    // Changed only after the offer is out, since a recording already running would have kept it
    // from coming.
    r.hasRecorder = recorderThere;
    if (recorderThere) r.started = r.at(6);
    r.flow->callRecord();
    EXPECT_EQ(r.starts, 0);
    EXPECT_FALSE(r.keyHeld());
    EXPECT_FALSE(r.flow->bar().callPulse());
    EXPECT_FALSE(r.flow->callOffer().callAuto());
  }
}

TEST(FlowCalls, RefusedKeyIsSilentAndSettingOffChangesNothing) {
  {
    CallRig r;
    // The service turns down this key code, so the offer must do without its key: toast and pulse
    // as usual, and no key reference kept.
    r.keys.refuse[36] = hotKeyTaken;
    r.users = {user("Viber", 60)};
    r.pollAt(0);
    EXPECT_EQ(r.pollAt(6), QStringLiteral("Почалась розмова в Viber") + offerTail);
    EXPECT_FALSE(r.flow->callKeyRef());
    EXPECT_TRUE(r.flow->bar().callPulse()) << "the bar still offers the call";
  }
  CallRig r(false);
  r.users = {user("Viber", 60)};
  for (double t : {0.0, 2.0, 4.0, 6.0, 8.0}) EXPECT_EQ(r.pollAt(t), "");
  // With detection off the microphone users are not even looked up.
  EXPECT_EQ(r.probes, 0);
  EXPECT_FALSE(r.flow->bar().call());
  EXPECT_FALSE(r.flow->callOffer().callSince());
  EXPECT_FALSE(r.keyHeld());
}

}  // namespace
}  // namespace nork
