/*
 * Routes each question from the logic to whichever Dialogs object is installed, starting with a
 * built-in one that answers as if cancelled. The login prompt and the toast are separate function
 * slots, empty until set. No slot is locked, so installing and asking belong on one thread; only
 * flash hands its work over to the application's thread.
 */
#include "core/dialogs.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

namespace nork {

namespace {

class Unanswered final : public Dialogs {
 public:
  int alert(const Alert&) override { return -1; }
  bool confirm(const Question&) override { return false; }
  void inform(const QString&) override {}
  std::optional<QString> name(const QString&, const QString&) override { return std::nullopt; }
  QList<QUrl> files(const QString&, const QString&) override { return {}; }
  bool open(const QUrl&) override { return false; }
  bool stopRecording() override { return false; }
};

Unanswered unanswered;
Dialogs* installed = &unanswered;
LoginPrompt loginPrompt;
Toast toast;

}  // namespace

Dialogs& dialogs() {
  return *installed;
}

Dialogs* installDialogs(Dialogs* d) {
  // The built-in object is reported as null, and null installs it again, so passing the returned
  // value back restores the earlier state.
  Dialogs* previous = installed == &unanswered ? nullptr : installed;
  installed = d ? d : &unanswered;
  return previous;
}

int askAlert(const Alert& alert) {
  return dialogs().alert(alert);
}

std::optional<QString> askName(const QString& message, const QString& value) {
  const std::optional<QString> answer = dialogs().name(message, value);
  if (!answer) return std::nullopt;
  const QString name = answer->trimmed();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

QList<QUrl> openFiles(const QString& message, const QString& prompt) {
  return dialogs().files(message, prompt);
}

std::optional<QString> Dialogs::saveAs(const QString&, const QString&) {
  return std::nullopt;
}

std::optional<QString> askSavePath(const QString& name, const QString& prompt) {
  return dialogs().saveAs(name, prompt);
}

bool openUrl(const QUrl& url) {
  return dialogs().open(url);
}

LoginPrompt installLoginPrompt(LoginPrompt prompt) {
  return std::exchange(loginPrompt, std::move(prompt));
}

std::optional<Credentials> askLogin(const Alert& alert) {
  // Calling an empty std::function would throw, so a missing prompt counts as no answer.
  if (!loginPrompt) return std::nullopt;
  return loginPrompt(alert);
}

Toast installToast(Toast value) {
  return std::exchange(toast, std::move(value));
}

void flash(const QString& text, double seconds) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) {
    if (toast) toast(text, seconds);
    return;
  }
  // Queued, since the caller is on another thread: text and seconds are copied, and toast is
  // looked up only when the call runs.
  QMetaObject::invokeMethod(app, [text, seconds] {
    if (toast) toast(text, seconds);
  });
}

}  // namespace nork
