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
#include "app/desk_tools.h"
#include "app/live_panel_window.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "model/model.h"
#include "recorder/recorder.h"
#include "result_checks.h"
#include "temp_home.h"
#include "ui/bar/bar_view.h"
#include "ui/bar/flow.h"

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
  Flow& flow() { return app->tools().flow(); }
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

// The floating bar's panels, each opened as its user opens it: the first
// start's tour card by card to the keys panel beside its last, the open bar,
// the keys panel from its tile, a toast of the keys' editor, the AI card.
TEST_F(SpokenNames, EveryControlOfTheBarsPanelsHasAName) {
  const auto shown = [](const QWidget* w) { return w && w->isVisible(); };
  // A button of the shown tour card, once it is on screen.
  const auto tourButton = [&](const char* name) -> QAbstractButton* {
    QAbstractButton* b = nullptr;
    const bool there = QTest::qWaitFor(
        [&] {
          b = shown(flow().tourPanel()) ? flow().tourPanel()->findChild<QAbstractButton*>(name) : nullptr;
          return shown(b) && b->isEnabled();
        },
        10000);
    return there ? b : nullptr;
  };
  const auto next = [&] {
    QAbstractButton* b = tourButton("tourNext");
    ASSERT_NE(b, nullptr) << "no tour card at step " << flow().tourStep();
    QTest::mouseClick(b, Qt::LeftButton);
  };
  const auto barView = [&] { return flow().panel()->findChild<BarView*>(); };
  const auto click = [](QWidget* w, QPointF at) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
  };
  const auto openBar = [&] {
    if (!flow().bar().open()) click(barView(), barView()->arrangement().orb.center());
    ASSERT_TRUE(flow().bar().open());
  };
  const auto clickTile = [&](const QString& id) {
    openBar();
    const BarView::Layout l = barView()->arrangement();
    for (qsizetype i = 0; i < l.items.size(); ++i)
      if (l.items[i].id == id) return click(barView(), l.rects[i].center());
    FAIL() << "no tile " << id.toStdString();
  };

  struct Screen {
    const char* name;
    std::function<void()> open;
  };
  const QList<Screen> screens{
      {"the first start's tour",
       [&] { ASSERT_NE(tourButton("tourNext"), nullptr) << "no tour at a first start"; }},
      {"the tour's last card beside the keys panel",
       [&] {
         for (int step = 1; step <= 7; ++step) next();
         ASSERT_EQ(flow().tourStep(), 7);
         ASSERT_TRUE(shown(flow().helpPanel()));
         ASSERT_NE(tourButton("tourNext"), nullptr);
       }},
      {"the open bar",
       [&] {
         next();  // "Готово"
         openBar();
       }},
      {"the keys panel from its tile",
       [&] {
         clickTile("help");  // folds it
         ASSERT_FALSE(shown(flow().helpPanel()));
         clickTile("help");
         ASSERT_TRUE(shown(flow().helpPanel()));
       }},
      {"a toast of the keys' editor",
       [&] {
         // The mouse has two buttons to bind: the third asks for a toast.
         for (int i = 0; i < 3 && !shown(flow().tipPanel()); ++i) {
           QWidget* column = flow().helpPanel()->findChild<QWidget*>("helpMouse");
           ASSERT_NE(column, nullptr);
           QTest::mouseClick(column->findChild<QAbstractButton*>("helpAdd"), Qt::LeftButton);
         }
         ASSERT_TRUE(shown(flow().tipPanel()));
       }},
      // A voice command's result: offscreen there are no held keys to speak it.
      {"the AI card",
       [&] {
         flow().cardShow("Зустріч о 10:00 у «Переговорній №2».", "Nork AI · Команда", false, std::nullopt);
         ASSERT_TRUE(flow().cardShown());
       }},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.name);
    s.open();
    settle();
    const QStringList missing = unnamed();
    EXPECT_TRUE(missing.isEmpty()) << s.name << ":\n  " << missing.join("\n  ").toStdString();
  }
  flow().cardOrderOut();
}

}  // namespace
}  // namespace nork
