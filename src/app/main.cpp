#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/quit_guard.h"
#include "app/single_instance.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "ui/kit/look.h"
#include "ui/kit/qt_dialogs.h"

namespace {

// With NORK_TEST_STAGES set, each step of the launch says on standard output
// that it is done, so a test can act at a known moment instead of after a guess.
void stage(const char* name) {
  static const bool told = std::getenv("NORK_TEST_STAGES") != nullptr;
  if (!told) return;
  std::printf("%s\n", name);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: a SIGTERM from here on ends the program cleanly once it is up.
  nork::catchTerm();
  stage("caught");

  // Every global is fixed before any window exists.
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));
  stage("globals");

  // The web engine of the file viewer is loaded late; it needs this set before the application.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nork"));
  QApplication::setApplicationVersion(QStringLiteral(NORK_VERSION));
  nork::setLook(application);
  nork::installQtTranslations(application);
  stage("application");

  // A second start shows the running copy and ends before it reads any store.
  nork::SingleInstance instance;
  if (const auto status = instance.claim()) return *status;

  // Questions get real windows only in the running program; tests script them.
  nork::QtDialogs dialogs;
  nork::installDialogs(&dialogs);

  nork::App app;
  app.launch();
  instance.setActivate([&app] { app.reopen(); });
  instance.setOpen([&app](const QString& path) { app.open(path); });
  QTimer::singleShot(0, [] { stage("ready"); });
  return QApplication::exec();
}
