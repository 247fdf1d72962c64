#include "ui/kit/login_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/window_hints.h"

namespace nork {

LoginDialog::LoginDialog(const Alert& alert, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("login"));
  setWindowTitle(alert.message);
  auto* title = new QLabel(alert.message, this);
  title->setTextFormat(Qt::PlainText);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  // The hub's own reason may stand here: shown as text, never as markup.
  info_ = new QLabel(alert.info, this);
  info_->setTextFormat(Qt::PlainText);
  info_->setWordWrap(true);
  info_->setFixedWidth(260);

  login_ = new QLineEdit(this);
  login_->setObjectName(QStringLiteral("loginField"));
  login_->setPlaceholderText(QStringLiteral("Логін"));
  login_->setAccessibleName(login_->placeholderText());
  login_->setFixedSize(260, 24);
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("passwordField"));
  password_->setPlaceholderText(QStringLiteral("Пароль"));
  password_->setAccessibleName(password_->placeholderText());
  password_->setEchoMode(QLineEdit::Password);
  password_->setFixedSize(260, 24);

  auto* row = new QHBoxLayout;
  row->addStretch();
  // Laid out last to first, so the first (default) button sits on the right.
  for (qsizetype i = alert.buttons.size() - 1; i >= 0; --i) {
    auto* button = new QPushButton(alert.buttons[i], this);
    button->setAutoDefault(false);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, i] {
      chosen_ = int(i);
      if (i == 0)
        accept();
      else
        reject();
    });
    buttons_.prepend(button);
  }
  if (!buttons_.isEmpty()) {
    QPushButton* enter = buttons_.first();
    enter->setDefault(true);
    // A login with an empty field can only be refused: it is not sent.
    const auto fill = [this, enter] {
      enter->setEnabled(!login_->text().trimmed().isEmpty() && !password_->text().isEmpty());
    };
    connect(login_, &QLineEdit::textChanged, this, fill);
    connect(password_, &QLineEdit::textChanged, this, fill);
    fill();
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(title);
  layout->addWidget(info_);
  layout->addSpacing(6);
  layout->addWidget(login_);
  layout->addWidget(password_);
  layout->addLayout(row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  login_->setFocus();
}

std::optional<Credentials> LoginDialog::answer() const {
  if (chosen_ != 0) return std::nullopt;
  return Credentials{login_->text(), password_->text()};
}

std::optional<Credentials> askLoginWindow(const Alert& alert, QWidget* parent,
                                          const std::function<void()>& quit) {
  LoginDialog dialog(alert, parent);
  dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
  // Modal to the main window only: an application-modal prompt would leave
  // the bar deaf to the pointer and the tour waiting for as long as it is up.
  if (parent) dialog.setWindowModality(Qt::WindowModal);
  // The main window's menu is blocked behind the prompt: its quit key works here too.
  if (quit) {
    auto* quitKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), &dialog);
    QObject::connect(quitKey, &QShortcut::activated, &dialog, quit);
  }
  // The prompt comes at launch, often while another program has the focus.
  QTimer::singleShot(0, &dialog, [&dialog] {
    bringToFront(dialog.windowHandle());
    dialog.loginField()->setFocus();
  });
  dialog.exec();
  std::optional<Credentials> answer = dialog.answer();
  dialog.passwordField()->clear();
  return answer;
}

}  // namespace nork
