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
  ScriptedDialogs() : previous_(installDialogs(this)) {}
  ~ScriptedDialogs() override { installDialogs(previous_); }
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // ---- answers
  int alertAnswer = -1;                          // every alert; -1 closes it without a button
  bool answer = true;                            // every two-button question
  QList<std::optional<QString>> names;           // taken in order; none, or none left, cancels
  std::function<QList<QUrl>(const QString& message, const QString& prompt)> onFiles;  // else nothing chosen
  bool opens = true;                             // whether the desktop takes an address
  bool stopAnswer = false;                       // the recorder's stop question

  // ---- what was asked
  QStringList log;  // one line per question, in order
  QList<Alert> alerts;
  QList<Question> questions;
  QStringList informed;
  QList<QPair<QString, QString>> namesAsked;  // message and starting text
  QList<QPair<QString, QString>> filesAsked;  // message and accept button
  QList<QUrl> opened;
  int stopsAsked = 0;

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
  bool open(const QUrl& url) override {
    log << "open: " + url.toString();
    opened << url;
    return opens;
  }
  bool stopRecording() override {
    log << "stop";
    ++stopsAsked;
    return stopAnswer;
  }

 private:
  Dialogs* previous_;
};

}  // namespace nork::test
