#pragma once

// Quitting: the question asked before the process ends while a meeting is being
// recorded, the last act before it ends, and SIGTERM as a quit with a reason.

#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QString>

#include "core/result.h"

namespace nork {

class Recorder;

enum class QuitReason {
  user,    // the menu, Ctrl+Q, a quit request from elsewhere in the program
  system,  // log-out, shut-down (the session manager) or SIGTERM
};

// Every quit ends the process within this of the click, the key or the
// signal that decided it, whatever it was in the middle of.
constexpr int quitBoundMs = 2000;
// What of it the program's own finishing takes (the tools, the children, the
// joins and mixes, each given what is left of it), and when the process ends
// whatever still runs.
constexpr int quitWorkMs = 1500;
constexpr int quitEndMs = 1700;

// What the guard answered.
struct QuitDecision {
  bool quit = false;
  // When quitting: the stopped recording's files being made on the thread
  // pool; the process waits for them, at most stopQuitGraceMs.
  QFuture<Result<QString>> finishing;
  // When quitting: the quit's bound, from the moment it was decided.
  QDeadlineTimer bound;
};

// How long "Зупинити й вийти" waits for the stopped recording's files. What
// is not done by then is called off and stays in the recorder's folder, where
// the next start finishes it.
constexpr int stopQuitGraceMs = 1500;

// Whether the process may end. A user quit during a recording asks first;
// stopping then hands the recording's join and mix to the thread pool, so the
// windows stay responsive while the quit waits for them. A quit with a reason
// never asks: the chunks left behind are finished at the next start.
QuitDecision shouldTerminate(Recorder& recorder, QuitReason reason);

// Closes the chunk being recorded so the next start can finish it.
void willTerminate(Recorder& recorder);

// Catches SIGTERM from here on, for the rest of the process, whatever signal
// mask it was started with. main calls it before anything else: a SIGTERM that
// comes during the launch waits until a TermSignal can take it, and when none
// takes it within a second and a half (a message window up before the event loop
// runs, a launch that hangs) the process ends with status 0 all the same.
void catchTerm();

// For the running program once a quit is decided: at `end` the joins and
// mixes under way are called off and, once they let go (or a moment later),
// the process ends with status 0, whatever the main thread is doing.
void endProcessBy(QDeadlineTimer end);
// The time endProcessBy set; forever while no quit was decided.
QDeadlineTimer processEnd();
// For a process about to end without its teardown: the joins and mixes under
// way are called off and get `letGoMs` to let go, then no half-made file is
// left, and the AI tool's work folder goes as at a normal end.
void tidyBeforeAnAbruptEnd(int letGoMs);

// Turns SIGTERM into a signal on the main thread (through a self-pipe, as a
// signal handler may only write a byte); one that came before it was built is
// delivered once the event loop runs. One at a time.
class TermSignal : public QObject {
  Q_OBJECT
 public:
  explicit TermSignal(QObject* parent = nullptr);
  ~TermSignal() override;

 Q_SIGNALS:
  void received();

 private:
  void drain();
  bool owner_ = false;
};

}  // namespace nork
