#pragma once

// The quick-task form: a few words of what is to be done, which the AI tool
// forms into a whole task of the meeting. The text outlives the popover: only
// a sent task clears it. While a task of the same meeting is still being
// formed, a new one is not sent and not lost: the text stays, with a hint.

#include <QWidget>
#include <functional>

#include "core/meeting_id.h"

class QLabel;
class QPlainTextEdit;

namespace nork {

class Action;
class Model;

// Whether a quick task of the meeting would be refused now because one is
// being formed.
bool quickTaskBusy(const Model& m, const TranscriptPath& t);

// What "Сформувати" does with `text`. Returns false when the text was kept
// (a task of the meeting is being formed); true when it was taken: blank text
// adds nothing, any other starts forming a task. Either way a taken text
// shows the meeting's overview.
bool sendQuickTask(Model& m, const TranscriptPath& t, const QString& text);

class QuickTaskForm : public QWidget {
 public:
  // `text` holds the typed text between openings; `sent` closes the popover.
  QuickTaskForm(Model& m, const TranscriptPath& t, QString& text, std::function<void()> sent,
                QWidget* parent = nullptr);
  QPlainTextEdit* field() const { return field_; }
  Action* sendButton() const { return send_; }
  QLabel* hint() const { return hint_; }
  void send();

 private:
  Model& m_;
  TranscriptPath t_;
  QString& text_;
  std::function<void()> sent_;
  QPlainTextEdit* field_;
  Action* send_;
  QLabel* hint_;
};

}  // namespace nork
