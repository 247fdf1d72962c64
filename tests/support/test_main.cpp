// Test entry: every test process runs with a private home, a fixed time zone and
// Qt's offscreen platform, so nothing here can reach the developer's own files.
#include <gtest/gtest.h>
#include <QApplication>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "platform/child_processes.h"
#include "portable/portable.h"
#include "temp_home.h"

namespace {

// Every test executable also passes as one process, in any order: what a test
// leaves process-wide goes before the next one, and a changed environment is
// reported as the fault of the test that changed it.
// Set for the rest of the process by the program itself and by the web engine.
const QStringList kProgramsOwn{QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("force_s3tc_enable")};

class Leftovers : public ::testing::EmptyTestEventListener {
 public:
  bool leaked() const { return leaked_; }

  void OnTestStart(const ::testing::TestInfo&) override {
    before_ = QProcessEnvironment::systemEnvironment();
  }

  void OnTestEnd(const ::testing::TestInfo& test) override {
    // Made afresh when the next test asks for it, with no login, timer or retry pending.
    delete &nork::Portable::shared();
    // A test that played the quit leaves the next one's children running.
    nork::resumeChildren();

    const QProcessEnvironment now = QProcessEnvironment::systemEnvironment();
    QStringList names = before_.keys() + now.keys();
    names.removeDuplicates();
    QStringList changed;
    for (const QString& name : names) {
      if (before_.contains(name) == now.contains(name) && before_.value(name) == now.value(name)) continue;
      if (kProgramsOwn.contains(name)) continue;
      changed << name;
      const QByteArray key = name.toLocal8Bit();
      if (before_.contains(name))
        qputenv(key.constData(), before_.value(name).toLocal8Bit());
      else
        qunsetenv(key.constData());
    }
    if (changed.isEmpty()) return;
    leaked_ = true;
    std::cerr << test.test_suite_name() << '.' << test.name()
              << " left the environment changed: " << changed.join(' ').toStdString() << '\n';
  }

 private:
  QProcessEnvironment before_;
  bool leaked_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  setenv("TZ", "Europe/Kiev", 1);
  tzset();

  // A home for the whole process; fixtures replace it with a fresh one per test.
  QTemporaryDir processHome(QDir::tempPath() + "/nork-test-XXXXXX");
  nork::test::TempHome::setProcessRoot(processHome.path());
  // Qt takes the folder of its own settings (the file dialogs' QtProject.conf)
  // once per process; left alone it would write into a test's home after that
  // home is gone.
  const QString qtSettings = processHome.path() + "/home/.config";
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, qtSettings);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qtSettings);

  // As the program does, for the web engine the viewer loads late.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  auto* leftovers = new Leftovers;  // owned by GoogleTest
  ::testing::UnitTest::GetInstance()->listeners().Append(leftovers);
  const int failed = RUN_ALL_TESTS();
  return failed != 0 || leftovers->leaked() ? 1 : 0;
}
