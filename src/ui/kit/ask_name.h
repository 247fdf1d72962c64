#pragma once

// The one-line name prompt: a modal dialog with a message, one pre-filled
// field and the buttons "Зберегти" (default) and "Скасувати".

#include <QString>
#include <functional>
#include <optional>

namespace nork {

// The entered text trimmed of spaces and line breaks; none when the person
// cancelled or left the field blank. Main thread only; returns when closed.
std::optional<QString> askName(const QString& message, const QString& value);

// What a prompt answers: the field's text as saved, or none when cancelled.
using NamePrompt = std::function<std::optional<QString>(const QString& message, const QString& value)>;

// Replaces the dialog (tests answer from a script); an empty prompt brings the
// dialog back. Returns the prompt it replaced.
NamePrompt setNamePrompt(NamePrompt prompt);

// The real dialog, untrimmed.
std::optional<QString> runNameDialog(const QString& message, const QString& value);

}  // namespace nork
