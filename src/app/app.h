#pragma once

#include <QDeadlineTimer>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <functional>
#include <memory>

#include "app/quit_guard.h"
#include "core/constants.h"
#include "core/settings.h"
#include "model/meeting_tab.h"
#include "platform/notifications.h"

class QMainWindow;
class QWidget;
class QTimer;

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class DeskTools;
struct DeskNeeds;
class LivePanelWindow;
class Model;
class Root;

// The application's delegate: owns the shared state and the main window for the
// life of the process, the live panel while a recording runs, and the way out.
class App : public QObject {
  Q_OBJECT
 public:
  // Creates the shared state; the globals must be installed. Notifications go
  // to the desktop session unless others are given.
  explicit App(std::unique_ptr<Notifications> notifications = nullptr);
  ~App() override;

  // Runs once the event loop is about to start: the main window, the hooks,
  // the hot keys, recovery of broken recordings, notifications, the first
  // reload, the hub ping and the periodic check.
  void launch();

  Model& model() const { return *m_; }
  // The desk tools, made with this program's hooks; started at launch.
  DeskTools& tools() const { return *tools_; }
  QMainWindow* window() const { return window_.get(); }
  // The window's content, as the composition root of the views builds it.
  Root* root() const { return root_; }
  LivePanelWindow* panel() const { return panel_.get(); }
  Notifications& notifications() const { return *center_; }

  // User-defaults key of the transcripts already announced: "seen", or
  // "seenKalyn" in that workspace.
  const QString& seenKey() const { return seen_.key; }
  // Time between periodic checks; set before launch (tests shorten it).
  void setCheckInterval(int ms) { checkInterval_ = ms; }

  // Announces the transcripts not announced before, reloads the meeting list
  // and starts a pass of hub work unless the last one still runs.
  void check();
  // Checks made and passes of hub work ended since launch: a test waits for
  // the next one instead of for a time.
  int checks() const { return checks_; }
  int passesEnded() const { return passesEnded_; }
  // Checks the hub back-off will still skip before the next pass.
  int hubSkips() const { return hubSkips_; }
  // Reloads, selects the meeting, opens `tab` and brings the main window up.
  void show(const QString& transcript, MeetingTab tab);

  // The one way out: the menu, Ctrl+Q, a quit request from anywhere in the
  // program, SIGTERM and the workspace switch all come here. True when the
  // process is on its way out.
  bool requestQuit(QuitReason reason = QuitReason::user);
  // What ends the event loop once quitting is decided; tests replace it.
  void setExit(std::function<void()> exit) { exit_ = std::move(exit); }
  // How long a quit waits for a stopped recording's files; tests lengthen it,
  // since what is called off stays called off in this process.
  void setStopQuitGrace(int ms) { stopQuitGraceMs_ = ms; }

  // Shows the main window again after it was closed or hidden, and every
  // window that "Сховати Nork" hid: what a start of a second copy asks for.
  void reopen();
  // Hides every window of the application until the next `reopen`.
  void hideAll();
  // Files opened from outside (another start's "--import", the desktop): a
  // transcript opens on its overview, any other file is imported as
  // "--import" imports it, and the window comes up.
  void open(const QStringList& paths);
  // What the session manager asks before it ends the session; the quit that
  // follows it from the session does not ask.
  void sessionWillEnd();

  // Shows (true) or removes (false) the live panel; the recorder's state hook.
  void livePanel(bool recording);
  // Places the panel for the recorder's panel mode.
  void placePanel();
  // Stores the panel's size or frame for the current mode after the user changed it.
  void rememberPanel();
  // A docked panel the user resized is still to be placed back at the edge.
  bool redockPending() const { return redockPending_; }
  // The main window moved or was resized and its frame is still to be stored.
  bool frameSavePending() const;
  // Widens (true) or narrows (false) the main window by the side panel's width.
  void resize(bool widen);

  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  // A quit is decided; the process is to end by `bound` (main ends it there
  // whatever still runs).
  void quitDecided(QDeadlineTimer bound);

 private:
  // The one way the quit's work is done: each desk tool, the children, the
  // recorder's chunk, the joins and mixes, each within what is left of the
  // quit's bound. Once, when the event loop ends (`processEnds`), or when the
  // App goes without it.
  void finishQuit(bool processEnds);
  void openWindow();
  void installQuitPaths();
  void installHooks();
  // What the desk tools need of this program, held weakly.
  DeskNeeds deskNeeds();
  void startBar();
  void markFirstRun();
  // Names each recording left alone for its name, once per name and run.
  void tellRefusedAudio();
  void answer(const QString& action, const QVariantMap& userInfo);
  QCoro::Task<void> hubPass();
  void placeWindow();
  QSize withMenuBar(QSize content) const;
  void rememberFrame();

  std::unique_ptr<Model> m_;
  std::unique_ptr<Notifications> center_;
  // After the model: the tools go first, the recorder they follow after them.
  std::unique_ptr<DeskTools> tools_;
  Setting<QStringList> seen_;
  QSet<QString> refusedTold_;
  std::unique_ptr<QMainWindow> window_;
  Root* root_ = nullptr;
  std::unique_ptr<LivePanelWindow> panel_;
  QTimer* checkTimer_ = nullptr;
  int checkInterval_ = 10000;
  int widenedBy_ = int(chatWidth);  // what opening the side panel last added
  bool passing_ = false;            // a hub pass runs; the next check skips its own
  // Hub passes in a row whose ping went unanswered, and the checks still to
  // skip before the next pass.
  int hubFailures_ = 0;
  int hubSkips_ = 0;
  static constexpr int hubBackOffCeilingMs = 5 * 60 * 1000;
  bool barStarted_ = false;
  int checks_ = 0;
  int passesEnded_ = 0;
  void setPanelFrame(const QRect& frame);

  QRect placed_;                // the panel frame the program itself set last
  QRect asked_;                 // the client area that placement asked for
  bool placing_ = false;        // frame changes while true are the program's own
  bool settlingOwn_ = false;    // the next settling follows the program's placement
  bool corrected_ = false;      // that placement was applied a second time
  bool redockPending_ = false;  // placePanel is posted after the user's resize
  QTimer* frameSave_ = nullptr;
  TermSignal* term_ = nullptr;
  std::function<void()> exit_;
  bool asking_ = false;                            // the quit question is on screen
  bool quitting_ = false;                          // quitting is decided
  bool sessionEnding_ = false;                     // until the next quit request, whatever it decides
  QList<QPointer<QWidget>> hidden_;                // what "Сховати Nork" hid
  QFuture<QStringList> recovery_;                  // the launch's recovery of broken recordings
  QFuture<Result<QString>> stopFinish_;            // the files of a recording stopped to quit
  bool left_ = false;                              // the quit's wait for them ended
  bool finished_ = false;                          // finishQuit ran
  QDeadlineTimer bound_{QDeadlineTimer::Forever};  // the decided quit's bound
  int stopQuitGraceMs_ = stopQuitGraceMs;
};

}  // namespace nork
