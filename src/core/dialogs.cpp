#include "core/dialogs.h"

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

}  // namespace

Dialogs& dialogs() {
  return *installed;
}

Dialogs* installDialogs(Dialogs* d) {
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

bool openUrl(const QUrl& url) {
  return dialogs().open(url);
}

}  // namespace nork
