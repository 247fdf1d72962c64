#include <QApplication>

#include "app/app.h"
#include "app/single_instance.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "ui/kit/qt_dialogs.h"

int main(int argc, char** argv) {
  // Every global is fixed before any window exists.
  nork::installGlobals(nork::computeGlobals(nork::startInputFromSystem()));

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nork"));
  QApplication::setApplicationVersion(QStringLiteral(NORK_VERSION));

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
  return QApplication::exec();
}
