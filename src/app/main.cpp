#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/app.h"
#include "app/globals.h"
#include "app/quit_guard.h"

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

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nork"));
  QApplication::setApplicationVersion(QStringLiteral(NORK_VERSION));
  stage("application");

  nork::App app;
  app.launch();
  QTimer::singleShot(0, [] { stage("ready"); });
  return QApplication::exec();
}
