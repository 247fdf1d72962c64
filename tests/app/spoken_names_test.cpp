// Every control a screen reader meets in the program's windows has a name:
// each window is built by the program's own wiring and walked whole.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "app/app.h"
#include "app/live_panel_window.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "result_checks.h"
#include "temp_home.h"

namespace nork {
namespace {

bool control(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w);
}

// Where a control sits: its class, its object name and those of its parents.
QString whereIs(const QWidget* w) {
  QStringList path;
  for (const QWidget* p = w; p; p = p->parentWidget())
    path.prepend(QString::fromLatin1(p->metaObject()->className()) +
                 (p->objectName().isEmpty() ? QString() : "#" + p->objectName()));
  return path.join(" > ") + (w->toolTip().isEmpty() ? QString() : " (tip «" + w->toolTip() + "»)");
}

// Every shown control of the shown windows that has no accessible name.
QStringList unnamed() {
  QStringList out;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    // The floating bar's panels are walked by the bar's own tests.
    if (window->inherits("nork::FlowPanel")) continue;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
      if (!w->isVisible() || !control(w)) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) out << whereIs(w);
    }
  }
  out.removeDuplicates();
  return out;
}

class SpokenNames : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("stev");
    meeting = test::put(globals().folder + "/2026-03-02 10-00 — Бюджет відділу.txt",
                        "[00:01] Олена: обговорили кошторис.\n");
    app = std::make_unique<App>();
    app->launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m().items().isEmpty(); }, 10000));
  }
  Model& m() { return app->model(); }
  // Lets the views follow the model's last change.
  void settle() {
    QTest::qWait(0);
    QCoreApplication::processEvents();
  }

  test::TempHome home;
  QString meeting;
  std::unique_ptr<App> app;
};

TEST_F(SpokenNames, EveryControlOfEveryWindowHasAName) {
  MeetItem task("task", true, "Узгодити логістику на січень", "Опис", "Олена Петренко", "10.03.2026",
                "manual");
  task.hubRow = 41;
  ASSERT_OK(m().saveItems(meeting, {task}));

  struct Screen {
    const char* name;
    std::function<void()> open;
  };
  const QList<Screen> screens{
      {"the main window with a meeting", [&] { m().selected.set(meeting); }},
      {"the board", [&] { m().openTasks(std::nullopt); }},
      {"the board with the card",
       [&] {
         m().card.set(CardRef{meeting, task.id});
       }},
      {"the settings",
       [&] {
         m().card.set(std::nullopt);
         m().showAll.set(false);
         m().settingsOpen.set(true);
       }},
      {"the live panel",
       [&] {
         m().settingsOpen.set(false);
         m().recorder->onState(true);
       }},
  };
  for (const Screen& s : screens) {
    s.open();
    settle();
    const QStringList missing = unnamed();
    EXPECT_TRUE(missing.isEmpty()) << s.name << ":\n  " << missing.join("\n  ").toStdString();
  }
  m().recorder->onState(false);
}

}  // namespace
}  // namespace nork
