// What keeps running once a meeting was recorded: the program as launched,
// the recording's end told through the recorder's own hooks, its audio left
// waiting for a speech engine this machine does not have. Neither the shown
// nor the closed window may wake more often than before the recording.
#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "app/app.h"
#include "app/desk_tools.h"
#include "clipboard/clip.h"
#include "core/globals.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "recorder/recording_names.h"
#include "temp_home.h"
#include "ui/bar/flow.h"

namespace nork {
namespace {

// Timers that wake the program more than once a second.
QSet<const QTimer*> fastTimers(const App& app) {
  QList<const QObject*> roots{&app, &app.model(), &*app.model().recorder, &app.tools().flow()};
  if (Clip* clip = app.tools().runningClip()) roots << clip;
  for (const QWidget* w : QApplication::topLevelWidgets()) roots << w;
  QSet<const QTimer*> fast;
  for (const QObject* root : roots)
    for (const QTimer* t : root->findChildren<QTimer*>())
      if (t->isActive() && !t->isSingleShot() && t->interval() < 1000) fast.insert(t);
  return fast;
}

QString described(const QTimer* t) {
  const QObject* owner = t->parent();
  return QStringLiteral("%1 ms timer \"%2\" of %3")
      .arg(t->interval())
      .arg(t->objectName(),
           owner ? QString::fromLatin1(owner->metaObject()->className()) : QStringLiteral("-"));
}

// How often the main loop woke up in a few seconds: every wake-up counts, a
// timer's, an animation's, a chain of single shots', a posted event's.
double wakesPerSecond() {
  int wakes = 0;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  const QMetaObject::Connection counting =
      QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++wakes; });
  QElapsedTimer clock;
  clock.start();
  // A loop of its own: QTest::qWait wakes every few milliseconds itself.
  QEventLoop loop;
  QTimer::singleShot(2000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(counting);
  return wakes * 1000.0 / double(std::max<qint64>(1, clock.elapsed()));
}

TEST(IdleAfterRecording, AClosedWindowWakesNoMoreOftenThanBeforeTheRecording) {
  test::TempHome home;
  home.installGlobals();
  App app;
  app.launch();
  QMainWindow* window = app.window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->close();
  QCoreApplication::processEvents();
  const QSet<const QTimer*> before = fastTimers(app);
  // The launch's own work settles first: the quietest of a few spans counts.
  const double wakesBefore = std::min({wakesPerSecond(), wakesPerSecond(), wakesPerSecond()});

  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  Recorder& recorder = *app.model().recorder;
  const QDateTime start = QDateTime::currentDateTime().addSecs(-600);
  const QString name = recordingName(start);
  ASSERT_TRUE(QDir().mkpath(globals().audioDir));
  QFile audio(globals().audioDir + "/" + name);
  ASSERT_TRUE(audio.open(QIODevice::WriteOnly) && audio.write(QByteArray(4096, '\0')) == 4096);
  audio.close();
  recorder.onState(true);
  ASSERT_NE(app.panel(), nullptr);
  recorder.onState(false);
  recorder.onFinished({recordingStem(start), name, {}});
  QCoreApplication::processEvents();
  const auto* spinner = window->findChild<QTimer*>(QStringLiteral("pendingSpinner"));
  ASSERT_NE(spinner, nullptr);
  // No recogniser works: the meeting waits in the list with its wheel standing,
  // and nothing wakes the shown window more often than before.
  EXPECT_FALSE(spinner->isActive());
  // What the recording's end set moving (the bar's animation) may run a
  // while, on a busy machine longer; what keeps running never ends.
  const auto added = [&] {
    QStringList fast;
    for (const QTimer* t : fastTimers(app))
      if (!before.contains(t)) fast << described(t);
    return fast.join(QStringLiteral("; "));
  };
  QString still;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (still = added()).isEmpty(); }, 10000)) << still.toStdString();

  // Once it is recognised its wheel turns, and stops with the recognition.
  app.model().working.set(recordingStem(start));
  EXPECT_TRUE(QTest::qWaitFor([&] { return spinner->isActive(); }, 2000));
  app.model().working.set(QString());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !spinner->isActive(); }, 2000));

  window->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return (still = added()).isEmpty(); }, 10000)) << still.toStdString();
  // Whatever wakes the loop, not only a repeating timer: the closed window
  // after the recording wakes no more often than before it. A busy machine
  // only merges wake-ups, so the margin is for the odd posted event.
  double wakesAfter = 0;
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return (wakesAfter = wakesPerSecond()) <= wakesBefore * 1.2 + 2; }, 30000))
      << wakesAfter << " wake-ups a second, against " << wakesBefore << " before the recording";
}

}  // namespace
}  // namespace nork
