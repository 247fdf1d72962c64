#include <unistd.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "app/app.h"
#include "app/desk_tools.h"
#include "app/quit_guard.h"
#include "app/single_instance.h"
#include "app/snapshots/switches.h"
#include "clipboard/clip.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "ui/kit/look.h"
#include "ui/kit/qt_dialogs.h"
#include "updater/version.h"

namespace {

// With NORK_TEST_STAGES set, each step of the launch says on standard output
// that it is done, so a test can act at a known moment instead of after a guess.
void stage(const char* name) {
  static const bool told = std::getenv("NORK_TEST_STAGES") != nullptr;
  if (!told) return;
  std::printf("%s\n", name);
  std::fflush(stdout);
}

// A message for the person at the terminal.
void say(const QString& line) {
  const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: a SIGTERM from here on ends the program cleanly once it is up.
  nork::catchTerm();
  stage("caught");

  // Every global is fixed before any window exists.
  const nork::StartInput input = nork::startInputFromSystem();
  nork::installGlobals(nork::computeGlobals(input));
  stage("globals");

  // The web engine of the file viewer is loaded late; it needs this set before the application.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nork"));
  // One version: the one the settings show and the update check compares.
  QApplication::setApplicationVersion(nork::norkVersion);
  nork::setLook(application);
  nork::installQtTranslations(application);
  stage("application");

  // Without a home every store would land at the file system's root: say so
  // and end before anything is read or written.
  if (const std::optional<QString> problem = nork::homeProblem(input)) {
    say(*problem);
    stage("no-home");
    nork::QtDialogs dialogs;
    nork::installDialogs(&dialogs);
    nork::dialogs().inform(*problem);
    nork::installDialogs(nullptr);
    return 1;
  }

  const nork::CommandLine line = nork::readCommandLine(QCoreApplication::arguments());
  if (line.lacking) {
    say(*line.lacking);
    return 2;
  }
  // A second start shows the running copy, or hands it the files to import,
  // and ends before it reads any store. A switch that draws a picture runs
  // alone and touches no running copy.
  nork::SingleInstance instance;
  if (!line.picture) {
    instance.setHandOver(line.imports);
    if (const auto status = instance.claim()) {
      if (*status != 0) return *status;
      if (line.refusal) {
        say(*line.refusal);
        return 1;
      }
      return 0;
    }
  }

  // Questions get real windows only in the running program; tests script them.
  nork::QtDialogs dialogs;
  nork::installDialogs(&dialogs);

  int status = 0;
  {
    nork::App app;
    // A decided quit ends the process within its bound, whatever holds the
    // main thread or the teardown after it.
    QObject::connect(&app, &nork::App::quitDecided, [](QDeadlineTimer bound) {
      nork::endProcessBy(bound - (nork::quitBoundMs - nork::quitEndMs));
    });
    app.launch();
    instance.setActivate([&app] { app.reopen(); });
    instance.setOpen([&app](const QStringList& paths) { app.open(paths); });
    if (nork::Clip* clip = app.tools().runningClip())
      QObject::connect(clip, &nork::Clip::historyLoaded, [] { stage("history"); });
    QTimer::singleShot(0, [] { stage("ready"); });
    status = QApplication::exec();
    instance.setActivate(nullptr);
    instance.setOpen(nullptr);
  }
  // What the pool still runs was called off (a join, a mix, a history being
  // read) or is a sweep the next start repeats: waited for only within the
  // quit's bound, then left to go with the process.
  const QDeadlineTimer end = nork::processEnd();
  if (!end.isForever() &&
      !QThreadPool::globalInstance()->waitForDone(int(std::max<qint64>(0, end.remainingTime())))) {
    // A join or mix that did not let go in time leaves no half-made file.
    nork::tidyBeforeAnAbruptEnd(0);
    std::fflush(nullptr);
    ::_exit(status);
  }
  return status;
}
