/*
 * Checks the start-at-login entry and the installed menu launcher through the files they leave on
 * disk. Entries are written and removed with setAutostart, then read back raw with execLine,
 * judged by the external desktop-file-validate tool, and compared with what autostartEnabled says.
 * The entry's place follows the environment, so a temporary home is set up before the entry is
 * touched. The last test runs a real cmake install into a temporary prefix and ties the two
 * together: launcher and entry may differ only in their Exec line.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>

#include "file_fixture.h"
#include "platform/autostart.h"
#include "result_checks.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::bytesOf;
using test::put;

// desktop-file-validate's verdict: empty when the file is valid.
QString validate(const QString& path) {
  QProcess p;
  p.start(QStringLiteral("desktop-file-validate"), {path});
  // Also false when the tool could not be started, so a machine without it fails the test instead
  // of passing unchecked.
  if (!p.waitForFinished(30000)) return QStringLiteral("did not finish");
  const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
  // Warnings and hints pass; a crash, a non-zero exit code or the text "error:" does not.
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && !out.contains("error:")
             ? QString()
             : QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(out);
}

// Gives the first Exec value, with the 5 characters of "Exec=" cut off. A file that can't be read
// counts as empty and gives an empty string, so the comparison fails without a crash.
QString execLine(const QString& path) {
  for (const QByteArray& line : bytesOf(path).value_or(QByteArray()).split('\n'))
    if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
  return {};
}

TEST(Autostart, TheEntryIsAValidLauncherThatStartsThisProgramWhateverItsPath) {
  test::TempHome home;
  const QString config = home.file("conf");
  qputenv("XDG_CONFIG_HOME", config.toUtf8());
  EXPECT_EQ(autostartFile(), config + "/autostart/nork.desktop");

  struct Case {
    QString program;
    QString exec;
  };
  const QList<Case> cases{
      {"/usr/bin/nork", R"("/usr/bin/nork")"},
      {"/opt/my apps/nork", R"("/opt/my apps/nork")"},
      {R"(/opt/a"b`c$d\e%f/nork)", R"("/opt/a\\"b\\`c\\$d\\\\e%%f/nork")"},
      {"/home/олена/bin/nork", R"("/home/олена/bin/nork")"},
  };
  for (const Case& c : cases) {
    ASSERT_OK(setAutostart(true, c.program));
    EXPECT_EQ(execLine(autostartFile()), c.exec);
    EXPECT_EQ(validate(autostartFile()), "") << c.program.toStdString();
    EXPECT_TRUE(autostartEnabled());
  }
  EXPECT_TRUE(bytesOf(autostartFile())->contains("\nName=Nork\n"));
  EXPECT_TRUE(bytesOf(autostartFile())->contains("\nIcon=nork\n"));

  ASSERT_OK(setAutostart(false, "/usr/bin/nork"));
  EXPECT_FALSE(QFileInfo::exists(autostartFile()));
  EXPECT_FALSE(autostartEnabled());
  // Switching off what is already off is a success: no file to remove is not a failure.
  EXPECT_OK(setAutostart(false, "/usr/bin/nork")) << "already off";
}

TEST(Autostart, DefaultsToTheHomeConfigAndReadsWhatTheSessionWouldDo) {
  test::TempHome home;
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(autostartFile(), home.path() + "/.config/autostart/nork.desktop");
  qputenv("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored, as the base-directory rules say
  EXPECT_EQ(autostartFile(), home.path() + "/.config/autostart/nork.desktop");

  struct Case {
    QByteArray text;
    bool enabled;
  };
  // Keys count only in the [Desktop Entry] group: the fourth case has Hidden=true under an action
  // and still reads as on. Text without that group, or no text, reads as off.
  const QList<Case> cases{
      {"[Desktop Entry]\nType=Application\nExec=nork\n", true},
      {"[Desktop Entry]\nType=Application\nExec=nork\nHidden=true\n", false},
      {"[Desktop Entry]\nType=Application\nExec=nork\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Action x]\nHidden=true\n[Desktop Entry]\nExec=nork\n", true},
      {"not a desktop entry\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    put(autostartFile(), c.text);
    EXPECT_EQ(autostartEnabled(), c.enabled) << c.text.constData();
  }
}

TEST(Autostart, FailuresGiveTheirTextAndLeaveTheStateAsItWas) {
  test::TempHome home;
  // Something other than a folder where the autostart folder belongs.
  put(home.file(".config/autostart"), "x");
  const Done on = setAutostart(true, "/usr/bin/nork");
  EXPECT_FALSE(on.ok());
  EXPECT_FALSE(on.error().isEmpty());
  EXPECT_FALSE(autostartEnabled());

  // A folder where the entry belongs can be neither written nor removed.
  QFile::remove(home.file(".config/autostart"));
  // The folder inside keeps the entry's path from being an empty directory, which a plain removal
  // could delete.
  QDir().mkpath(autostartFile() + "/inside");
  EXPECT_FALSE(setAutostart(true, "/usr/bin/nork").ok());
  const Done off = setAutostart(false, "/usr/bin/nork");
  EXPECT_FALSE(off.ok());
  EXPECT_TRUE(off.error().startsWith("Не вдалося прибрати запуск при вході")) << off.error().toStdString();
  EXPECT_TRUE(QFileInfo(autostartFile()).isDir());
}

TEST(Launcher, TheInstallStepPutsAValidLauncherAndItsIconInTheMenu) {
  QTemporaryDir prefix;
  const QString build = QFileInfo(QStringLiteral(NORK_APP_PATH)).absolutePath();
  QProcess install;
  // "Unspecified" is the component CMake gives to install rules that name none, so only those
  // rules run.
  install.start(QStringLiteral("cmake"),
                {"--install", build, "--prefix", prefix.path(), "--component", "Unspecified"});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

  const QString launcher = prefix.path() + "/share/applications/nork.desktop";
  EXPECT_EQ(validate(launcher), "");
  // A bare name, looked up in PATH, where the login entry holds a quoted absolute path.
  EXPECT_EQ(execLine(launcher), "nork");
  EXPECT_TRUE(QFileInfo(prefix.path() + "/bin/nork").isExecutable());
  const QString icon = prefix.path() + "/share/icons/hicolor/scalable/apps/nork.svg";
  ASSERT_TRUE(QFileInfo::exists(icon));
  // The icon as drawn: a rounded navy square, the white microphone, the red dot.
  const QImage drawn = QIcon(icon).pixmap(64, 64).toImage();
  // The pixel positions below hold only for a 64 by 64 image, so another size stops the test here.
  ASSERT_EQ(drawn.size(), QSize(64, 64));
  EXPECT_EQ(drawn.pixelColor(1, 1).alpha(), 0) << "outside the rounded square";
  const QColor square = drawn.pixelColor(14, 50);
  EXPECT_GT(square.blue(), square.red() + 40) << "navy";
  EXPECT_EQ(drawn.pixelColor(32, 22).rgb(), QColor(Qt::white).rgb()) << "the microphone";
  const QColor dot = drawn.pixelColor(46, 17);
  EXPECT_GT(dot.red(), 180) << "the red dot";
  EXPECT_LT(dot.green(), 80) << "the red dot";

  // The start-at-login entry is the same launcher with this program's path.
  test::TempHome home;
  ASSERT_OK(setAutostart(true, prefix.path() + "/bin/nork"));
  QByteArray installed = *bytesOf(launcher);
  QByteArray entry = *bytesOf(autostartFile());
  // With its own Exec text taken out of each, the rest must match byte for byte. Had the entry
  // written the path in another form, nothing would be taken out and the comparison would fail.
  installed.replace("Exec=nork", "");
  entry.replace("Exec=\"" + (prefix.path() + "/bin/nork").toUtf8() + "\"", "");
  EXPECT_EQ(entry, installed);
}

}  // namespace
}  // namespace nork
