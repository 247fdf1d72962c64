#pragma once

// Everything the logic asks a person: questions, alerts, a name, files to pick,
// an address to open. The logic asks through dialogs(); the application installs
// the real windows once, tests install a scripted double.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace nork {

// A question with two buttons; only the first one goes on.
struct Question {
  QString message;
  QString detail;
  QString accept;
  QString cancel;
  bool operator==(const Question&) const = default;
};

// A modal alert with any number of buttons; the first is the default.
struct Alert {
  QString message;
  QString info;
  QStringList buttons;
  bool operator==(const Alert&) const = default;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The index of the chosen button, or -1 when closed without one.
  virtual int alert(const Alert& alert) = 0;
  // True only when the first button was chosen.
  virtual bool confirm(const Question& question) = 0;
  // Shows a failure and waits until it is dismissed.
  virtual void inform(const QString& message) = 0;
  // The field's text as saved (untrimmed), or none when cancelled.
  virtual std::optional<QString> name(const QString& message, const QString& value) = 0;
  // Existing files in the chooser's order; empty when cancelled. `message`
  // heads the chooser and `prompt` is its accept button.
  virtual QList<QUrl> files(const QString& message, const QString& prompt) = 0;
  // Where to save a file: the chosen path, or none when cancelled. `name` is
  // the proposed file name and `prompt` the accept button. Unanswered by default.
  virtual std::optional<QString> saveAs(const QString& name, const QString& prompt);
  // Hands an address to the desktop; false when nothing could take it.
  virtual bool open(const QUrl& url) = 0;
  // The recorder's stop question over the raised program; true for "Зупинити".
  virtual bool stopRecording() = 0;
};

// The installed dialogs. Until something is installed every question is
// answered as if cancelled and nothing is opened, so no code path can block on
// a window that nobody sees.
Dialogs& dialogs();

// Installs `d` (null brings back the unanswered default); returns what it replaced.
Dialogs* installDialogs(Dialogs* d);

// Shorthands over dialogs().
int askAlert(const Alert& alert);
// The entered text trimmed of spaces and line breaks; none when cancelled or blank.
std::optional<QString> askName(const QString& message, const QString& value);
QList<QUrl> openFiles(const QString& message, const QString& prompt);
std::optional<QString> askSavePath(const QString& name, const QString& prompt);
bool openUrl(const QUrl& url);

// The two fields of the hub login. The password is only ever sent, never kept.
struct Credentials {
  QString login;
  QString password;
};

// The hub login prompt: `alert` gives its title, text and buttons; the answer
// is none unless the first button was chosen. Installed apart from Dialogs so
// that the prompt can live with the other real windows; unanswered until then.
using LoginPrompt = std::function<std::optional<Credentials>(const Alert& alert)>;
LoginPrompt installLoginPrompt(LoginPrompt prompt);
std::optional<Credentials> askLogin(const Alert& alert);

// A short notice that goes away by itself after `seconds`. A toast shown a
// moment ago is not wiped unread: the notice waits its turn, so none is lost.
// Callable from any thread; it is shown on the main thread, and nowhere until
// something is installed.
using Toast = std::function<void(const QString& text, double seconds)>;
Toast installToast(Toast toast);
void flash(const QString& text, double seconds);

}  // namespace nork
