// Test entry: every test process runs with a private home, a fixed time zone and
// Qt's offscreen platform, so nothing here can reach the developer's own files.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>
#include <iostream>

#include "platform/child_processes.h"
#include "portable/portable.h"
#include "temp_home.h"

namespace {

// Test folders still holding something when their test ended.
QStringList& kept() {
  static QStringList folders;
  return folders;
}

// What the process keeps for its whole run (the hub's audio folder) lives in
// the folder of the test that first asked for it and goes when the process
// ends: a folder emptied that way is not a leftover.
void removeEmptiedTestFolders() {
  for (const QString& folder : kept()) QDir().rmdir(folder);
}

// Every test executable also passes as one process, in any order: what a test
// leaves process-wide goes before the next one, and a changed environment is
// reported as the fault of the test that changed it.
// Set for the rest of the process by the program itself and by the web engine.
// The web engine's sandbox switch is set by the program when it runs as root.
const QStringList kProgramsOwn{QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("force_s3tc_enable"),
                               QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")};

class Leftovers : public ::testing::EmptyTestEventListener {
 public:
  bool leaked() const { return leaked_; }

  void OnTestStart(const ::testing::TestInfo& test) override {
    // Each test, and every child it starts, makes its temporary files in a
    // folder named after it, so whatever is left behind names its test.
    tmp_ = testTmp(test);
    if (QDir().mkpath(tmp_)) qputenv("TMPDIR", QFile::encodeName(tmp_));
    before_ = QProcessEnvironment::systemEnvironment();
  }

  void OnTestEnd(const ::testing::TestInfo& test) override {
    checkEnvironment(test);
    endTestTmp(test);
  }

 private:
  void checkEnvironment(const ::testing::TestInfo& test) {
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

  // The test's name, shortened with a digest of it where a socket a test makes
  // under its home would no longer fit a socket address (108 bytes).
  QString testTmp(const ::testing::TestInfo& test) const {
    QString name = QString::fromUtf8(test.test_suite_name()) + '.' + QString::fromUtf8(test.name());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    // What the deepest socket adds below the folder: "/nork-home-XXXXXX/run/nork-" and 16 hex digits.
    constexpr qsizetype socketTail = 64;  // "/nork-home-XXXXXX/run/nork-" and its key, with room to spare
    const qsizetype room = 107 - QFile::encodeName(root_).size() - 1 - socketTail;
    if (name.size() > room) {
      const QString digest = QString::fromLatin1(
          QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(6));
      // "~" would need escaping in a D-Bus address.
      name = name.left(qMax<qsizetype>(room - 7, 0)) + '-' + digest;
    }
    return root_ + '/' + name;
  }

  void endTestTmp(const ::testing::TestInfo& test) {
    if (base_.isNull())
      qunsetenv("TMPDIR");
    else
      qputenv("TMPDIR", QFile::encodeName(base_));
    if (QDir().rmdir(tmp_)) return;
    kept().append(tmp_);
    // Kept, so the runner's list of leftovers shows whose they are.
    QStringList left;
    QDirIterator it(tmp_, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && left.size() < 10) left << it.next().mid(tmp_.size() + 1);
    std::cerr << test.test_suite_name() << '.' << test.name()
              << " left in TMPDIR: " << left.join(' ').toStdString() << '\n';
  }

  // TMPDIR as the process was given it (null when unset), and the folder it names.
  const QString base_ = qEnvironmentVariableIsSet("TMPDIR") ? qEnvironmentVariable("TMPDIR") : QString();
  const QString root_ = QDir::tempPath();
  QString tmp_;
  QProcessEnvironment before_;
  bool leaked_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // Registered before anything of the program's own, so it runs after their
  // process-lifetime folders are gone.
  kept();
  std::atexit(removeEmptiedTestFolders);
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  // With no session bus, a Qt program on a test's X server has D-Bus start one
  // of its own ("dbus-launch --autolaunch"), which outlives the test and writes
  // into its home. A bus that is not there is asked for instead; tests that
  // want a bus start their own.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nork-tests-have-no-session-bus");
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
