// The idle program: what the real program costs while it only waits, with the
// bar shown, the clipboard watched and the hot keys grabbed, on its own X
// server (with a window manager when one is installed), session bus and sound
// server. CPU of the whole process over 30 s, fresh and after one recording.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include "core/globals.h"
#include "flow/flow_cfg.h"

namespace {

constexpr int idleSeconds = 30;

// User plus system time of every thread of `pid`, in seconds.
double cpuOf(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The fields after the command name, which may itself hold blanks.
  const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (f.size() < 13) return -1;
  return double(f[11].toLongLong() + f[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

bool waitForLine(QProcess& p, const QByteArray& line, int ms) {
  QByteArray seen;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    if (p.state() == QProcess::NotRunning) return false;
    p.waitForReadyRead(200);
    seen += p.readAllStandardOutput();
    if (seen.contains(line)) return true;
  }
  return false;
}

struct Desk {
  QTemporaryDir dir;
  QProcess x, wm, bus, sound, program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QString failure;

  ~Desk() {
    for (QProcess* p : {&program, &sound, &bus, &wm, &x})
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished(10000);
      }
  }

  bool start() {
    const QString home = dir.path() + QStringLiteral("/Домівка — Олена");
    for (const char* sub : {"", "/.config", "/.local/share", "/.local/state", "/.cache", "/run"})
      QDir().mkpath(home + sub);
    QFile::setPermissions(home + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("HOME", home);
    env.insert("NORK_HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_RUNTIME_DIR", home + "/run");

    x.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    if (!x.waitForReadyRead(30000)) return fail("Xvfb did not start");
    const QString display = ":" + QString::fromLatin1(x.readAllStandardOutput()).trimmed();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");

    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
      wm.setProcessEnvironment(env);
      wm.start("openbox", {"--sm-disable"});
    }
    bus.setProcessEnvironment(env);
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!bus.waitForReadyRead(30000)) return fail("no session bus");
    env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(bus.readLine()).trimmed());

    // Module arguments end at a blank: the sound server's folder is outside
    // the home, whose name has blanks.
    const QString pulseDir = dir.path() + "/pulse";
    QDir().mkpath(pulseDir);
    const QString socket = pulseDir + "/sock";
    env.insert("PULSE_RUNTIME_PATH", pulseDir);
    sound.setProcessEnvironment(env);
    sound.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "-L",
                               "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
                               "module-null-sink sink_name=spk", "-L", "module-null-sink sink_name=mic"});
    env.insert("PULSE_SERVER", "unix:" + socket);
    QProcess pactl;
    pactl.setProcessEnvironment(env);
    bool answered = false;
    for (int i = 0; i < 100 && !answered; ++i) {
      pactl.start("pactl", {"info"});
      answered = pactl.waitForFinished(10000) && pactl.exitCode() == 0;
      if (!answered) QThread::msleep(100);
    }
    if (!answered) return fail("no sound server");
    for (const QStringList& args :
         {QStringList{"load-module", "module-remap-source", "master=mic.monitor", "source_name=micsrc"},
          QStringList{"set-default-source", "micsrc"}, QStringList{"set-default-sink", "spk"}}) {
      pactl.start("pactl", args);
      pactl.waitForFinished(10000);
    }

    // A user of every day has seen the guided tour; it would hold the bar
    // open over a lit tile while it waits for them.
    nork::StartInput in;
    in.env = {{"NORK_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
    in.realHome = home;
    nork::installGlobals(nork::computeGlobals(in));
    nork::FlowCfg cfg = nork::loadFlowCfg();
    cfg.tour = true;
    nork::saveFlowCfg(cfg);
    // Signed in, as such a user is: a login prompt waiting with its caret
    // blinking is no idle program. Their hub is a loopback port nobody
    // answers on, so nothing leaves this machine.
    QDir().mkpath(nork::globals().dataRoot);
    QFile auth(nork::globals().dataRoot + "/auth.json");
    if (!auth.open(QIODevice::WriteOnly) ||
        auth.write(R"({"token":"bench-token","company":"kalyn","name":"Олена","login":"olena"})") <= 0)
      return fail("no login could be stored");
    auth.close();
    auth.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    env.insert("NORK_HUB", "http://127.0.0.1:9/api/");

    env.insert("NORK_TEST_STAGES", "1");
    program.setProcessEnvironment(env);
    program.start(NORK_APP_PATH, {});
    if (!waitForLine(program, "ready", 60000)) return fail("the program did not start");
    return true;
  }

  bool fail(const QString& why) {
    failure = why;
    return false;
  }

  void keys(const QStringList& names) {
    QProcess key;
    key.setProcessEnvironment(env);
    key.start("xdotool", QStringList{"key", "--delay", "200"} + names);
    key.waitForFinished(10000);
  }

  // Alt+Super+. toggles the meeting recording.
  void recordKey() { keys({"alt+super+period"}); }

  // A recording is stopped only once its question is answered: "Зупинити"
  // is the button after the default "Продовжити запис".
  bool stopRecording() {
    recordKey();
    QThread::sleep(3);
    keys({"Tab", "space"});
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
      // Microphone alone is filed as AAC, with the system's sound mixed in as M4A.
      QDirIterator audio(env.value("HOME"), {"*.m4a", "*.aac"}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
      if (audio.hasNext()) return true;
      QThread::msleep(500);
    }
    return false;
  }

  double idleCpu() {
    const double before = cpuOf(program.processId());
    QThread::sleep(idleSeconds);
    return cpuOf(program.processId()) - before;
  }
};

void BM_IdleProgram(benchmark::State& state) {
  Desk desk;
  if (!desk.start()) {
    state.SkipWithError(desk.failure.toStdString().c_str());
    return;
  }
  // Start-up work (the speech model's check, the first layout) settles first.
  QThread::sleep(10);
  double fresh = 0;
  double after = 0;
  double later = 0;
  for (auto _ : state) {
    fresh = desk.idleCpu();
    desk.recordKey();
    QThread::sleep(10);
    if (!desk.stopRecording()) {
      state.SkipWithError("the recording did not stop");
      return;
    }
    // The recording is filed meanwhile.
    QThread::sleep(20);
    after = desk.idleCpu();
    // The recording's import may still be under way in the first window.
    later = desk.idleCpu();
    state.SetIterationTime(fresh);
  }
  state.counters["fresh_core_pct"] = 100.0 * fresh / idleSeconds;
  state.counters["after_rec_core_pct"] = 100.0 * after / idleSeconds;
  state.counters["later_core_pct"] = 100.0 * later / idleSeconds;
}
BENCHMARK(BM_IdleProgram)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
