#pragma once

// The hub login prompt: a text above a login field and a password field, with
// the alert's buttons; only the first one logs in.

#include <QDialog>
#include <functional>
#include <optional>

#include "core/dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace nork {

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LoginDialog(const Alert& alert, QWidget* parent = nullptr);

  QLabel* info() const { return info_; }
  QLineEdit* loginField() const { return login_; }
  QLineEdit* passwordField() const { return password_; }
  // In the alert's order.
  const QList<QPushButton*>& buttons() const { return buttons_; }
  // The fields as typed once the first button was chosen; none otherwise.
  std::optional<Credentials> answer() const;

 private:
  QLabel* info_;
  QLineEdit* login_;
  QLineEdit* password_;
  QList<QPushButton*> buttons_;
  int chosen_ = -1;
};

// Runs the prompt in front of every other program, modal to `parent` alone
// (the main window), so the bar and its panels stay alive beside it; Ctrl+Q
// in it calls `quit`. What installLoginPrompt takes in the running application.
std::optional<Credentials> askLoginWindow(const Alert& alert, QWidget* parent = nullptr,
                                          const std::function<void()>& quit = {});

}  // namespace nork
