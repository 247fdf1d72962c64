// The dictation triggers on the test's own clock: scripted presses, ticked every
// 12 ms like the real poll, against a session that only writes down what it is
// asked to do.
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include "flow/trigger_machine.h"
#include "manual_after.h"

namespace nork {
namespace {

// What the session does with the capture, as the real one does.
class RecordingHost : public FlowTriggerHost {
 public:
  // The same object the machine reads, so what begin and finish do to it here shapes what the
  // machine sees on its next tick.
  FlowCapture& capture;
  // Commands in the order they arrive. The queries cardShown, cardFocused and assistantActive
  // leave no entry, so how often the machine asks them cannot change a result.
  QStringList log;
  bool card = false;
  bool cardFocus = false;
  bool assistant = false;
  // False plays an assistant with nothing to stop: the request is still logged, but the machine
  // must not flash that it stopped one.
  bool assistantStops = true;

  explicit RecordingHost(FlowCapture& capture_) : capture(capture_) {}

  // The capture has to be on when this returns, as the machine goes on to track it. Its start is
  // stamped with wall-clock time, unrelated to the rig's clock, and no expectation reads it.
  void begin(bool handsFree) override {
    capture.begin(handsFree, QDateTime::currentDateTime());
    log << (handsFree ? "begin hands" : "begin");
  }
  void finish() override {
    capture.end();
    log << "finish";
  }
  // Leaves the capture alone on purpose of the contract: where a test expects it to be off after
  // "stop", the machine itself must have ended it.
  void stopCapture() override { log << "stop"; }
  void flash(const QString& text, double seconds) override {
    log << QString("flash %1 %2").arg(text).arg(seconds);
  }
  void playTink() override { log << "tink"; }
  bool cardShown() const override { return card; }
  // Focus counts only while the card is shown. It decides what a lone Alt does: beside an
  // unfocused card nothing starts, while in a focused one Alt dictates with mode "plain" and no
  // enter, even if the only bind says "email".
  bool cardFocused() const override { return card && cardFocus; }
  void cardInsert() override { log << "insert"; }
  bool assistantActive() const override { return assistant; }
  bool assistantStop() override {
    log << "assistant stop";
    if (assistantStops) assistant = false;
    return assistantStops;
  }
};

// Escape is scripted as one sample: held longer, every tick sees it again.
// Held input by words: ctrl, shift, opt, ropt, cmd, rcmd, esc, key (an ordinary
// key), b8 and b9 (the side buttons).
FlowInputState held(const QString& words) {
  // Starts with nothing held, so an empty string is a full release. A word not listed below is
  // silently ignored, so a misspelt one in a script acts like a key that is not pressed.
  FlowInputState in;
  for (const QString& w : words.split('+', Qt::SkipEmptyParts)) {
    if (w == "ctrl") in.flags |= flowMod::control;
    if (w == "shift") in.flags |= flowMod::shift;
    if (w == "opt") in.flags |= flowMod::option;
    // The comma keeps both assignments under the one if. The right key sets the common option flag
    // as well as its side, so it also satisfies binds that ask for either Alt.
    if (w == "ropt") in.flags |= flowMod::option, in.side |= flowSide::rightOption;
    if (w == "cmd") in.flags |= flowMod::command;
    if (w == "rcmd") in.flags |= flowMod::command, in.side |= flowSide::rightCommand;
    if (w == "esc") in.escape = true;
    // An ordinary key drops a held capture with no flash, and the trigger must be released before
    // it can start again. After Escape, by contrast, the still held trigger begins a new capture.
    if (w == "key") in.other = true;
    // Button 8 is what the bind "mouse4" answers to, and button 9 below is "mouse5".
    if (w == "b8") in.buttons << 8;
    if (w == "b9") in.buttons << 9;
  }
  return in;
}

// From `at` seconds on, `keys` is the whole held set, replacing the previous step's rather than
// adding to it. It lasts until the next step.
struct Step {
  double at;
  QString keys;
};

// The bind a timeline gets when it names none. Being "hold", it ends a long press on release; the
// "toggle" bind in the table ignores releases and ends on the next press.
const FlowBind holdBind{"ctrl_opt", "plain", false, QString("hold")};

// One scripted scene: the input, the expected log and final capture state, then the surroundings.
// The table fills it with designated initialisers, which must follow the order of declaration, so
// moving a field here breaks the cases that name it.
struct Timeline {
  const char* name;
  QList<FlowBind> binds{holdBind};
  QList<Step> script{};
  double until = 1;
  QStringList log{};
  bool on = false;
  bool hands = false;
  // Also the value expected when nothing starts, as in BusyStartsNothing, so it must match a fresh
  // capture's mode.
  QString dictMode = "plain";
  bool enter = false;
  // The world around the triggers.
  bool enabled = true;
  bool sound = true;
  bool busy = false;
  bool card = false;
  bool cardFocus = false;
  bool assistant = false;
  bool assistantStops = true;
};

// Members are built in order of declaration and refer to earlier ones: the bar needs the clock,
// the host needs the capture, and the machine needs them all. Keep the machine last. Tests change
// cfg after construction, and the machine is expected to follow it.
struct Rig {
  test::ManualAfter clock;
  QObject guard;
  FlowCfg cfg;
  BarModel bar{clock.after()};
  FlowCapture capture;
  RecordingHost host{capture};
  const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000);
  // The machine's time is the fixed start plus the manual clock, rounded to milliseconds, and its
  // delayed calls run on that same clock. Ticks and timers therefore cannot drift apart, and no
  // test waits for real time.
  FlowTriggerMachine machine{
      cfg,           bar,   capture, host, [this] { return start.addMSecs(qRound64(clock.now() * 1000)); },
      clock.after(), &guard};

  // Ticks every 12 ms up to `until`, the input following the script.
  void play(const QList<Step>& script, double until) {
    // Rounds to the nearest tick, so the last one may fall just before or after `until`: 0.1 gives
    // 8 ticks and ends at 0.096, 0.2 gives 17 and ends at 0.204. The loop adds the tick at 0.
    int ticks = qRound(until / 0.012);
    for (int i = 0; i <= ticks; ++i) {
      const double t = i * 0.012;
      // Timers due by now fire before the input is sampled, so a tick sees a tap window that has
      // already closed.
      clock.runUntil(t);
      QString keys;
      // The last step already due wins, so a script must be in ascending time. The small tolerance
      // absorbs rounding in i * 0.012. A step between ticks is seen at the next one: Escape from
      // 0.2 to 0.212 shows only at 0.204, a single sample.
      for (const Step& s : script)
        if (s.at <= t + 1e-9) keys = s.keys;
      machine.tick(held(keys));
    }
  }
};

class Triggers : public ::testing::TestWithParam<Timeline> {};

TEST_P(Triggers, Timeline) {
  const Timeline& tl = GetParam();
  Rig rig;
  // The surroundings are set before the first tick, since a script may press its trigger at time
  // 0.
  rig.cfg.binds = tl.binds;
  rig.cfg.on = tl.enabled;
  rig.cfg.sound = tl.sound;
  rig.capture.setBusy(tl.busy);
  rig.host.card = tl.card;
  rig.host.cardFocus = tl.cardFocus;
  rig.host.assistant = tl.assistant;
  rig.host.assistantStops = tl.assistantStops;

  rig.play(tl.script, tl.until);

  EXPECT_EQ(rig.host.log, tl.log);
  EXPECT_EQ(rig.capture.on(), tl.on);
  EXPECT_EQ(rig.capture.hands(), tl.hands);
  // Mode and enter outlast the end of a capture, so they can be checked even after "finish";
  // hands-free does not.
  EXPECT_EQ(rig.capture.dictMode(), tl.dictMode);
  EXPECT_EQ(rig.capture.enter(), tl.enter);
}

// Adds shift to the default bind's keys, so pressing shift later widens a running press. Its
// different mode and enter flag show which of the two binds the capture ended up with.
const FlowBind wideBind{"ctrl_opt_shift", "email", true};

// The scripted times lie on both sides of each limit. A release after 0.1 s is a tap, after 0.5 s
// a hold. A second press 0.4 s after the first release still makes a double tap, 0.7 s after is
// too late. Shift added at 0.5 s widens the press, at 1.0 s it does not. A control tap of 0.2 s
// inserts the card's text, 0.45 s does not. Each name becomes part of a test name, so it must be
// unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Flow, Triggers,
    ::testing::Values(
        Timeline{.name = "HoldIsPushToTalk",
                 .script = {{0, "ctrl+opt"}, {0.5, ""}},
                 .until = 2,
                 .log = {"begin", "finish"}},
        Timeline{.name = "SingleShortTapIsDroppedQuietlyAfterTheWindow",
                 .script = {{0, "ctrl+opt"}, {0.1, ""}},
                 .until = 2,
                 .log = {"begin", "stop"}},
        Timeline{.name = "DoubleTapGoesHandsFreeAndTheNextPressEndsIt",
                 .script =
                     {{0, "ctrl+opt"}, {0.1, ""}, {0.3, "ctrl+opt"}, {0.4, ""}, {1.5, "ctrl+opt"}, {1.6, ""}},
                 .until = 3,
                 .log = {"begin", "tink", "finish"}},
        Timeline{.name = "DoubleTapStaysHandsFree",
                 .script = {{0, "ctrl+opt"}, {0.1, ""}, {0.5, "ctrl+opt"}, {0.6, ""}},
                 .until = 3,
                 .log = {"begin", "tink"},
                 .on = true,
                 .hands = true},
        Timeline{.name = "DoubleTapWithoutSounds",
                 .script = {{0, "ctrl+opt"}, {0.1, ""}, {0.3, "ctrl+opt"}, {0.4, ""}},
                 .until = 1,
                 .log = {"begin"},
                 .on = true,
                 .hands = true,
                 .sound = false},
        Timeline{.name = "TapsTooFarApartDropTheFirstAndStartAnew",
                 .script = {{0, "ctrl+opt"}, {0.1, ""}, {0.8, "ctrl+opt"}, {1.4, ""}},
                 .until = 2,
                 .log = {"begin", "stop", "begin", "finish"}},
        Timeline{.name = "TapThenHoldKeepsOneCaptureToTheHoldsRelease",
                 .script = {{0, "ctrl+opt"}, {0.1, ""}, {0.3, "ctrl+opt"}, {0.9, ""}},
                 .until = 2,
                 .log = {"begin", "finish"}},
        Timeline{.name = "SideButtonTapIsHandsFreeAtOnce",
                 .binds = {{"mouse4", "plain", false}},
                 .script = {{0, "b8"}, {0.1, ""}},
                 .until = 0.2,
                 .log = {"begin", "tink"},
                 .on = true,
                 .hands = true},
        Timeline{.name = "SideButtonHeldIsPushToTalk",
                 .binds = {{"mouse5", "plain", false}},
                 .script = {{0, "b9"}, {0.5, ""}},
                 .until = 1,
                 .log = {"begin", "finish"}},
        Timeline{.name = "ToggleStartsHandsFreeAndReleasesDoNothing",
                 .binds = {{"ctrl_opt", "plain", false, QString("toggle")}},
                 .script = {{0, "ctrl+opt"}, {0.1, ""}, {1, "ctrl+opt"}, {1.5, ""}},
                 .until = 2,
                 .log = {"begin hands", "finish"}},
        Timeline{.name = "OrdinaryKeyWhileHeldDropsWithoutAWord",
                 .script = {{0, "ctrl+opt"}, {0.2, "ctrl+opt+key"}, {0.3, "ctrl+opt"}, {0.8, ""}},
                 .until = 2,
                 .log = {"begin", "stop"}},
        Timeline{.name = "EscapeCancelsAndTheStillHeldTriggerStartsAgain",
                 .script = {{0, "ctrl+opt"}, {0.2, "ctrl+opt+esc"}, {0.212, "ctrl+opt"}},
                 .until = 0.4,
                 .log = {"begin", "stop", "flash Скасовано 1.2", "begin"},
                 .on = true},
        Timeline{.name = "BusyStartsNothing",
                 .script = {{0, "ctrl+opt"}, {0.5, ""}, {0.6, "ctrl+opt"}, {0.7, ""}},
                 .until = 2,
                 .busy = true},
        Timeline{.name = "TurnedOffIgnoresBindsEscapeAndTheCardTap",
                 .script = {{0, "ctrl+opt"}, {0.5, "esc"}, {0.6, ""}, {0.7, "ctrl"}, {0.8, ""}},
                 .until = 1,
                 .enabled = false,
                 .card = true,
                 .assistant = true},
        Timeline{.name = "EqualWidthsGoToTheEarlierBind",
                 .binds = {{"opt", "first", false}, {"mouse4", "second", true}},
                 .script = {{0, "opt+b8"}},
                 .until = 0.1,
                 .log = {"begin"},
                 .on = true,
                 .dictMode = "first"},
        Timeline{.name = "WideningWithinTheWindowTakesTheWiderBind",
                 .binds = {holdBind, wideBind},
                 .script = {{0, "ctrl+opt"}, {0.5, "ctrl+opt+shift"}, {1.0, "ctrl+opt"}, {1.5, ""}},
                 .until = 2,
                 .log = {"begin", "finish"},
                 .dictMode = "email",
                 .enter = true},
        Timeline{.name = "WideningAfterTheWindowChangesNothing",
                 .binds = {holdBind, wideBind},
                 .script = {{0, "ctrl+opt"}, {1.0, "ctrl+opt+shift"}},
                 .until = 1.2,
                 .log = {"begin"},
                 .on = true},
        Timeline{.name = "ReleasingABaseModifierOfAWidenedPressEndsIt",
                 .binds = {holdBind, wideBind},
                 .script = {{0, "ctrl+opt"}, {0.5, "ctrl+opt+shift"}, {1.0, "opt+shift"}},
                 .until = 1.1,
                 .log = {"begin", "finish"},
                 .dictMode = "email",
                 .enter = true},
        Timeline{.name = "RightAltRunsTheSideBind",
                 .binds = {{"opt", "left", false}, {"ropt", "right", true}},
                 .script = {{0, "ropt"}},
                 .until = 0.1,
                 .log = {"begin"},
                 .on = true,
                 .dictMode = "right",
                 .enter = true},
        Timeline{.name = "LeftAltRunsThePlainBind",
                 .binds = {{"opt", "left", false}, {"ropt", "right", true}},
                 .script = {{0, "opt"}},
                 .until = 0.1,
                 .log = {"begin"},
                 .on = true,
                 .dictMode = "left"},
        Timeline{.name = "AltIsNoTriggerBesideAnUnfocusedCard",
                 .script = {{0, "opt"}, {0.5, ""}},
                 .until = 1,
                 .card = true},
        Timeline{.name = "AltDictatesIntoTheFocusedCard",
                 .binds = {{"ctrl_opt", "email", true}},
                 .script = {{0, "opt"}, {0.5, ""}},
                 .until = 1,
                 .log = {"begin", "finish"},
                 .card = true,
                 .cardFocus = true},
        Timeline{.name = "ControlTapPutsTheCardTextIn",
                 .script = {{0, "ctrl"}, {0.2, ""}},
                 .until = 0.5,
                 .log = {"insert"},
                 .card = true},
        Timeline{.name = "ControlHeldTooLongPutsNothingIn",
                 .script = {{0, "ctrl"}, {0.45, ""}},
                 .until = 1,
                 .card = true},
        Timeline{.name = "ControlWithAKeyPutsNothingIn",
                 .script = {{0, "ctrl"}, {0.1, "ctrl+key"}, {0.15, "ctrl"}, {0.2, ""}},
                 .until = 0.5,
                 .card = true},
        Timeline{.name = "ControlWithShiftPutsNothingIn",
                 .script = {{0, "ctrl"}, {0.1, "ctrl+shift"}, {0.15, "ctrl"}, {0.2, ""}},
                 .until = 0.5,
                 .card = true},
        Timeline{.name = "EscapeStopsTheSpeakingAssistant",
                 .script = {{0, "esc"}, {0.05, ""}},
                 .until = 0.1,
                 .log = {"assistant stop", "flash Бревуса зупинено 1.2"},
                 .assistant = true},
        Timeline{.name = "EscapeWithNothingToStopSaysNothing",
                 .script = {{0, "esc"}, {0.012, ""}},
                 .until = 0.1,
                 .log = {"assistant stop"},
                 .assistant = true,
                 .assistantStops = false},
        Timeline{.name = "EscapeWithNoCaptureAndNoAssistantDoesNothing",
                 .script = {{0, "esc"}, {0.1, ""}},
                 .until = 0.2}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar follows the captures: listening when hands-free, back to "main" when
// a lone tap is dropped, exactly when its window closes and not before.
TEST(FlowTriggers, SingleTapKeepsTheCaptureForItsWindowOnly) {
  Rig rig;
  rig.cfg.binds = {holdBind};
  rig.play({{0, "ctrl+opt"}, {0.1, ""}}, 0.6);
  // Half a second after the release the capture still runs, because a second tap could yet turn it
  // hands-free.
  EXPECT_TRUE(rig.capture.on());
  EXPECT_EQ(rig.bar.mode(), "main");
  // The bar already shows "main", so it is moved away by hand; otherwise the check below would
  // pass even if the drop never reset it.
  rig.bar.mode.set("listen");
  // Only the clock moves here, with no tick, so the drop has to come from the machine's own timer.
  rig.clock.runUntil(0.75);
  EXPECT_FALSE(rig.capture.on());
  EXPECT_EQ(rig.bar.mode(), "main");
  EXPECT_EQ(rig.host.log, QStringList({"begin", "stop"}));
}

TEST(FlowTriggers, HandsFreeShowsListening) {
  Rig rig;
  // A side button needs no second tap, so one short press is enough to reach hands-free.
  rig.cfg.binds = {{"mouse4", "plain", false}};
  rig.play({{0, "b8"}, {0.1, ""}}, 0.2);
  EXPECT_EQ(rig.bar.mode(), "listen");
  EXPECT_TRUE(rig.bar.hands());
}

TEST(FlowTriggers, PressedBindsWidestFirstTiesInOrder) {
  Rig rig;
  // Right Alt satisfies "opt", "ropt" and "ctrl_opt" together. "fn" is not held and must be
  // missing from the result.
  rig.cfg.binds = {{"opt", "a", false},
                   {"mouse4", "b", false},
                   {"ctrl_opt", "c", false},
                   {"fn", "d", false},
                   {"ropt", "e", false}};
  QStringList order;
  for (const auto& [b, w] : rig.machine.pressedBinds(held("ctrl+ropt+b8")))
    order << QString("%1:%2").arg(b.dictMode).arg(w);
  // "ropt" is one key but weighs 2, which is how it beats plain "opt" when right Alt is pressed.
  // Equal weights keep the order of the binds: c before e, a before b.
  EXPECT_EQ(order, QStringList({"c:2", "e:2", "a:1", "b:1"}));
}

}  // namespace
}  // namespace nork
