// One dictation from its capture to its text, with the samples handed in, a
// loopback stand-in for the speech server and a stand-in AI tool: which edit
// ran for a mode and a length, where the text went, and what the history
// kept; the captures too short or too quiet to keep; the cue and the level.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "flow/dictation_session.h"
#include "flow/edit_styles.h"
#include "flow/flow_audio.h"
#include "flow/flow_history.h"
#include "flow/flow_paths.h"
#include "flow/speech_server.h"
#include "flow/wav_writer.h"
#include "hub_stub.h"
#include "manual_after.h"
#include "record_printers.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::HubReply;
using test::HubStub;
using test::StandIn;

// One paste() call as the host received it; the list of these shows both what was pasted and how
// often.
struct Pasted {
  QString text;
  bool enter = false;
};

// The four arguments of one cardShow() call. FakeHost fills in all of them, so the defaults here
// do not show up in a recorded entry.
struct Shown {
  QString text;
  QString title;
  bool enter = true;
  std::optional<PasteWindow> target;
};

// Stands in for everything the session asks of the program around it. The fields from micError to
// selection are answers a test sets beforehand; the counters and lists from starts to pasted are
// what the session did. Nothing here acts on its own, so a test reads a session's decision
// straight from these records.
class FakeHost : public FlowSessionHost {
 public:
  std::optional<QString> micStart() override {
    // The attempt is counted even when micError makes it fail. An empty optional tells the session
    // that the microphone is running.
    ++starts;
    return micError;
  }
  QList<float> micStop() override {
    ++stops;
    return frames;
  }
  float micLevel() const override { return level; }
  std::optional<PasteWindow> front() const override { return frontWindow; }
  void flash(const QString& text, double seconds) override { toasts.append({text, seconds}); }
  void play(const QString& sound) override { sounds.append(sound); }
  bool cardShown() const override { return card; }
  bool cardFocused() const override { return cardFocus; }
  void cardOrderOut() override {
    // Unlike the other recorded calls, this one changes an answer too: cardShown() is false from
    // here on, so a test that needs the card open again has to set it again.
    card = false;
    ++orderedOut;
  }
  void cardShow(const QString& text, const QString& title, bool enter,
                std::optional<PasteWindow> target) override {
    // Only records the call and leaves `card` as it was, so an answer shown in one case does not
    // turn the next dictation into a revision of the card.
    shown.append({text, title, enter, target});
  }
  void cardRevise(const QString& instruction) override { revised.append(instruction); }
  void brevus(const QString& text) override { spoken.append(text); }
  void brevusStop() override { ++brevusStops; }
  void taskStart(const QByteArray& wav) override { tasks.append(wav); }
  void paste(const QString& text, bool enter) override { pasted.append({text, enter}); }
  QString copySelection() override {
    // The tests read `copies` without this lock, after dictate() has seen the capture stop being
    // busy; a read while a command is still running would need the lock.
    QMutexLocker lock(&mutex);
    ++copies;
    return selection;
  }

  std::optional<QString> micError;
  QList<float> frames;
  float level = 0;
  std::optional<PasteWindow> frontWindow = PasteWindow{77, 4242, QStringLiteral("Telegram — робочий")};
  bool card = false;
  bool cardFocus = false;
  QString selection;

  // Forgets what was seen, between the cases of a table.
  void reset() {
    // Clears the records but leaves the answers alone: micError, frames, level, frontWindow, card,
    // cardFocus and selection carry over into the next case unless it sets them itself.
    starts = stops = orderedOut = brevusStops = copies = 0;
    toasts.clear();
    sounds.clear();
    shown.clear();
    revised.clear();
    spoken.clear();
    tasks.clear();
    pasted.clear();
  }

  int starts = 0, stops = 0, orderedOut = 0, brevusStops = 0, copies = 0;
  QList<QPair<QString, double>> toasts;
  QStringList sounds;
  QList<Shown> shown;
  QStringList revised;
  QStringList spoken;
  QList<QByteArray> tasks;
  QList<Pasted> pasted;
  QMutex mutex;
};

// `samples` of a tone whose loudest sample is `peak`.
QList<float> tone(qsizetype samples, float peak = 0.5f) {
  // An empty request gives an empty list; the guard below keeps samples / 2 from indexing into it.
  // For tone(5600) the exact peak lands at index 2800, and as it is negative, `peak` has to be
  // read as a magnitude.
  QList<float> out(samples);
  for (qsizetype i = 0; i < samples; ++i) out[i] = peak * float(std::sin(double(i) * 0.3));
  // The loudest sample exactly, whatever the sine reached.
  if (samples) out[samples / 2] = -peak;
  // Keeps rounding in the sine product from lifting a sample above `peak`, which matters where a
  // test sits right at a loudness limit, as with 0.006.
  for (float& s : out) s = std::clamp(s, -peak, peak);
  return out;
}

// A whole session wired to fakes, with the scheduled work on a hand-driven clock. Members are
// destroyed in reverse order, so the session goes before the host, capture, bar, cfg, clock and
// temporary home it was built with; keep it declared last. The cases change cfg after the session
// is built and expect the change to count, so it must not be swapped for a copy.
class DictationSession : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    ASSERT_TRUE(makeFlowAudioDir());
    speech.on("/", HubReply::json(QJsonObject{}));
    // The default transcript has three words, one short of what gets polished, so tests that
    // install no AI tool can expect these words back unedited.
    heard(QStringLiteral("раз два три"));
    cfg.dictionary = {};
  }

  // Sets the reply for the recognitions that follow; a test calls it again to have the next
  // dictation say something else.
  void heard(const QString& raw) { speech.on("/inference", HubReply::json(QJsonObject{{"text", raw}})); }

  StandIn ai(const QJsonObject& step) { return StandIn::install(globals().claude, {step}); }

  // The trigger goes down, or up again.
  void press() { capture.press(QDateTime::currentDateTime(), 2, "ctrl_opt", "hold"); }

  // A held capture of `frames`, to its end.
  void dictate(const QList<float>& frames) {
    // The order follows a real hold: key down, capture begun, key up, capture finished. The frames
    // can be set after begin() because the host hands them out only in micStop(). The wait runs in
    // real time and does not move the manual clock, so delayed work such as the listening cue
    // stays pending. A failed ASSERT here leaves dictate() but not the test that called it.
    press();
    session.begin(false);
    host.frames = frames;
    capture.release();
    session.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture.busy(); }, 60000)) << "still processing";
  }

  QStringList clips() const { return QDir(flowAudioDir()).entryList(QDir::Files); }

  test::TempHome home;
  test::ManualAfter clock;
  HubStub speech;
  FlowCfg cfg;
  BarModel bar{clock.after()};
  FlowCapture capture;
  FakeHost host;
  FlowSession session{cfg, bar, capture, std::make_shared<WhisperSrv>(speech.port()), host, clock.after()};
};

// Mode × length × AI: which edit ran, what the text became and where it went,
// and the history's record of it.
TEST_F(DictationSession, ModesRouteTheText) {
  // The edit names the prompt the AI tool must have received, with `none` meaning the tool was not
  // run at all. The sink is the one host call that must have got the text; `lost` means that none
  // of them did.
  enum Edit { none, polish, style, command };
  enum Sink { paste, card, revise, assistant, lost };
  struct Case {
    const char* name;
    QString mode;
    QString raw;
    bool ai;
    bool cardOpen;
    bool toolFails;
    Edit edit;
    Sink sink;
    QString text;  // the final text
    // The mode the history must hold. It equals `mode` except where an open card takes the words,
    // which is kept as "refine" whatever mode was chosen.
    QString recorded;
  };
  const QString answer = QStringLiteral("Готовий текст від ШІ, друже.");
  const QList<Case> cases{
      {"three words are not polished", "plain", "раз два три", true, false, false, none, paste, "раз два три",
       "plain"},
      {"four words are polished", "plain", "раз два три чотири", true, false, false, polish, paste, answer,
       "plain"},
      {"no polish with the AI off", "plain", "раз два три чотири", false, false, false, none, paste,
       "раз два три чотири", "plain"},
      {"an unknown mode is plain", "щось", "раз два три чотири", true, false, false, polish, paste, answer,
       "щось"},
      {"two words keep their style", "style:biz", "раз два", true, false, false, none, paste, "раз два",
       "style:biz"},
      {"three words are restyled", "style:biz", "раз два три", true, false, false, style, paste, answer,
       "style:biz"},
      {"a missing style is neither styled nor polished", "style:немає", "раз два три чотири п'ять", true,
       false, false, none, paste, "раз два три чотири п'ять", "style:немає"},
      {"a command shows its answer in the card", "cmd", "перекласти англійською", true, false, false, command,
       card, answer, "cmd"},
      {"a command without an answer", "cmd", "перекласти англійською", true, false, true, command, lost, "",
       "cmd"},
      {"the assistant hears the words as said", "brevus", "який сьогодні день тижня", true, false, false,
       none, assistant, "який сьогодні день тижня", "brevus"},
      {"an open card is revised, whatever the mode", "cmd", "коротше і без води", true, true, false, none,
       revise, "коротше і без води", "refine"},
  };
  // Appended last so that the style case can build its expected prompt from cfg.styles.last(). The
  // "style:немає" case relies on no style having that id.
  cfg.styles.append(FlowStyle("biz", "Діловий", "Пиши офіційно."));
  int records = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A failing tool gives no output and 1 in place of 0. The good answer ends in a newline that
    // the expected text lacks, so the cases also check that it is trimmed away.
    QJsonObject step = StandIn::step(c.toolFails ? QString() : answer + "\n", c.toolFails ? 1 : 0);
    StandIn tool = ai(step);
    host.reset();
    host.card = c.cardOpen;
    // Set together with `card`, because words go into an open card only when the user is in it; an
    // open card without focus is put away when the capture begins.
    host.cardFocus = c.cardOpen;
    host.selection = QStringLiteral("Виділений абзац — «лапки»");
    cfg.ai = c.ai;
    capture.choose(c.mode, true);
    heard(c.raw);

    dictate(tone(16000));

    const QList<test::StandInCall> calls = tool.calls();
    switch (c.edit) {
      case none:
        EXPECT_TRUE(calls.isEmpty());
        break;
      case polish:
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].argv.value(1), flowPolish);
        break;
      case style:
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].argv.value(1), flowStylePrompt(cfg.styles.last()));
        break;
      case command:
        // A command is the one edit that also sends the selection: the spoken words and the copied
        // text travel together on the tool's standard input, while the fixed prompt stays in the
        // arguments.
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].argv.value(1), flowCommand);
        EXPECT_EQ(calls[0].argv.last(), "haiku");
        EXPECT_EQ(QString::fromUtf8(calls[0].stdinData),
                  flowCommandInput(c.raw, QStringLiteral("Виділений абзац — «лапки»")));
        break;
    }
    // The selection is copied once for a command and not at all otherwise, so plain, styled and
    // assistant dictations leave the front program's selection alone.
    EXPECT_EQ(host.copies, c.edit == command ? 1 : 0);
    EXPECT_EQ(host.pasted.size(), c.sink == paste ? 1 : 0);
    if (c.sink == paste) {
      EXPECT_EQ(host.pasted[0].text, c.text);
      EXPECT_TRUE(host.pasted[0].enter);
    }
    EXPECT_EQ(host.shown.size(), c.sink == card ? 1 : 0);
    if (c.sink == card) {
      EXPECT_EQ(host.shown[0].text, c.text);
      EXPECT_EQ(host.shown[0].title, "Nork AI · Команда");
      EXPECT_FALSE(host.shown[0].enter);
      // The card must remember the window that was in front, here 77 from FakeHost's default, so
      // that its text can still be tied to that program.
      ASSERT_TRUE(host.shown[0].target);
      EXPECT_EQ(host.shown[0].target->window, 77u);
    }
    EXPECT_EQ(host.revised, c.sink == revise ? QStringList{c.text} : QStringList());
    EXPECT_EQ(host.spoken, c.sink == assistant ? QStringList{c.text} : QStringList());
    EXPECT_EQ(bar.mode(), "main");

    const QList<QJsonObject> history = flowHistory();
    // The history is not cleared between cases, so it grows by one each time, a failed command
    // included. The newest record comes first, which is why first() is the one just made.
    ASSERT_EQ(history.size(), ++records);
    const QJsonObject r = history.first();
    EXPECT_EQ(r["mode"].toString(), c.recorded);
    EXPECT_EQ(r["cmd"].toBool(), c.recorded == "cmd");
    EXPECT_EQ(r["raw"].toString(), c.raw);
    EXPECT_EQ(r["text"].toString(), c.text);
    // A failed edit still leaves a full record: the recognised words stay in `raw`, while `text`
    // is empty and the word count is 0.
    if (c.sink == lost) {
      EXPECT_EQ(r["status"].toString(), "error");
      EXPECT_EQ(r["error"].toString(), "Нічого не розпізнав");
      EXPECT_EQ(r["words"].toInt(), 0);
      ASSERT_EQ(host.toasts.size(), 1);
      EXPECT_EQ(host.toasts[0], qMakePair(QStringLiteral("Не вийшло — запис збережено в Nork"), 3.0));
    } else {
      EXPECT_EQ(r["status"].toString(), "ok");
      EXPECT_FALSE(r.contains("error"));
      // Words are counted in the final text, not in what was said: four spoken words polished into
      // "Готовий текст від ШІ, друже." are recorded as 5.
      EXPECT_EQ(r["words"].toInt(), c.text.split(' ', Qt::SkipEmptyParts).size());
      EXPECT_TRUE(host.toasts.isEmpty());
    }
  }
}

TEST_F(DictationSession, RecordAndClipOfAKeptCapture) {
  // A leftover name that begin() must replace with the title of the window in front, as the
  // record's "app" shows further down.
  capture.setApp(QStringLiteral("стара назва"));
  // The spaces tell two clean-ups apart: `raw` loses only those at the ends and keeps the three in
  // the middle, while `text` has each run reduced to one.
  heard(QStringLiteral("  добрий   день  "));
  cfg.ai = false;
  const QList<float> frames = tone(20000);  // 1.25 s
  dictate(frames);

  const QList<QJsonObject> history = flowHistory();
  ASSERT_EQ(history.size(), 1);
  const QJsonObject r = history[0];
  const QString id = r["id"].toString();
  // Eight digits, six digits and four uppercase hex digits. The same id names the clip, so a
  // record and its file can be matched by name alone.
  EXPECT_TRUE(QRegularExpression("^\\d{8}-\\d{6}-[0-9A-F]{4}$").match(id).hasMatch()) << id.toStdString();
  EXPECT_TRUE(
      QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(r["at"].toString()).hasMatch());
  EXPECT_EQ(r["secs"].toDouble(), 1.3);
  EXPECT_EQ(r["app"].toString(), "Telegram — робочий");
  EXPECT_EQ(r["audio"].toString(), id + ".wav");
  EXPECT_EQ(r["raw"].toString(), "добрий   день");
  EXPECT_EQ(r["text"].toString(), "добрий день");
  EXPECT_EQ(r["words"].toInt(), 2);
  // Only the closing sound is heard: the manual clock is not run here, so the cue due 0.2 s into
  // the capture does not play.
  EXPECT_EQ(host.sounds, QStringList{"Pop"});

  QFile clip(flowAudioDir() + "/" + id + ".wav");
  ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
  EXPECT_EQ(clip.readAll(), wavData(frames));
  // Readable and writable by the owner and nobody else. Qt reports the owner's rights a second
  // time as those of the current user, hence the four flags.
  EXPECT_EQ(clip.permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

  const QList<test::HubRequest> sent = speech.requestsTo("/inference");
  ASSERT_EQ(sent.size(), 1);
  // The server receives the same WAV bytes that were saved, so a kept clip is exactly what was
  // recognised.
  EXPECT_TRUE(sent[0].body.contains(wavData(frames)));
}

TEST_F(DictationSession, NoEngineKeepsTheClipAndSaysSo) {
  // Nothing listens there and no server program is installed.
  FlowSession alone(cfg, bar, capture, std::make_shared<WhisperSrv>(1), host, clock.after());
  // A hands-free capture needs no press or release around it. The 8000 samples below are half a
  // second, long enough to be kept.
  alone.begin(true);
  host.frames = tone(8000);
  alone.finish();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !capture.busy(); }, 60000));

  const QList<QJsonObject> history = flowHistory();
  ASSERT_EQ(history.size(), 1);
  const QJsonObject r = history[0];
  EXPECT_EQ(r["status"].toString(), "error");
  EXPECT_EQ(r["error"].toString(), "Рушій розпізнавання недоступний");
  EXPECT_EQ(r["text"].toString(), "");
  EXPECT_EQ(r["words"].toInt(), 0);
  // The key is missing rather than empty: recognition did not take place, unlike a failed edit,
  // which keeps the words that were heard.
  EXPECT_FALSE(r.contains("raw"));
  EXPECT_EQ(clips(), QStringList{r["audio"].toString()});
  ASSERT_EQ(host.toasts.size(), 1);
  EXPECT_EQ(host.toasts[0].first, "Не вийшло — запис збережено в Nork");
  EXPECT_TRUE(host.pasted.isEmpty());
}

// Too short or too quiet: a toast, and no clip, record or recognition.
TEST_F(DictationSession, ShortAndSilentCapturesAreDropped) {
  struct Case {
    qsizetype samples;
    float peak;
    QString toast;  // empty: kept
  };
  // At 16000 samples a second the shortest kept capture is 5600 samples, or 0.35 s, and the
  // loudest sample must be above 0.006, not equal to it. The last case fails both rules and gets
  // the message about length, so length is judged first.
  const QList<Case> cases{
      {5599, 0.5f, "Затисніть і говоріть"},
      {5600, 0.5f, ""},
      {16000, 0.006f, "Нічого не почув — перевірте мікрофон"},
      {16000, 0.0061f, ""},
      {0, 0.0f, "Затисніть і говоріть"},
  };
  int kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 samples, peak %2").arg(c.samples).arg(c.peak).toStdString());
    host.toasts.clear();
    // Starts from the listening look, so that finding "main" afterwards proves the session put it
    // back, for dropped captures as well as kept ones.
    bar.mode.set("listen");
    dictate(tone(c.samples, c.peak));
    EXPECT_EQ(bar.mode(), "main");
    if (!c.toast.isEmpty()) {
      ASSERT_EQ(host.toasts.size(), 1);
      EXPECT_EQ(host.toasts[0], qMakePair(c.toast, 1.8));
    } else {
      ++kept;
      EXPECT_TRUE(host.toasts.isEmpty());
    }
    // History, clips and requests must all follow the same count; a dropped capture that left any
    // one of the three behind would show up here.
    EXPECT_EQ(flowHistory().size(), kept);
    EXPECT_EQ(clips().size(), kept);
    EXPECT_EQ(speech.requestsTo("/inference").size(), kept);
  }
}

TEST_F(DictationSession, TaskRecordingGoesToTheQuickTask) {
  capture.choose("task", false);
  const QList<float> frames = tone(12000);
  dictate(frames);
  ASSERT_EQ(host.tasks.size(), 1);
  EXPECT_EQ(host.tasks[0], wavData(frames));
  EXPECT_FALSE(capture.busy());
  EXPECT_EQ(bar.mode(), "main");
  // The task is handed over without waiting for its clip, so the file may appear a little after
  // the capture stops being busy.
  EXPECT_TRUE(QTest::qWaitFor([&] { return clips().size() == 1; }));
  EXPECT_TRUE(flowHistory().isEmpty());
  EXPECT_TRUE(speech.requestsTo("/inference").isEmpty());

  // With the card open the same press revises the card instead.
  host.card = host.cardFocus = true;
  heard("додай висновок");
  dictate(frames);
  // Still the one task from before: the focused card outranks the chosen "task" mode, and the
  // words go through recognition and into the history as a revision.
  EXPECT_EQ(host.tasks.size(), 1);
  EXPECT_EQ(host.revised, QStringList{"додай висновок"});
  ASSERT_EQ(flowHistory().size(), 1);
  EXPECT_EQ(flowHistory()[0]["mode"].toString(), "refine");
}

// A task recording's clip is written off the main thread; the session that
// goes at quit waits for it instead of leaving half a file behind.
TEST_F(DictationSession, ATaskClipIsWholeOnDiskOnceTheSessionIsGone) {
  auto own = std::make_unique<FlowSession>(cfg, bar, capture, std::make_shared<WhisperSrv>(speech.port()),
                                           host, clock.after());
  capture.choose("task", false);
  // Two minutes: long enough that its write is still going when the session goes.
  const QList<float> frames = tone(16000 * 120);
  press();
  own->begin(false);
  host.frames = frames;
  capture.release();
  own->finish();
  // Destroying the session is the step under test. The file is looked at right after it with no
  // waiting, so the destructor itself must have seen the write through. The comparison of sizes
  // would reveal a file cut short.
  own.reset();
  const QStringList written = clips();
  ASSERT_EQ(written.size(), 1);
  EXPECT_EQ(QFileInfo(flowAudioDir() + "/" + written[0]).size(), wavData(frames).size());
}

TEST_F(DictationSession, BeginFailsWithTheMicrophonesMessage) {
  host.micError = QStringLiteral("Мікрофон недоступний");
  session.begin(true);
  EXPECT_FALSE(capture.on());
  ASSERT_EQ(host.toasts.size(), 1);
  EXPECT_EQ(host.toasts[0], qMakePair(QStringLiteral("Мікрофон недоступний"), 4.0));
  session.finish();
  // A start that failed leaves nothing to end, so finish() must not stop a microphone that did not
  // start.
  EXPECT_EQ(host.stops, 0);
}

// The microphone fails after the capture began (the sound server was away):
// the user reads why, a capture that heard too little ends as if it never
// began, and one that heard enough is still a dictation.
TEST_F(DictationSession, AMicrophoneLostMidwayEndsTheCapture) {
  struct Case {
    const char* name;
    qsizetype heard;
    bool dictated;
  };
  const QString why = QStringLiteral("Мікрофон: немає звʼязку зі звуковим сервером");
  // 5599 samples is one below the shortest kept capture. It must be dropped without the usual
  // advice to hold the key, since the lost microphone has already been explained.
  for (const Case& c : {Case{"nothing heard", 0, false}, Case{"a slip of the key", 5599, false},
                        Case{"enough heard", 16000, true}}) {
    SCOPED_TRACE(c.name);
    host.reset();
    host.frames = tone(c.heard);
    capture.choose("plain", false);
    press();
    session.begin(false);
    ASSERT_TRUE(capture.on());
    // Ends the capture by itself with the frames heard so far, without a release or finish(). The
    // reason has to be the first toast, ahead of anything the dictation may add later.
    session.micFailed(why);
    EXPECT_FALSE(capture.on());
    ASSERT_FALSE(host.toasts.isEmpty());
    EXPECT_EQ(host.toasts[0], qMakePair(why, 4.0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !capture.busy(); }, 60000)) << "still processing";
    EXPECT_EQ(bar.mode(), "main");
    if (c.dictated) {
      ASSERT_EQ(host.pasted.size(), 1);
      EXPECT_EQ(host.pasted[0].text, "раз два три");
    } else {
      EXPECT_TRUE(host.pasted.isEmpty());
      EXPECT_EQ(host.toasts.size(), 1) << "nothing but the reason";
    }
    // The release after it finds nothing to end.
    capture.release();
    session.finish();
    // The count is the same as before the late finish(), so the words are not pasted a second time
    // when the user lets go of the key.
    EXPECT_EQ(host.pasted.size(), c.dictated ? 1 : 0);
    // A failure word between captures is only told.
    host.reset();
    session.micFailed(why);
    EXPECT_EQ(host.stops, 0);
    EXPECT_EQ(host.toasts.size(), 1);
  }
}

// The listening cue 0.2 s in: only for a press still held or a hands-free
// capture, and only for the capture that asked for it.
TEST_F(DictationSession, ListeningCueAndLevel) {
  struct Case {
    const char* name;
    bool handsFree;
    // False means the key goes up before the cue is due. That silences the cue in the tap case but
    // not in the hands-free one, which does not depend on the key.
    bool heldAtCue;
    bool sound;
    bool cue;
  };
  const QList<Case> cases{
      {"held", false, true, true, true},
      {"tap released early", false, false, true, false},
      {"hands-free", true, false, true, true},
      {"quiet settings", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.sounds.clear();
    bar.mode.set("main");
    cfg.sound = c.sound;
    press();
    session.begin(c.handsFree);
    EXPECT_TRUE(capture.on());
    EXPECT_EQ(bar.hands(), c.handsFree);
    if (!c.heldAtCue) capture.release();
    host.level = 0.25f;
    // Just short of the 0.2 s cue; the next step goes to 0.21, just past it. The new level must
    // reach the bar within that same 0.02 s, so the level has to be read often enough for a
    // reading to fall between the two. Times count from clock.now() because the clock keeps
    // running from case to case.
    clock.runUntil(clock.now() + 0.19);
    EXPECT_EQ(bar.mode(), "main");
    EXPECT_EQ(bar.level(), 0.25f);
    host.level = 0.5f;
    clock.runUntil(clock.now() + 0.02);
    EXPECT_EQ(bar.mode(), c.cue ? "listen" : "main");
    EXPECT_EQ(host.sounds, c.cue && c.sound ? QStringList{"Tink"} : QStringList());
    EXPECT_EQ(bar.level(), 0.5f);
    // Ends the capture without finish(), so nothing is recognised or kept, and leaves it idle for
    // the next case.
    session.stopCapture();
    capture.end();
    capture.release();
    host.level = 0.75f;
    clock.runUntil(clock.now() + 1);
    EXPECT_EQ(bar.level(), 0.5f) << "the level stops with the capture";
  }
  // Neither a cue nor a level reading is left scheduled once the last capture has ended.
  EXPECT_EQ(clock.pending(), 0u);
}

TEST_F(DictationSession, BeginLooksAtTheCardAndTheAssistant) {
  // An open card the user is not in goes away; the text is for the program in front.
  host.card = true;
  host.cardFocus = false;
  session.begin(false);
  EXPECT_EQ(host.orderedOut, 1);
  EXPECT_EQ(capture.app(), "Telegram — робочий");
  session.stopCapture();
  capture.end();

  // Dictating into the focused card keeps the name of the program before it.
  host.card = host.cardFocus = true;
  // This window has the program's own name. It must not become the dictation's target while the
  // user is in the card, so the earlier name stands.
  host.frontWindow = PasteWindow{5, 0, "nork"};
  session.begin(false);
  EXPECT_EQ(host.orderedOut, 1);
  EXPECT_EQ(capture.app(), "Telegram — робочий");
  session.stopCapture();
  capture.end();

  // The assistant stops talking before it is spoken to.
  host.card = false;
  // With no window in front the name becomes empty rather than staying at the old one. cardFocus
  // is still true here, so focus without a shown card must not count as dictating into it.
  host.frontWindow.reset();
  capture.choose("brevus", false);
  session.begin(true);
  EXPECT_EQ(host.brevusStops, 1);
  EXPECT_EQ(capture.app(), "");
}

TEST(DictationPrompt, TheDictionaryBecomesThePrompt) {
  struct Case {
    QStringList dictionary;
    QString prompt;
  };
  QStringList many;
  for (int i = 1; i <= 81; ++i) many.append(QStringLiteral("слово%1").arg(i));
  QStringList first80 = many.mid(0, 80);
  // An entry gives the part after its last arrow, trimmed: "а→б → Захар Беркут" gives "Захар
  // Беркут". Entries with nothing left are skipped, and with none at all there is no prompt. The
  // list stops at 80, so "слово81" is left out; blank entries do not use up places, as the last
  // case shows.
  const QList<Case> cases{
      {{}, ""},
      {{" \t ", "кінець →", "→  "}, ""},
      {{"норк → Nork", "а→б → \tЗахар Беркут\t", "  Київ  "}, "Словник: Nork, Захар Беркут, Київ."},
      {many, "Словник: " + first80.join(", ") + "."},
      {QStringList{" ", " "} + many, "Словник: " + first80.join(", ") + "."},
  };
  for (const Case& c : cases)
    EXPECT_EQ(flowDictionaryPrompt(c.dictionary), c.prompt) << c.dictionary.join("|").toStdString();
}

TEST(DictationSecs, RoundedToTenthsHalvesUp) {
  // Samples are divided by 16000 and rounded: 5600 is 0.35 and gives 0.4, 20000 is 1.25 and gives
  // 1.3, while 19999 falls just under the half and gives 1.2.
  const QList<QPair<qsizetype, double>> cases{{0, 0.0},     {5600, 0.4}, {20000, 1.3},  {19999, 1.2},
                                              {15999, 1.0}, {2400, 0.2}, {160000, 10.0}};
  for (const auto& [samples, secs] : cases) EXPECT_EQ(flowSecs(samples), secs) << samples;
}

}  // namespace
}  // namespace nork
