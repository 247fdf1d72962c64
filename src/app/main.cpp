#include <QApplication>

#include "app/app.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "ui/kit/qt_dialogs.h"

int main(int argc, char** argv) {
  // Every global is fixed before any window exists.
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nork"));
  QApplication::setApplicationVersion(QStringLiteral(NORK_VERSION));

  // Questions get real windows only in the running program; tests script them.
  nork::QtDialogs dialogs;
  nork::installDialogs(&dialogs);

  nork::App app;
  app.launch();
  return QApplication::exec();
}
