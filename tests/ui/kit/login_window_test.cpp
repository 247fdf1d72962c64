// The real login prompt and toast, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "net/hub_login.h"
#include "typed_keys.h"
#include "ui/kit/login_dialog.h"
#include "ui/kit/toast.h"

namespace nork::test {
namespace {

// Runs `act` on the prompt once it is up, then lets askLoginWindow return.
std::optional<Credentials> answerPrompt(const Alert& alert, const std::function<void(LoginDialog&)>& act) {
  bool acted = false;
  // askLoginWindow blocks in its own event loop, so the timer has to be running before the call
  // and fires from within it.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
    if (!dialog || acted) return;
    // Set before act runs: act may spin the event loop while it waits, and the next tick would
    // otherwise run it a second time.
    acted = true;
    act(*dialog);
  });
  poll.start();
  // Returns only once the prompt is closed, so act has to end by accepting or rejecting it.
  return askLoginWindow(alert);
}

TEST(LoginWindow, ShowsTheReasonAsTextAndAnswersOnlyWithTheFirstButton) {
  QString info, title;
  bool loginFocused = false;
  // The reason carries markup on purpose: with PlainText the tags must be shown as typed rather
  // than turn the word bold.
  const auto answer = answerPrompt(loginAlert("<b>Невірний</b> пароль"), [&](LoginDialog& d) {
    title = d.windowTitle();
    info = d.info()->text();
    EXPECT_EQ(d.info()->textFormat(), Qt::PlainText);
    EXPECT_EQ(d.loginField()->placeholderText(), "Логін");
    EXPECT_EQ(d.passwordField()->placeholderText(), "Пароль");
    EXPECT_EQ(d.passwordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(d.loginField()->size(), QSize(260, 24));
    ASSERT_EQ(d.buttons().size(), 2);
    EXPECT_EQ(d.buttons()[0]->text(), "Увійти");
    EXPECT_TRUE(d.buttons()[0]->isDefault());
    EXPECT_EQ(d.buttons()[1]->text(), "Пізніше");
    loginFocused = QTest::qWaitFor([&] { return d.focusWidget() == d.loginField(); }, 2000);
    // The spaces around the login and inside the password must come back unchanged, so the prompt
    // hands over what was typed without trimming.
    QTest::keyClicks(d.loginField(), " Olya ");
    QTest::keyClicks(d.passwordField(), "p w");
    QTest::keyClick(d.passwordField(), Qt::Key_Return);  // the default button
  });
  EXPECT_EQ(title, "Вхід в Nork");
  // The reason comes first, then a blank line and the fixed hint about which account to use.
  EXPECT_EQ(info, "<b>Невірний</b> пароль\n\nЛогін і пароль — ті самі, що в Хабі kalyn.");
  EXPECT_TRUE(loginFocused);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->login, " Olya ");
  EXPECT_EQ(answer->password, "p w");

  // Declining gives no credentials even when a login has been typed; closing by reject() gives the
  // same empty answer.
  EXPECT_FALSE(answerPrompt(loginAlert({}), [](LoginDialog& d) {
                 QTest::keyClicks(d.loginField(), "olya");
                 d.buttons()[1]->click();
               }).has_value());
  EXPECT_FALSE(answerPrompt(loginAlert({}), [](LoginDialog& d) { d.reject(); }).has_value());
}

// A login with an empty field is never sent: "Увійти" is greyed until both
// hold something, and Return does nothing meanwhile.
TEST(LoginWindow, EnterIsGreyedWhileAFieldIsEmpty) {
  // A login of spaces alone counts as empty, while a single space is a password: "   " with
  // "пароль" stays grey, "олена.коваль" with " " is enabled. The last case must fill both fields,
  // as its texts are the ones the final Return submits and the answer is compared with.
  const struct {
    const char* login;
    const char* password;
    bool enabled;
  } cases[] = {
      {"", "", false},          {"олена.коваль", "", false}, {"", "пароль з пробілами", false},
      {"   ", "пароль", false}, {"олена.коваль", " ", true}, {"олена.коваль", "пароль з пробілами", true},
  };
  bool stayedOpen = false;
  const auto answer = answerPrompt(loginAlert({}), [&](LoginDialog& d) {
    QPushButton* enter = d.buttons()[0];
    EXPECT_FALSE(enter->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.focusWidget() == d.loginField(); }, 2000));
    // Both fields are still empty here, so Return must neither accept nor close the prompt;
    // visibility is noted now because the prompt is closed by the time it is checked.
    QTest::keyClick(d.loginField(), Qt::Key_Return);
    stayedOpen = d.isVisible();
    for (const auto& c : cases) {
      // Emptied first, so that each case is judged on its own texts and not on what the case
      // before left.
      d.loginField()->clear();
      d.passwordField()->clear();
      test::typeText(d.loginField(), QString::fromUtf8(c.login));
      test::typeText(d.passwordField(), QString::fromUtf8(c.password));
      EXPECT_EQ(enter->isEnabled(), c.enabled) << c.login << " / " << c.password;
    }
    QTest::keyClick(d.passwordField(), Qt::Key_Return);
  });
  EXPECT_TRUE(stayedOpen) << "Return with empty fields closed the prompt";
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->login, "олена.коваль");
  EXPECT_EQ(answer->password, "пароль з пробілами");
}

// Modal to the main window alone: beside the prompt a floating panel still
// takes the pointer while the main window does not, and Ctrl+Q in the prompt
// asks to quit.
TEST(LoginWindow, BlocksOnlyTheMainWindowAndQuitsOnCtrlQ) {
  QWidget main;
  auto* mainButton = new QPushButton("Нарада — «Звіт»", &main);
  main.resize(300, 200);
  main.show();
  // Has no parent, so it is a top-level window outside main's family, which a window-modal prompt
  // on main does not block.
  QWidget bar(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  auto* tile = new QPushButton("Диктування", &bar);
  bar.setGeometry(600, 100, 120, 40);
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  int tileClicks = 0, mainClicks = 0, quits = 0;
  QObject::connect(tile, &QPushButton::clicked, [&] { ++tileClicks; });
  QObject::connect(mainButton, &QPushButton::clicked, [&] { ++mainClicks; });
  bool acted = false;
  Qt::WindowModality modality = Qt::NonModal;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = main.findChild<LoginDialog*>();
    // The dialog can be found as a child of main before it is on screen, so the clicks wait until
    // it is visible.
    if (!dialog || !dialog->isVisible() || acted) return;
    // The wait for activation below lets the timer tick again; without this flag the clicks and
    // Ctrl+Q would be repeated and the exact counts would fail.
    acted = true;
    modality = dialog->windowModality();
    // Through the window, as the display server delivers a click: a blocked one drops it.
    for (QPushButton* button : {tile, mainButton}) {
      QWidget* top = button->window();
      QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
    }
    // The clicks went to other windows, so the prompt is made active again before it gets the
    // shortcut.
    dialog->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->loginField(), Qt::Key_Q, Qt::ControlModifier);
    // Ends the prompt whatever Ctrl+Q did to it, so that askLoginWindow returns; the quit itself
    // is seen only through the callback's count.
    dialog->reject();
  });
  poll.start();
  EXPECT_FALSE(askLoginWindow(loginAlert({}), &main, [&] { ++quits; }).has_value());
  // ApplicationModal would block the bar as well, and tileClicks would be 0.
  EXPECT_EQ(modality, Qt::WindowModal);
  EXPECT_EQ(tileClicks, 1) << "the bar answered no click beside the prompt";
  EXPECT_EQ(mainClicks, 0) << "the main window took a click behind its prompt";
  EXPECT_EQ(quits, 1);
}

TEST(LoginWindow, TheToastIsClickThroughReplacesTheLastOneAndGoesByItself) {
  // Given 10 against the second toast's 0.2: the toast can be gone within the 3000 ms wait below
  // only if the later call's time replaces the earlier one.
  showToast("перший", 10);
  QWidget* first = shownToast();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowTransparentForInput));
  // Showing the toast must not take the keyboard from the window the user is typing in.
  EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
  showToast("другий", 0.2);
  ASSERT_EQ(shownToast(), first);  // one toast at a time
  // The same widget is reused with its label changed, so the pointer taken after the first call
  // still serves here.
  EXPECT_EQ(first->findChild<QLabel*>()->text(), "другий");
  EXPECT_TRUE(QTest::qWaitFor([] { return shownToast() == nullptr; }, 3000));
}

}  // namespace
}  // namespace nork::test
