#include "program_desk.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QThread>

#include <sched.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "bar_faces.h"
#include "core/globals.h"
#include "core/settings.h"
#include "flow/flow_cfg.h"
#include "flow/screen_files.h"
#include "portable/model_download.h"
#include "recorder/recording_names.h"

namespace nork::bench {

namespace {

constexpr int screenWidth = 1920;
constexpr int screenHeight = 1080;
constexpr QSize screenSize(screenWidth, screenHeight);

// User plus system seconds from one /proc stat line.
double statCpu(const QByteArray& line) {
  // The fields after the command name, which may itself hold blanks.
  const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (f.size() < 13) return -1;
  return double(f[11].toLongLong() + f[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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

}  // namespace

double processCpu(qint64 pid) {
  const QByteArray line = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
  return line.isEmpty() ? -1 : statCpu(line);
}

QList<QPair<QString, double>> threadCpu(qint64 pid) {
  QMap<QString, double> byName;
  for (const QString& task :
       QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QString at = QStringLiteral("/proc/%1/task/%2/").arg(pid).arg(task);
    const QString name = QString::fromUtf8(readAll(at + "comm")).trimmed();
    byName[name] += std::max(0.0, statCpu(readAll(at + "stat")));
  }
  QList<QPair<QString, double>> out;
  for (auto it = byName.begin(); it != byName.end(); ++it) out.append({it.key(), it.value()});
  return out;
}

void printThreads(const QList<QPair<QString, double>>& before, const QList<QPair<QString, double>>& after,
                  double wall) {
  QList<QPair<double, QString>> spent;
  for (const auto& [name, cpu] : after) {
    double was = 0;
    for (const auto& [n, c] : before)
      if (n == name) was = c;
    if (cpu - was > 0.005) spent.append({cpu - was, name});
  }
  std::sort(spent.begin(), spent.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [cpu, name] : spent)
    std::printf("  thread %-16s %5.2f %% of a core\n", name.toUtf8().constData(), 100.0 * cpu / wall);
}

void useOwnHome(QProcessEnvironment& env, const QString& home) {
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
}

int secondsFrom(const char* name, int fallback) {
  const int asked = qEnvironmentVariableIntValue(name);
  return asked > 0 ? asked : fallback;
}

double loadAverage() {
  return readAll("/proc/loadavg").split(' ').value(0).toDouble();
}

QList<int> allowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  QList<int> cores;
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return cores;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cores << c;
  return cores;
}

QString coreList(const QList<int>& cores) {
  QStringList out;
  for (int c : cores) out << QString::number(c);
  return out.join(',');
}

ProgramDesk::~ProgramDesk() {
  for (QProcess* p : {&program_, &sound_, &bus_, &wm_, &x_})
    if (p->state() != QProcess::NotRunning) {
      p->kill();
      p->waitForFinished(10000);
    }
}

bool ProgramDesk::fail(const QString& why) {
  failure_ = why;
  return false;
}

bool ProgramDesk::start(const DeskSetup& setup) {
  home_ = dir_.path() + QStringLiteral("/Домівка — Олена");
  useOwnHome(env_, home_);

  x_.start("Xvfb", {"-displayfd", "1", "-screen", "0",
                    QStringLiteral("%1x%2x24").arg(screenWidth).arg(screenHeight), "-nolisten", "tcp"});
  if (!x_.waitForReadyRead(30000)) return fail("Xvfb did not start");
  const QString display = ":" + QString::fromLatin1(x_.readAllStandardOutput()).trimmed();
  env_.insert("DISPLAY", display);
  env_.insert("QT_QPA_PLATFORM", "xcb");

  if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
    wm_.setProcessEnvironment(env_);
    wm_.start("openbox", {"--sm-disable"});
  }
  bus_.setProcessEnvironment(env_);
  bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
  if (!bus_.waitForReadyRead(30000)) return fail("no session bus");
  env_.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(bus_.readLine()).trimmed());

  // Module arguments end at a blank: the sound server's folder is outside
  // the home, whose name has blanks.
  const QString pulseDir = soundDir();
  QDir().mkpath(pulseDir);
  const QString socket = pulseDir + "/sock";
  env_.insert("PULSE_RUNTIME_PATH", pulseDir);
  sound_.setProcessEnvironment(env_);
  sound_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "-L",
                              "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
                              "module-null-sink sink_name=spk", "-L", "module-null-sink sink_name=mic"});
  env_.insert("PULSE_SERVER", "unix:" + socket);
  QProcess pactl;
  pactl.setProcessEnvironment(env_);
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

  // The stores the program reads at start, written here as the user left them.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_ + "/.config"));
  StartInput in;
  in.env = {{"NORK_HOME", home_}, {"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/.config"}};
  in.realHome = home_;
  installGlobals(computeGlobals(in));
  FlowCfg cfg = loadFlowCfg();
  if (setup.tourSeen) cfg.tour = true;
  cfg.help = setup.keysPanel;
  saveFlowCfg(cfg);
  if (setup.systemAudio) settings::systemAudio.set(true);
  if (setup.signedIn) {
    QDir().mkpath(globals().dataRoot);
    QFile auth(globals().dataRoot + "/auth.json");
    if (!auth.open(QIODevice::WriteOnly) ||
        auth.write(R"({"token":"bench-token","company":"kalyn","name":"Олена","login":"olena"})") <= 0)
      return fail("no login could be stored");
    auth.close();
    auth.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
  // The speech model in place, as on a machine that has recorded before: no
  // first-run download (with its retries and their notices) in the figures.
  const QString model = modelSource().dest;
  QDir().mkpath(QFileInfo(model).path());
  if (QFile stand(model); !stand.open(QIODevice::WriteOnly) || stand.write("stand-in model") <= 0)
    return fail("no stand-in speech model could be placed");
  // Their hub and the model's host are a loopback port nobody answers on, so
  // nothing leaves this machine.
  env_.insert("NORK_HUB", "http://127.0.0.1:9/api/");
  env_.insert("NORK_TEST_MODEL_URL", "http://127.0.0.1:9/model.bin");

  env_.insert("NORK_TEST_STAGES", "1");
  program_.setProcessEnvironment(env_);
  if (setup.cores.isEmpty())
    program_.start(NORK_APP_PATH, {});
  else
    program_.start("taskset", {"-c", setup.cores, NORK_APP_PATH});
  if (!waitForLine(program_, "ready", 60000)) return fail("the program did not start");
  return true;
}

void ProgramDesk::keys(const QStringList& names) {
  QProcess key;
  key.setProcessEnvironment(env_);
  key.start("xdotool", QStringList{"key", "--delay", "200"} + names);
  key.waitForFinished(10000);
}

bool ProgramDesk::keysTo(const QString& title, const QStringList& names) {
  QProcess run;
  run.setProcessEnvironment(env_);
  run.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
  if (!run.waitForFinished(10000) || run.exitCode() != 0) return false;
  // A program's windows get growing ids: the newest is the one just shown. It
  // is given the keyboard directly: openbox may not activate a new modal one.
  quint32 newest = 0;
  for (const QByteArray& id : run.readAllStandardOutput().split('\n')) newest = std::max(newest, id.toUInt());
  if (newest == 0) return false;
  run.start("xdotool",
            QStringList{"windowfocus", "--sync", QString::number(newest), "key", "--delay", "200"} + names);
  return run.waitForFinished(10000) && run.exitCode() == 0;
}

int ProgramDesk::waitForEnd(int ms) {
  if (!program_.waitForFinished(ms) || program_.exitStatus() != QProcess::NormalExit) return -1;
  return program_.exitCode();
}

bool ProgramDesk::waitForRecording(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    const QStringList parts = QDir(recorderTmpDir()).entryList({"*.p001.aac"}, QDir::Files);
    if (!parts.isEmpty() && QFileInfo(recorderTmpDir() + "/" + parts.first()).size() > 4000) return true;
    QThread::msleep(100);
  }
  return false;
}

// A recording is stopped only once its question is answered: "Зупинити" is
// the button after the default "Продовжити запис".
int ProgramDesk::filedRecordings() const {
  // Microphone alone is filed as AAC, with the system's sound mixed in as M4A.
  int n = 0;
  QDirIterator audio(home_, {"*.m4a", "*.aac"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (audio.hasNext())
    if (!audio.next().startsWith(recorderTmpDir())) ++n;
  return n;
}

bool ProgramDesk::stopRecording() {
  const int before = filedRecordings();
  recordKey();
  QThread::sleep(3);
  keys({"Tab", "space"});
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    if (filedRecordings() > before) return true;
    QThread::msleep(500);
  }
  return false;
}

std::optional<QRect> ProgramDesk::barRect() {
  QProcess search;
  search.setProcessEnvironment(env_);
  search.start("xdotool",
               {"search", "--onlyvisible", "--name", "^Nork · панель$", "getwindowgeometry", "--shell"});
  if (!search.waitForFinished(10000)) return std::nullopt;
  QMap<QString, int> v;
  for (const QString& line : QString::fromUtf8(search.readAllStandardOutput()).split('\n'))
    if (line.contains('=')) v[line.section('=', 0, 0)] = line.section('=', 1).toInt();
  if (!v.contains("WIDTH")) return std::nullopt;
  return QRect(v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]);
}

bool ProgramDesk::settledAt(const QRect& place) {
  QElapsedTimer clock;
  clock.start();
  int still = 0;
  while (clock.elapsed() < 30000) {
    still = barRect() == place ? still + 1 : 0;
    if (still >= 4) return true;
    QThread::msleep(200);
  }
  return false;
}

// The bar's window is cut to its face only once the face is drawn: the click
// waits until the pointer is over the bar's window. The pointer comes onto
// the point from beside it each time: "mousemove --sync" to where the pointer
// already is waits for a move that never comes, so a second try, or a click
// where the last one was, would find no window at all.
bool ProgramDesk::clickAt(QPoint at) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 30000) {
    QProcess move;
    move.setProcessEnvironment(env_);
    move.start("xdotool",
               {"mousemove", "--sync", QString::number(at.x() + 3), QString::number(at.y()), "mousemove",
                "--sync", QString::number(at.x()), QString::number(at.y()), "getmouselocation", "--shell"});
    move.waitForFinished(10000);
    QProcess name;
    name.setProcessEnvironment(env_);
    const QString window =
        QString::fromUtf8(move.readAllStandardOutput()).section("WINDOW=", 1).section('\n', 0, 0);
    name.start("xdotool", {"getwindowname", window});
    name.waitForFinished(10000);
    under_ = QString::fromUtf8(name.readAllStandardOutput()).trimmed();
    // A window manager's frame around the bar has no name of its own.
    QProcess frame;
    frame.setProcessEnvironment(env_);
    frame.start("xwininfo", {"-children", "-id", window});
    frame.waitForFinished(10000);
    const bool framed =
        QString::fromUtf8(frame.readAllStandardOutput()).contains(QStringLiteral("\"Nork · панель\""));
    if (under_ == QStringLiteral("Nork · панель") || framed) {
      QProcess click;
      click.setProcessEnvironment(env_);
      click.start("xdotool", {"click", "1"});
      return click.waitForFinished(10000);
    }
    QThread::msleep(200);
  }
  return false;
}

bool ProgramDesk::startScreenVideo() {
  const test::BarFace main = test::barFace("main", true);
  const QRect mainAt = main.placedOn(screenSize);
  if (!settledAt(mainAt)) return fail("the bar is not at its place");
  if (!clickAt(mainAt.topLeft() + main.orb())) return fail("no orb, but \"" + under_ + "\"");
  if (!clickAt(mainAt.topLeft() + main.tile("screen"))) return fail("the bar did not open");
  const test::BarFace pick = test::barFace("pick", false);
  const QRect pickAt = pick.placedOn(screenSize);
  if (!settledAt(pickAt)) return fail("no choice of screen or window");
  if (!clickAt(pickAt.topLeft() + pick.tile("pk_screen"))) return fail("no screen in the choice");
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    const QStringList videos = QDir(screenVideoDir()).entryList({".*.mp4"}, QDir::Files | QDir::Hidden);
    if (!videos.isEmpty() && QFileInfo(screenVideoDir() + "/" + videos.first()).size() > 20000) return true;
    QThread::msleep(200);
  }
  return fail("no screen video is written");
}

// The video began the meeting's recording, which hides the bar: the recording
// is stopped first, then the bar's lit screen tile ends the video.
bool ProgramDesk::stopScreenVideo() {
  if (!stopRecording()) return fail("the recording did not stop");
  const test::BarFace main = test::barFace("main", true, true);
  const QRect mainAt = main.placedOn(screenSize);
  if (!settledAt(mainAt)) return fail("the bar did not come back");
  if (!clickAt(mainAt.topLeft() + main.orb())) return fail("no orb, but \"" + under_ + "\"");
  if (!clickAt(mainAt.topLeft() + main.tile("screen"))) return fail("the bar did not open");
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 60000) {
    if (QDir(screenVideoDir()).entryList({".*.mp4"}, QDir::Files | QDir::Hidden).isEmpty()) return true;
    QThread::msleep(200);
  }
  return fail("the screen video did not end");
}

double ProgramDesk::idleCpu(int seconds) {
  // A watcher of the program over the idle time: "{pid}" in it is the program's.
  QProcess watcher;
  if (QString watch = qEnvironmentVariable("NORK_BENCH_WATCH"); !watch.isEmpty()) {
    QStringList words = QProcess::splitCommand(watch.replace("{pid}", QString::number(pid())));
    watcher.start(words.takeFirst(), words);
    watcher.waitForStarted();
    QThread::sleep(1);  // the watcher's own start is not the program's
  }
  const auto threads = threadCpu(pid());
  const double before = processCpu(pid());
  QThread::sleep(seconds);
  const double spent = processCpu(pid()) - before;
  printThreads(threads, threadCpu(pid()), seconds);
  if (watcher.state() != QProcess::NotRunning) {
    ::kill(pid_t(watcher.processId()), SIGINT);
    watcher.waitForFinished(30000);
  }
  return spent;
}

}  // namespace nork::bench
