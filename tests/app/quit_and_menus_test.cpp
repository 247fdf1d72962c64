#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTest>
#include <csignal>

#include "scripted_dialogs.h"
#include "app/app.h"
#include "app/live_panel_window.h"
#include "model/model.h"
#include "temp_home.h"

namespace nork {
namespace {

class Quitting : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    app = std::make_unique<App>();
    app->setExit([this] { ++exits; });
    app->launch();
  }
  void record() { app->model().recorder->started.set(QDateTime::currentDateTime()); }

  test::TempHome home;
  std::unique_ptr<App> app;
  int exits = 0;
};

TEST_F(Quitting, WithoutARecordingQuitsWithoutAsking) {
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  EXPECT_TRUE(app->requestQuit());
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(Quitting, DuringARecordingAsksAndOnlyTheSecondButtonQuits) {
  record();
  for (int answer : {0, -1}) {  // "Лишитись", or the alert closed
    test::ScriptedDialogs alerts;
  alerts.alertAnswer = answer;
    EXPECT_FALSE(app->requestQuit());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, "Іде запис наради");
    EXPECT_EQ(alerts.alerts[0].info, "Зупинити запис і вийти з Nork?");
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList({"Лишитись", "Зупинити й вийти"}));
  }
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(app->model().recorder->started().has_value());

  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 1;
  EXPECT_TRUE(app->requestQuit());
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(app->requestQuit()) << "decided once";
  EXPECT_EQ(exits, 1);
}

TEST_F(Quitting, SigtermDuringARecordingQuitsWithoutAsking) {
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  record();
  ::raise(SIGTERM);
  EXPECT_TRUE(QTest::qWaitFor([this] { return exits == 1; }, 3000));
  EXPECT_TRUE(alerts.alerts.isEmpty());
}

// Whatever asks Qt to quit goes through the same guard instead of ending the loop.
TEST_F(Quitting, AQtQuitRequestIsGuarded) {
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  record();
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
  EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.alerts.size() == 1; }, 3000));
  EXPECT_EQ(exits, 0);
  QTest::qWait(50);  // the loop still runs: a quit that got through would end every wait at once
  EXPECT_TRUE(app->window() != nullptr);
}

// A log-out asks for data first; the session's quit then ends a recording
// without the question, but a log-out that was cancelled leaves the next quit
// to the user again.
TEST_F(Quitting, TheSessionsWordHoldsForOneQuit) {
  record();
  {
    test::ScriptedDialogs alerts;  // "Лишитись"
  alerts.alertAnswer = 0;
    app->sessionWillEnd();        // the user then cancels the log-out
    EXPECT_FALSE(app->requestQuit());
    EXPECT_EQ(alerts.alerts.size(), 1);
    QEvent quit(QEvent::Quit);  // a later quit through Qt asks too
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.alerts.size() == 2; }, 3000));
    EXPECT_EQ(exits, 0);
  }
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  app->sessionWillEnd();  // this time the session ends
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
  EXPECT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 3000));
  EXPECT_TRUE(alerts.alerts.isEmpty());
}

// "Сховати Nork" hides every window, the live panel too; bringing the
// application back shows what was shown and nothing else.
TEST_F(Quitting, HideTakesEveryWindowAndActivationBringsThemBack) {
  QMainWindow* w = app->window();
  QAction* hide = w->menuBar()->actions()[0]->menu()->actions()[0];
  ASSERT_EQ(hide->text(), "Сховати Nork");

  app->livePanel(true);
  QWidget* panel = app->panel();
  ASSERT_TRUE(panel->isVisible());
  hide->trigger();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(panel->isVisible());
  app->reopen();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(panel->isVisible());

  // The main window closed before: hiding takes only the panel, and both come back.
  w->close();
  hide->trigger();
  EXPECT_FALSE(panel->isVisible());
  app->reopen();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(panel->isVisible());

  // The recording ended while hidden: its panel is gone and stays gone.
  hide->trigger();
  app->livePanel(false);
  app->reopen();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(app->panel(), nullptr);
}

// The sizes are the content's: the menu bar comes on top of them.
TEST_F(Quitting, TheContentAreaHasTheWindowSizes) {
  QMainWindow* w = app->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->centralWidget()->size(), QSize(1180, 760));
  w->resize(200, 200);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->centralWidget()->size() == QSize(1120, 620); }, 3000))
      << w->centralWidget()->width() << "x" << w->centralWidget()->height();
}

TEST_F(Quitting, MenusAndTheirKeys) {
  struct Item {
    QString title;
    QKeySequence keys;
  };
  const QList<QPair<QString, QList<Item>>> expected = {
      {"Nork",
       {{"Сховати Nork", QKeySequence("Ctrl+H")}, {"", {}}, {"Вийти з Nork", QKeySequence("Ctrl+Q")}}},
      {"Правка",
       {{"Скасувати", QKeySequence("Ctrl+Z")},
        {"Повторити", QKeySequence("Ctrl+Shift+Z")},
        {"", {}},
        {"Вирізати", QKeySequence("Ctrl+X")},
        {"Копіювати", QKeySequence("Ctrl+C")},
        {"Вставити", QKeySequence("Ctrl+V")},
        {"Вибрати все", QKeySequence("Ctrl+A")}}},
      {"Вікно", {{"Згорнути", QKeySequence("Ctrl+M")}, {"Закрити", QKeySequence("Ctrl+W")}}},
  };
  const QList<QAction*> menus = app->window()->menuBar()->actions();
  ASSERT_EQ(menus.size(), expected.size());
  for (qsizetype i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(menus[i]->text(), expected[i].first);
    ASSERT_NE(menus[i]->menu(), nullptr);
    const QList<QAction*> items = menus[i]->menu()->actions();
    ASSERT_EQ(items.size(), expected[i].second.size()) << expected[i].first.toStdString();
    for (qsizetype j = 0; j < items.size(); ++j) {
      EXPECT_EQ(items[j]->isSeparator(), expected[i].second[j].title.isEmpty());
      EXPECT_EQ(items[j]->text(), expected[i].second[j].title);
      EXPECT_EQ(items[j]->shortcut(), expected[i].second[j].keys);
    }
  }
}

TEST_F(Quitting, KeysOfTheMainWindow) {
  QMainWindow* w = app->window();
  auto* edit = new QLineEdit(w->centralWidget());
  edit->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  edit->setFocus();
  QTest::keyClicks(edit, "meeting");
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "");
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(edit->text(), "meeting");
  edit->deselect();
  w->menuBar()->actions()[1]->menu()->actions()[6]->trigger();  // "Вибрати все" reaches the focused field
  EXPECT_EQ(edit->selectedText(), "meeting");

  QTest::keyClick(w, Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([w] { return w->isMinimized(); }, 2000));
  app->reopen();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));

  // Closing keeps the window and the process; reopening shows the same window.
  QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(exits, 0);
  app->reopen();
  EXPECT_EQ(app->window(), w);
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));

  QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(exits, 1);
}

// The real program ends cleanly on SIGTERM instead of being killed by it.
TEST(AppProcess, EndsCleanlyOnSigterm) {
  test::TempHome home;
  QProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.start(NORK_APP_PATH, {});
  ASSERT_TRUE(p.waitForStarted(5000));
  EXPECT_FALSE(p.waitForFinished(1500)) << p.readAllStandardError().constData();
  p.terminate();
  ASSERT_TRUE(p.waitForFinished(5000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace
}  // namespace nork
