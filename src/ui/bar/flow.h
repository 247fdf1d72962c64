#pragma once

// The one controller behind the floating bar: it owns the bar's settings, its
// model and its windows, starts the bar's timers, and shows the program's toast
// beside the bar. The program's desk tools (app/desk_tools) make the one the
// program runs.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/need.h"
#include "flow/bar_model.h"
#include "flow/call_offer.h"
#include "flow/call_probe.h"
#include "flow/flow_after.h"
#include "flow/flow_capture.h"
#include "flow/flow_cfg.h"
#include "flow/flow_mic.h"
#include "flow/speech_server.h"
#include "platform/global_hotkeys.h"
#include "platform/paste_desk.h"
#include "ui/bar/flow_panel.h"
#include "ui/kit/desk_tool.h"

class QLabel;
class QThread;
class QTimer;

namespace nork {

class Flow;
class Recorder;
class TaskDictation;
class FlowDictation;
struct FlowTriggerRig;
struct FlowDictationRig;
class ScreenRec;
class VoiceBridge;
class AICard;
class CamBubble;
class FloatingHold;
struct TourStep;
struct HelpCols;

// What the bar needs of the program and of the other desk tools; each is
// given, none has an empty default.
struct FlowNeeds {
  // Brings the main window to the front.
  Need<void()> openMain;
  // Opens the main window's settings sheet.
  Need<void()> openSettings;
  // A screenshot or screen video was filed into a meeting: the views that
  // list the meeting's files read them again.
  Need<void()> filed;
  // A spoken task's recording (a WAV file's bytes) for the quick task.
  Need<void(const QByteArray& wav)> startTask;
  // Runs `then` once no prompt of the program waits for the person (the hub
  // login of a start), at once when none does: the bar's keys panel and tour
  // come one thing at a time.
  Need<void(std::function<void()> then)> whenFree;
  // The tiles the other desk tools answer; the bar folds before each. None
  // for a bar alone.
  QList<BarTile> tiles;
};

// Stand-ins a test gives for what the bar reaches outside the program; an
// empty member is the real thing.
struct FlowSeams {
  // The local speech server.
  std::shared_ptr<WhisperSrv> srv;
  // Call detection's outside world.
  FlowCallSeams calls;
  // Makes, with the controller, the session its triggers and tiles drive in
  // place of the real one that start() makes.
  std::function<std::unique_ptr<FlowDictation>(Flow&)> dictation;
};

// Whether `newer` is a later figure of the progress notice `older`: both
// end in a percentage and say the same before it.
bool sameProgress(QStringView older, QStringView newer);

class Flow : public QObject, public DeskTool {
  Q_OBJECT
 public:
  // Reads flow.json once and writes nothing, nor touches the screen: an
  // upgrade of the file waits for start(), so a picture switch that makes
  // the bar's views leaves the data folders alone. Tests make their own with
  // a clock of their own. `recorder`: the meeting recorder, observed only;
  // none for a bar alone.
  Flow(FlowAfter after, Recorder* recorder, FlowNeeds needs, FlowSeams seams = {});
  ~Flow() override;

  // Once, when the program has launched: the clips' folder and its purge, the
  // model's wiring, the bar's window and the timers. Later calls do nothing
  // until stop().
  void start() override;
  bool started() const { return started_; }
  // The program object that started the bar is going: the polls end and the
  // bar hides, so nothing runs for a program that is no more.
  void stop();
  // The program ends: a running video is finished and filed, waited for
  // until `deadline`, and the bar stops.
  void finish(QDeadlineTimer deadline) override;
  // The offered call's key, and the settings sheet's button of the tour.
  QList<DeskKey> hotKeys() override;
  QList<SettingsBlock> settingsBlocks() override;
  // The bar's own tiles.
  QList<BarTile> barTiles() override;
  // What the bar shows: its own tiles and those the other tools offer.
  QList<BarTile> tiles();
  // What the quick task asks of the bar's dictation; there from the start.
  TaskDictation& taskDictation();
  // A spoken task was recorded: it goes to the quick task.
  void startTask(const QByteArray& wav);

  // The bar's state. The live settings, read from flow.json at the making;
  // the bar's own editors change them and write the file.
  const FlowCfg& cfg() const { return cfg_; }
  // What the bar's views render; it announces its own changes.
  BarModel& bar() { return bar_; }
  // The capture and the trigger press being followed.
  FlowCapture& capture() { return capture_; }
  const FlowCapture& capture() const { return capture_; }
  // Call detection's state, and the offer's key while it is grabbed.
  const CallOffer& callOffer() const { return offer_; }
  const std::optional<HotKeyRef>& callKeyRef() const { return callKeyRef_; }
  // The bar's window, its toast, the help panel and the tour; none until made.
  FlowPanel* panel() const { return panel_; }
  FlowPanel* tipPanel() const { return tipPanel_; }
  FlowPanel* helpPanel() const { return helpPanel_; }
  FlowPanel* tourPanel() const { return tourPanel_; }
  // The step of the running tour; -1 while none runs.
  int tourStep() const { return tourStep_; }
  Recorder* recorder() const;
  // The running screen video started the meeting recording itself.
  bool scrOwnsRec() const { return scrOwnsRec_; }
  // The dictation microphone and the local speech server, shared with the
  // background work that waits on it.
  FlowMic& mic() { return mic_; }
  const std::shared_ptr<WhisperSrv>& srv() const { return srv_; }
  // The session the triggers start and end; none until start(), a stand-in's
  // from the making.
  FlowDictation* dictation() const { return dictation_; }

  // One line beside the bar for `seconds`, the bar's own: it replaces the
  // shown one at once, and the newest text keeps its full time.
  void flash(const QString& text, double seconds = 3);
  // The same for a notice of the rest of the program, which must not be lost:
  // while the shown toast is within its first `tipHoldSeconds` (or its own
  // shorter time) it waits its turn, each text once; a notice replaced by the
  // bar's own toast meanwhile comes back after that one's hold.
  // A newer figure of a progress notice ("… 40%") takes the place of the one
  // shown or waiting instead of waiting behind it. A toast's times count from
  // its text's first paint.
  void notice(const QString& text, double seconds = 3);
  static constexpr double tipHoldSeconds = 2.5;

  // The bar's window, placed at its edge; what it shows (the default is an
  // empty place of the bar's size).
  void makePanel();
  void place();
  void setBarView(QWidget* view);

  // Work of the timers and of the bar's tiles.
  void keys();
  void calls();
  void syncState();
  // syncState whenever the recorder, the capture or the bar announce a change,
  // gathered into one run on the next turn of the loop.
  void followState();
  void act(const QString& id);
  void showHelp();
  void startTour();

  // Escape's end of a capture.
  void cancel();
  // Screen videos and screenshots while a meeting records.
  void startScreen(std::optional<quint32> window, bool cam, const QString& title);
  void stopScreen();
  void pickWindow(bool cam);
  void videoDone(const QString& url);
  void screenshot();
  ScreenRec& screen();
  // The camera bubble of videos with the camera; made on first use.
  CamBubble& camBubble();
  // The AI result card beside the bar: shown at all, shown with the keyboard,
  // hidden, shown afresh with a command's result, revised by an instruction,
  // and its text put into the window it was made for.
  bool cardShown() const;
  bool cardFocused() const;
  void cardOrderOut();
  void cardShow(const QString& text, const QString& title, bool enter, std::optional<PasteWindow> target);
  void cardRevise(const QString& instruction);
  void cardInsert();
  // Made on first use.
  AICard& card();
  // The help panel and its binding editor.
  static const QStringList& kbOrder();
  // A dictation mode a binding can take, with or without Return, as the
  // description chip names it.
  struct DictChoice {
    QString dictMode;
    bool enter = false;
    QString label;
  };
  QList<DictChoice> dictChoices() const;
  HelpCols helpCols() const;
  void bindKey(int i);
  void bindMode(int i);
  void bindDel(int i);
  void bindAdd(bool mouse);
  // The panel's card, its clicks answered by the editor above.
  QWidget* helpView();

  // The guided tour.
  QList<TourStep> tourSteps() const;
  void tourGo(int by);
  void endTour();
  QWidget* tourView(int n);
  // "--tour-snapshot": the help panel and every step as PNG files in `folder`,
  // then the program ends.
  void tourSnapshotTest(const QString& folder);

  // One poll with the microphone's users in hand; the recording of an
  // offered call.
  void callPoll(const QList<FlowMicUser>& users);
  void callRecord();

  // The voice assistant: a spoken question to it, its answer cut off (true
  // when something was running), and whether it still thinks or speaks.
  void brevus(const QString& text);
  bool brevusStop();
  bool brevusActive() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void finishScreen(QDeadlineTimer deadline);
  // Placement of the bar and the panels beside it (the bar dragged to a new
  // place snaps to an edge).
  void snap();
  void placeTip();
  void placeHelp();
  void placeNear(QWidget* other);
  void placeTour();
  QScreen* barScreen() const;
  QSize barFitting() const;
  // The triggers follow the X server's input events; false when it has none
  // and `keys` must poll (without an X server there is nothing to follow or
  // poll).
  bool followKeys();
  // Call detection from the sound server's stream events, with the 2 s poll
  // only while a call is shown or its recording runs.
  void followCalls();
  void syncSoon();
  void showTour();
  // The hands-free cue.
  void showListen();
  // The offer's key and pulse.
  void callKey(bool on);
  // Makes the dictation session and points `dictation_` at it; also the
  // dictation of the program's own fields and of the quick task. Once, and
  // not over a stand-in.
  void makeDictation();
  void makeTaskDictation();
  // Call detection's real outside world where `given` leaves a member empty.
  FlowCallSeams withRealCalls(FlowCallSeams given);
  // The grab of a screenshot once the program's windows are off the screen.
  void grabShot(QPointer<QScreen> where, std::shared_ptr<FloatingHold> hold, double at, QString stem);

  FlowAfter after_;
  FlowNeeds needs_;
  FlowCfg cfg_;
  BarModel bar_;
  QPointer<FlowPanel> panel_;
  QPointer<FlowPanel> tipPanel_;
  QPointer<FlowPanel> helpPanel_;
  QPointer<FlowPanel> tourPanel_;
  // The screen the bar was last dragged onto; not stored.
  QPointer<QScreen> home_;
  QPointer<Recorder> recorder_;
  FlowCapture capture_;
  CallOffer offer_;
  std::optional<HotKeyRef> callKeyRef_;
  // Every member set: the given stand-ins, the real things elsewhere.
  FlowCallSeams callSeams_;
  FlowMic mic_;
  std::shared_ptr<WhisperSrv> srv_;
  std::unique_ptr<FlowDictation> standIn_;
  FlowDictation* dictation_ = nullptr;
  int tourStep_ = -1;
  bool scrOwnsRec_ = false;
  // Made on first use: the screen recorder, the camera bubble, the AI card,
  // the voice assistant.
  ScreenRec* scr_ = nullptr;
  CamBubble* cam_ = nullptr;
  AICard* aiCard_ = nullptr;
  VoiceBridge* bv_ = nullptr;
  std::unique_ptr<TaskDictation> taskDictation_;
  bool started_ = false;
  // The file lags behind the upgraded cfg until the first start saves it.
  bool cfgStale_ = false;
  QWidget* barView_ = nullptr;
  // Where place() last put the bar; a bar still there was not dragged.
  std::optional<QPoint> placedAt_;
  QLabel* tipText_ = nullptr;
  void showTip(const QString& text, double seconds, bool notice);
  void timeTip(int shown, const QString& text, double seconds);
  // The shown toast stays above the bar's other windows: the keys panel, on
  // a busy machine shown after a notice at the start, would hide its text.
  void raiseTip();
  void queueTip(const QString& text, double seconds, bool first);
  struct QueuedTip {
    QString text;
    double seconds;
  };
  QList<QueuedTip> tipQueue_;
  // The shown toast is still within its hold; which show it is.
  bool tipFirm_ = false;
  // The shown toast is a notice of the rest of the program; its time.
  bool tipNotice_ = false;
  double tipSeconds_ = 0;
  int tipShown_ = 0;
  // Which arming of the shown toast's timers holds (at its show, again at its
  // first paint).
  int tipTimed_ = 0;
  QTimer* keysTimer_ = nullptr;
  QTimer* callsTimer_ = nullptr;
  bool following_ = false;  // from followState() until stop()
  QList<QMetaObject::Connection> followed_;
  bool syncDue_ = false;
  // The speech server's warm-up; stop() cancels it and waits for its end, so
  // a quitting program is not held by a server that is still loading.
  std::unique_ptr<QThread> warmUp_;
  void endWarmUp();
  // Made when the triggers are first followed or polled.
  std::shared_ptr<FlowTriggerRig> triggers_;
  FlowTriggerRig& triggers();
  std::shared_ptr<FlowDictationRig> dictationRig_;
};

}  // namespace nork
