#pragma once

// Answers the name prompt from a script and records what was asked.

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "ui/kit/ask_name.h"

namespace nork::test {

class ScriptedNames {
 public:
  ScriptedNames() {
    previous_ = setNamePrompt([this](const QString& message, const QString& value) -> std::optional<QString> {
      asked.append({message, value});
      if (answers.isEmpty()) return std::nullopt;  // an unscripted prompt is cancelled
      return answers.takeFirst();
    });
  }
  ~ScriptedNames() { setNamePrompt(std::move(previous_)); }
  ScriptedNames(const ScriptedNames&) = delete;
  ScriptedNames& operator=(const ScriptedNames&) = delete;

  QList<std::optional<QString>> answers;  // none answers as "Скасувати"
  QList<QPair<QString, QString>> asked;   // message and starting text

 private:
  NamePrompt previous_;
};

}  // namespace nork::test
