// Test entry: every test process runs with a private home, a fixed time zone and
// Qt's offscreen platform, so nothing here can reach the developer's own files.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "temp_home.h"

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  setenv("TZ", "Europe/Kiev", 1);
  tzset();

  // A home for the whole process; fixtures replace it with a fresh one per test.
  QTemporaryDir processHome(QDir::tempPath() + "/nork-test-XXXXXX");
  nork::test::TempHome::pointEnvironmentAt(processHome.path());

  // As the program does, for the web engine the viewer loads late.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
