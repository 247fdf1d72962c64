#pragma once

// Quitting: the question asked before the process ends while a meeting is being
// recorded, the last act before it ends, and SIGTERM as a quit with a reason.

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

// What the guard answered.
struct QuitDecision {
  bool quit = false;
  // When quitting: the stopped recording's files being made on the thread
  // pool; the process waits for them, at most stopQuitGraceMs.
  QFuture<Result<QString>> finishing;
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
