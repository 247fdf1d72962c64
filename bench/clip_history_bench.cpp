// A clipboard history just under the read cap, loaded by the real program:
// how long until it is read and written back, what it costs in memory against
// the file's size, and how soon a SIGTERM ends the program at points of the load.
#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include "large_clip_history.h"
#include "program_desk.h"

namespace {

// A field of /proc/<pid>/status in bytes, or -1.
qint64 statusOf(qint64 pid, const QByteArray& field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').first().toLongLong() << 10;
  return -1;
}

qint64 cpuTicksOf(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return f.size() < 13 ? -1 : f[11].toLongLong() + f[12].toLongLong();
}

struct HistoryRun {
  QTemporaryDir dir;
  QString home;
  QString history;
  QProcess program;
  QByteArray said;

  HistoryRun() {
    home = dir.path() + QStringLiteral("/Домівка — Олена");
    history = home + QStringLiteral("/whisper/clipboard/clip.json");
    QDir().mkpath(QFileInfo(history).path());
  }
  ~HistoryRun() {
    if (program.state() == QProcess::NotRunning) return;
    program.kill();
    program.waitForFinished(30000);
  }
  void start() {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("NORK_TEST_STAGES", "1");
    nork::bench::useOwnHome(env, home);
    env.remove("DISPLAY");
    program.setProcessEnvironment(env);
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(NORK_APP_PATH, {});
  }
  bool waitFor(const QByteArray& stage, int ms) {
    QDeadlineTimer deadline(ms);
    while (!said.contains("\n" + stage + "\n") && !said.startsWith(stage + "\n")) {
      if (deadline.hasExpired() || program.state() == QProcess::NotRunning) return false;
      program.waitForReadyRead(50);
      said += program.readAllStandardOutput();
    }
    return true;
  }
};

// Waits until the program's CPU time stands still for a second: the write-back done.
void waitForCalm(qint64 pid, qint64& peak) {
  qint64 last = -1;
  int still = 0;
  while (still < 10) {
    QThread::msleep(100);
    peak = std::max(peak, statusOf(pid, "VmHWM:"));
    const qint64 now = cpuTicksOf(pid);
    still = now == last ? still + 1 : 0;
    last = now;
  }
}

}  // namespace

static void BM_ClipHistoryProgram(benchmark::State& state) {
  const int entries = int(state.range(0));
  const int chars = int(state.range(1));
  for (auto _ : state) {
    HistoryRun run;
    const qint64 size = nork::test::writeLargeClipHistory(run.history, entries, chars);
    if (size <= 0) return state.SkipWithError("the history was not written");
    QElapsedTimer clock;
    clock.start();
    run.start();
    if (!run.waitFor("ready", 120000)) return state.SkipWithError("the program did not start");
    const double ready = clock.elapsed() / 1000.0;
    const qint64 pid = run.program.processId();
    qint64 peak = 0;
    while (!run.waitFor("history", 100)) {
      if (run.program.state() == QProcess::NotRunning) return state.SkipWithError("the program ended");
      peak = std::max(peak, statusOf(pid, "VmHWM:"));
    }
    const double loaded = clock.elapsed() / 1000.0;
    waitForCalm(pid, peak);
    const double written = clock.elapsed() / 1000.0 - 1.0;
    const qint64 after = statusOf(pid, "VmRSS:");
    run.program.terminate();
    run.program.waitForFinished(60000);

    // A SIGTERM at points of a second load: the longest wait for the end.
    double longestQuit = 0;
    for (const double at : {0.0, 0.25, 0.5, 0.75}) {
      HistoryRun again;
      // The first run wrote it back within the store's bound: the same file again.
      if (nork::test::writeLargeClipHistory(again.history, entries, chars) != size)
        return state.SkipWithError("the history was not written again");
      again.start();
      if (!again.waitFor("ready", 120000)) return state.SkipWithError("the program did not start again");
      QThread::msleep(int(at * (loaded - ready) * 1000));
      QElapsedTimer ending;
      ending.start();
      again.program.terminate();
      if (!again.program.waitForFinished(60000))
        return state.SkipWithError("still running 60 s after SIGTERM");
      longestQuit = std::max(longestQuit, ending.elapsed() / 1000.0);
    }

    state.counters["file_MiB"] = double(size) / (1 << 20);
    state.counters["ready_s"] = ready;
    state.counters["loaded_s"] = loaded;
    state.counters["written_s"] = written;
    state.counters["peak_MiB"] = double(peak) / (1 << 20);
    state.counters["peak_per_file"] = double(peak) / double(size);
    state.counters["after_MiB"] = double(after) / (1 << 20);
    state.counters["longest_quit_s"] = longestQuit;
  }
}
// 2,560 entries, 489 MiB: just under the read cap. The entries' Cyrillic
// takes about 1.7 bytes a character, so 117,000 characters make the size a
// history of 200,000 mostly Latin characters has.
BENCHMARK(BM_ClipHistoryProgram)->Args({2560, 117000})->Iterations(1)->Unit(benchmark::kSecond);
