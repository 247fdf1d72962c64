/*
 * Drives the name prompt and the popover with key presses and mouse clicks on shown widgets. The
 * prompt holds its caller until it is closed, so a timer started beforehand finds the modal
 * dialog, types into the focused field and lets the call return its answer. The popover cases hang
 * one from a button in a small window and check where it opens, what closes it and that `closed`
 * comes once. The placement arithmetic is checked separately on plain rectangles, with no window
 * involved.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "core/dialogs.h"
#include "typed_keys.h"
#include "ui/kit/chips.h"
#include "ui/kit/popover.h"
#include "ui/kit/qt_dialogs.h"

using namespace nork;

namespace {

// Answers the name prompt by typing at the keyboard once it is up.
std::optional<QString> typeIntoPrompt(const QString& value, const std::function<void(QLineEdit&)>& typing) {
  // Has to be started before askName, since the code after that call runs only when the dialog is
  // gone; the dialog's own event loop fires the timer every 10 ms.
  QTimer poll;
  poll.setInterval(10);
  bool done = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The timer goes on firing until this function returns, so `done` keeps the typing from
    // running a second time on a dialog that is already answered.
    if (!dialog || done) return;
    auto* field = qobject_cast<QLineEdit*>(dialog->focusWidget());
    if (!field) return;  // the field takes the focus without a click
    done = true;
    typing(*field);
  });
  poll.start();
  QtDialogs real;
  // `real` lives on this stack frame, so the previous dialogs are put back before returning;
  // otherwise the installed pointer would outlive its object.
  Dialogs* previous = installDialogs(&real);
  const std::optional<QString> answer = askName("Нова назва", value);
  installDialogs(previous);
  return answer;
}

TEST(NamePrompt, TypedTextAndReturnSaveTrimmed) {
  const auto answer = typeIntoPrompt("стара", [](QLineEdit& field) {
    EXPECT_EQ(field.size(), QSize(260, 24));
    // Selects the starting text so that the typing replaces it. The blanks typed at both ends must
    // be gone from the answer.
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    test::typeText(&field, "  Нова папка ");
    QTest::keyClick(&field, Qt::Key_Return);
  });
  EXPECT_EQ(answer, QString("Нова папка"));
}

TEST(NamePrompt, ReturnOnTheStartingTextGivesItAndEscapeOrBlankGiveNothing) {
  EXPECT_EQ(typeIntoPrompt("Продажі", [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_Return); }),
            QString("Продажі"));
  EXPECT_EQ(typeIntoPrompt("Продажі", [](QLineEdit& field) { QTest::keyClick(&field, Qt::Key_Escape); }),
            std::nullopt);
  // Three spaces trim to nothing and count as no answer, the same as Escape. Key_Enter is the
  // keypad's key, so this covers it besides Return.
  EXPECT_EQ(typeIntoPrompt("Продажі",
                           [](QLineEdit& field) {
                             QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
                             test::typeText(&field, "   ");
                             QTest::keyClick(&field, Qt::Key_Enter);
                           }),
            std::nullopt);
}

// A shown window with the button a popover hangs from.
class PopoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(400, 300);
    // The window is the button's parent and deletes it, so the fixture keeps only a plain pointer.
    button = new Action("Новий тег", false, {}, &window);
    button->move(150, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  QWidget window;
  Action* button = nullptr;
};

TEST_F(PopoverTest, OpensBelowItsButtonAndClosesOnEscape) {
  Popover pop(button);
  pop.resize(200, 100);
  QSignalSpy closed(&pop, &Popover::closed);
  pop.popUp();
  ASSERT_TRUE(pop.isVisible());
  EXPECT_TRUE(pop.windowFlags().testFlag(Qt::Popup));
  // The button's rectangle in screen coordinates, the same ones a top-level popover reports for
  // itself.
  const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
  EXPECT_GT(pop.y(), anchor.bottom());
  // Centres of whole-pixel rectangles can differ by one from rounding.
  EXPECT_NEAR(pop.geometry().center().x(), anchor.center().x(), 1);
  QTest::keyClick(&pop, Qt::Key_Escape);
  EXPECT_FALSE(pop.isVisible());
  EXPECT_EQ(closed.count(), 1);
}

TEST_F(PopoverTest, AClickOutsideClosesIt) {
  Popover pop(button);
  pop.resize(120, 80);
  pop.popUp();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&pop));
  QSignalSpy closed(&pop, &Popover::closed);
  // A press outside goes through the window system, as a real click would.
  QTest::mouseClick(pop.windowHandle(), Qt::LeftButton, {}, QPoint(-150, 200));
  // The press travels through the event queue, so the closing is waited for and not expected at
  // once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !pop.isVisible(); }, 2000));
  EXPECT_EQ(closed.count(), 1);
}

TEST(Popover, PositionStaysOnTheScreenAndFlipsAboveWhenNoRoomBelow) {
  const QRect screen(0, 0, 1000, 800);
  // The anchor's centre is at 500, so a popover 200 wide starts at 400; the anchor ends at 130 and
  // a gap of 6 gives 136.
  EXPECT_EQ(popoverPosition(QRect(450, 100, 100, 30), QSize(200, 100), screen), QPoint(400, 136));
  // Centred on 20 it would start at -80, so it is held at the left edge; in the next case 880 is
  // held at 1000 - 200 = 800.
  EXPECT_EQ(popoverPosition(QRect(0, 100, 40, 30), QSize(200, 100), screen).x(), 0);
  EXPECT_EQ(popoverPosition(QRect(960, 100, 40, 30), QSize(200, 100), screen).x(), 800);
  // Below the button it would run from 776 to 876, past the screen's 800, so it goes above: 740 -
  // 6 - 100 = 634.
  EXPECT_EQ(popoverPosition(QRect(450, 740, 100, 30), QSize(200, 100), screen).y(), 740 - 6 - 100);
}

}  // namespace
