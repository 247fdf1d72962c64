#pragma once

// The real program as a user runs it, on its own X server (with a window
// manager when one is installed), session bus and sound server, in a home of
// its own, seen from outside: its CPU time and that of each of its threads,
// keys pressed with xdotool, the bar found and clicked by its place.

#include <QList>
#include <QPair>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace nork::bench {

// User plus system seconds of every thread of `pid`; -1 when it is gone.
double processCpu(qint64 pid);
// Each thread of `pid` by name (threads of one name summed), in CPU seconds.
QList<QPair<QString, double>> threadCpu(qint64 pid);
// Prints each thread's share of `wall` seconds between the two counts,
// heaviest first: where the time went.
void printThreads(const QList<QPair<QString, double>>& before, const QList<QPair<QString, double>>& after,
                  double wall);
// `env` pointed at a home of the program's own under `home`, its XDG folders
// made there.
void useOwnHome(QProcessEnvironment& env, const QString& home);
// Seconds a bench watches: the variable `name` when set, else `fallback`.
int secondsFrom(const char* name, int fallback);

// The load average of the last minute, for the figures' lines.
double loadAverage();
// The cores this process may run on.
QList<int> allowedCores();
// "a,b": the cores as taskset takes them.
QString coreList(const QList<int>& cores);

struct DeskSetup {
  bool signedIn = true;    // a login stored; otherwise its prompt waits
  bool tourSeen = true;    // otherwise the guided tour's card waits
  bool keysPanel = false;  // the keys panel stays beside the bar
  bool systemAudio = false;
  QString cores;  // taskset's core list for the program; empty: anywhere
};

class ProgramDesk {
 public:
  ~ProgramDesk();
  // Starts everything and the program, and waits until it says it is ready.
  bool start(const DeskSetup& setup);
  QString failure() const { return failure_; }
  qint64 pid() const { return program_.processId(); }
  QProcessEnvironment env() const { return env_; }
  QString home() const { return home_; }
  QString soundDir() const { return dir_.path() + "/pulse"; }

  // Keys through xdotool, 200 ms apart.
  void keys(const QStringList& names);
  // The same, to the newest shown window titled `title` once the window
  // manager has made it the active one.
  bool keysTo(const QString& title, const QStringList& names);
  // Waits for the program's end; its exit code, or -1 when it is still running
  // or crashed.
  int waitForEnd(int ms);
  // Alt+Super+. toggles the meeting recording.
  void recordKey() { keys({"alt+super+period"}); }
  // Waits until a recording's chunk is being written.
  bool waitForRecording(int ms);
  // Recordings filed outside the recorder's own folder.
  int filedRecordings() const;
  // Stops the recording (its question answered) and waits until it is filed.
  bool stopRecording();
  // Starts a screen video of the whole screen from the bar, and waits until
  // it is being written.
  bool startScreenVideo();
  // Clicks the screen tile of the bar shown again, which ends the video.
  bool stopScreenVideo();

  // CPU seconds of the program over `seconds` of doing nothing here, each
  // thread's share printed. NORK_BENCH_WATCH may name a command to run over
  // that time, "{pid}" in it the program's ("strace -f -tt -o … -p {pid}").
  double idleCpu(int seconds);

 private:
  bool fail(const QString& why);
  std::optional<QRect> barRect();
  bool clickAt(QPoint at);
  bool settledAt(const QRect& place);

  QTemporaryDir dir_;
  QString home_;
  QProcess x_, wm_, bus_, sound_, program_;
  QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
  QString failure_;
  QString under_;  // the name of the window the last click found under the pointer
};

}  // namespace nork::bench
