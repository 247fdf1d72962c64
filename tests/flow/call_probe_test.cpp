// The microphone's users as the sound server reports them: a recorder that
// calls itself a conferencing application is found by its process id, and the
// program's own recording streams never are, whatever they call themselves.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QTest>

#include "child_guard.h"
#include "flow/call_probe.h"
#include "pulse_daemon.h"
#include "record_printers.h"
#include "scoped_env.h"
#include "temp_home.h"

namespace nork {
namespace {

TEST(CallProbe, RecorderOfAListedApplicationIsAMicrophoneUserAndOwnStreamsAreNot) {
  if (!test::PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  // The daemon's own listeners in this process then call themselves Telegram.
  test::ScopedEnv own("PULSE_PROP", "application.process.binary=telegram-desktop application.name=Telegram");
  test::PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();

  // The program's follower of the server's streams answers at once, from what
  // the server's events told it.
  const auto probe = [] {
    QCoreApplication::processEvents();
    return flowMicUsers();
  };
  EXPECT_TRUE(probe().isEmpty());

  QProcess call;
  test::dieWithTest(call);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PULSE_PROP", "application.process.binary=zoom application.name=Zoom");
  call.setProcessEnvironment(env);
  call.setStandardOutputFile(QProcess::nullDevice());
  call.start("parec", {"-d", "micsrc"});
  ASSERT_TRUE(call.waitForStarted());

  QList<FlowMicUser> users;
  EXPECT_TRUE(QTest::qWaitFor([&] { return !(users = probe()).isEmpty(); }, 30000));
  ASSERT_EQ(users.size(), 1);
  EXPECT_EQ(users.first().name, "Zoom");
  EXPECT_EQ(users.first().bundle, "zoom");
  EXPECT_EQ(users.first().pid, call.processId());

  call.kill();
  call.waitForFinished();
  EXPECT_TRUE(QTest::qWaitFor([&] { return probe().isEmpty(); }, 30000));
}

// The icon name a stream announces is any text its program chose: the icon
// theme finds a plain name, and a name that climbs out of the theme's folders
// finds nothing, though a picture waits where it leads.
TEST(CallProbe, AnAnnouncedIconNameNeverLeavesTheIconTheme) {
  test::TempHome home;
  const QString icons = home.file(".local/share/icons");
  home.write(
      ".local/share/icons/hicolor/index.theme",
      "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nContext=Applications\n"
      "Type=Threshold\n");
  QImage picture(48, 48, QImage::Format_RGB32);
  picture.fill(Qt::green);
  ASSERT_TRUE(QDir().mkpath(icons + "/hicolor/48x48/apps"));
  ASSERT_TRUE(picture.save(icons + "/hicolor/48x48/apps/nork-дзвінок.png"));
  ASSERT_TRUE(QDir().mkpath(icons + "/Чужа тека"));
  ASSERT_TRUE(picture.save(icons + "/Чужа тека/значок.png"));
  QIcon::setThemeSearchPaths({icons});
  QIcon::setThemeName("hicolor");

  EXPECT_FALSE(flowAppIcon({"Дзвінки", "nork-дзвінок", 0, {}}).isNull()) << "a plain name is found";
  for (const QString& name : {QString("../../../Чужа тека/значок"), QString("nork-дзвінок\n"), QString("..")})
    EXPECT_TRUE(flowAppIcon({"Дзвінки", name, 0, name}).isNull()) << name.toStdString();
}

}  // namespace
}  // namespace nork
