#include <QApplication>

#include "app/app.h"
#include "app/globals.h"
#include "app/single_instance.h"

int main(int argc, char** argv) {
  // Every global is fixed before any window exists.
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nork"));
  QApplication::setApplicationVersion(QStringLiteral(NORK_VERSION));

  // A second start shows the running copy and ends before it reads any store.
  nork::SingleInstance instance;
  if (const auto status = instance.claim()) return *status;

  nork::App app;
  app.launch();
  instance.setActivate([&app] { app.reopen(); });
  instance.setOpen([&app](const QString& path) { app.open(path); });
  return QApplication::exec();
}
