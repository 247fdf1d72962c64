#include <QApplication>

#include "app/app.h"
#include "app/globals.h"

int main(int argc, char** argv) {
  // Every global is fixed before any window exists.
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nork"));
  QApplication::setApplicationVersion(QStringLiteral(NORK_VERSION));

  nork::App app;
  app.launch();
  return QApplication::exec();
}
