#pragma once

// The one test double of the dialogs: installed for its lifetime, it answers
// from a script and records every question in the order asked.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/dialogs.h"

namespace nork::test {

class ScriptedDialogs : public Dialogs {
 public:
  ScriptedDialogs()
      : previous_(installDialogs(this)),
        previousLogin_(installLoginPrompt([this](const Alert& a) { return login(a); })),
        previousToast_(installToast([this](const QString& text, double seconds) {
          toasts.append({text, seconds});
        })) {}
  ~ScriptedDialogs() override {
    installDialogs(previous_);
    installLoginPrompt(std::move(previousLogin_));
    installToast(std::move(previousToast_));
  }
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // ---- answers
  int alertAnswer = -1;                 // every alert; -1 closes it without a button
  bool answer = true;                   // every two-button question
  QList<std::optional<QString>> names;  // taken in order; none, or none left, cancels
  std::function<QList<QUrl>(const QString& message, const QString& prompt)> onFiles;  // else nothing chosen
  bool opens = true;        // whether the desktop takes an address
  bool stopAnswer = false;  // the recorder's stop question

  // Where to save a file; unset cancels.
  std::function<std::optional<QString>(const QString& name, const QString& prompt)> onSave;

  // The login prompt's answers in order; none, or none left, is "Пізніше".
  QList<std::optional<Credentials>> logins;

  // ---- what was asked
  QStringList log;  // one line per question, in order
  QList<Alert> alerts;
  QList<Question> questions;
  QStringList informed;
  QList<QPair<QString, QString>> namesAsked;  // message and starting text
  QList<QPair<QString, QString>> filesAsked;  // message and accept button
  QList<QPair<QString, QString>> savesAsked;  // proposed name and accept button
  QList<QUrl> opened;
  int stopsAsked = 0;
  QList<Alert> loginsAsked;
  QList<QPair<QString, double>> toasts;  // text and seconds, in order shown

  int alert(const Alert& a) override {
    log << "alert: " + a.message;
    alerts << a;
    return alertAnswer;
  }
  bool confirm(const Question& q) override {
    log << "confirm: " + q.message;
    questions << q;
    return answer;
  }
  void inform(const QString& message) override {
    log << "inform: " + message;
    informed << message;
  }
  std::optional<QString> name(const QString& message, const QString& value) override {
    log << "name: " + message;
    namesAsked.append({message, value});
    return names.isEmpty() ? std::nullopt : names.takeFirst();
  }
  QList<QUrl> files(const QString& message, const QString& prompt) override {
    log << "files: " + message;
    filesAsked.append({message, prompt});
    return onFiles ? onFiles(message, prompt) : QList<QUrl>{};
  }
  std::optional<QString> saveAs(const QString& name, const QString& prompt) override {
    log << "save: " + name;
    savesAsked.append({name, prompt});
    return onSave ? onSave(name, prompt) : std::nullopt;
  }
  bool open(const QUrl& url) override {
    log << "open: " + url.toString();
    opened << url;
    return opens;
  }
  std::optional<Credentials> login(const Alert& a) {
    log << "login: " + a.info;
    loginsAsked << a;
    return logins.isEmpty() ? std::nullopt : logins.takeFirst();
  }
  bool stopRecording() override {
    log << "stop";
    ++stopsAsked;
    return stopAnswer;
  }

 private:
  Dialogs* previous_;
  LoginPrompt previousLogin_;
  Toast previousToast_;
};

}  // namespace nork::test
