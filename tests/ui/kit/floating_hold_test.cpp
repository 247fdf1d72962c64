// The program's windows kept off the screen while a picture of it is taken.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include "ui/kit/floating_hold.h"

namespace nork {
namespace {

bool onScreen(QWidget& w) {
  return w.windowHandle() && w.windowHandle()->isVisible();
}

constexpr Qt::WindowFlags floating = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// A menu opened over the screenshot's overlays is theirs: it shows though the
// floating panels are held.
TEST(FloatingHold, MenusOpenedDuringTheHoldShow) {
  QWidget toast(nullptr, floating);
  toast.setGeometry(200, 100, 120, 30);
  toast.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&toast));
  FloatingHold hold;
  hold.hold();
  EXPECT_FALSE(onScreen(toast));
  QMenu menu;
  menu.addAction("Копіювати «Звіт»");
  menu.popup(QPoint(50, 50));
  EXPECT_TRUE(onScreen(menu));
  menu.close();
  hold.release();
  EXPECT_TRUE(onScreen(toast));
}

// The whole program off the screen (a screenshot of a recording): the main
// window and a panel shown meanwhile wait for the release, a toast hidden
// meanwhile stays hidden, and a modal dialog stays up, as hiding it would end it.
TEST(FloatingHold, EveryWindowButAModalDialog) {
  QMainWindow main;
  main.setWindowTitle("Nork — Нарада «Звіт»");
  main.resize(300, 200);
  QWidget toast(nullptr, floating), late(nullptr, floating);
  toast.setGeometry(400, 100, 120, 30);
  late.setGeometry(400, 200, 120, 30);
  QDialog prompt(&main);
  prompt.setModal(true);
  for (QWidget* w : {static_cast<QWidget*>(&main), &toast, static_cast<QWidget*>(&prompt)}) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  }
  FloatingHold hold;
  hold.hold(FloatingHold::Reach::every);
  EXPECT_FALSE(onScreen(main));
  EXPECT_FALSE(onScreen(toast));
  EXPECT_TRUE(onScreen(prompt));
  EXPECT_TRUE(main.isVisible()) << "its owner sees it shown";
  late.show();
  toast.hide();
  main.show();
  EXPECT_FALSE(onScreen(late));
  EXPECT_FALSE(onScreen(main));
  hold.release();
  EXPECT_TRUE(onScreen(main));
  EXPECT_TRUE(onScreen(late));
  EXPECT_FALSE(onScreen(toast));
  EXPECT_TRUE(onScreen(prompt));
  // The next hold reaches only the floating panels again.
  hold.hold();
  EXPECT_TRUE(onScreen(main));
  EXPECT_FALSE(onScreen(late));
  hold.release();
  EXPECT_TRUE(onScreen(late));
}

}  // namespace
}  // namespace nork
