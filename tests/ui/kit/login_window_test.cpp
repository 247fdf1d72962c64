// The real login prompt and toast, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "portable/hub_login.h"
#include "ui/kit/login_dialog.h"
#include "ui/kit/toast.h"

namespace nork::test {
namespace {

// Runs `act` on the prompt once it is up, then lets askLoginWindow return.
std::optional<Credentials> answerPrompt(const Alert& alert, const std::function<void(LoginDialog&)>& act) {
  bool acted = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
    if (!dialog || acted) return;
    acted = true;
    act(*dialog);
  });
  poll.start();
  return askLoginWindow(alert);
}

TEST(LoginWindow, ShowsTheReasonAsTextAndAnswersOnlyWithTheFirstButton) {
  QString info, title;
  bool loginFocused = false;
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
    QTest::keyClicks(d.loginField(), " Olya ");
    QTest::keyClicks(d.passwordField(), "p w");
    QTest::keyClick(d.passwordField(), Qt::Key_Return);  // the default button
  });
  EXPECT_EQ(title, "Вхід в Nork");
  EXPECT_EQ(info, "<b>Невірний</b> пароль\n\nЛогін і пароль — ті самі, що в Хабі kalyn.");
  EXPECT_TRUE(loginFocused);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->login, " Olya ");
  EXPECT_EQ(answer->password, "p w");

  EXPECT_FALSE(answerPrompt(loginAlert({}), [](LoginDialog& d) {
                 QTest::keyClicks(d.loginField(), "olya");
                 d.buttons()[1]->click();
               }).has_value());
  EXPECT_FALSE(answerPrompt(loginAlert({}), [](LoginDialog& d) { d.reject(); }).has_value());
}

TEST(LoginWindow, TheToastIsClickThroughReplacesTheLastOneAndGoesByItself) {
  showToast("перший", 10);
  QWidget* first = shownToast();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));
  showToast("другий", 0.2);
  ASSERT_EQ(shownToast(), first);  // one toast at a time
  EXPECT_EQ(first->findChild<QLabel*>()->text(), "другий");
  EXPECT_TRUE(QTest::qWaitFor([] { return shownToast() == nullptr; }, 3000));
}

}  // namespace
}  // namespace nork::test
