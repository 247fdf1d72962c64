#pragma once

// The card of the meeting page's tabs 0 to 5: the transcript, the three
// descriptions with their generate, progress and failure states, the notes
// and the tasks. Descriptions and the transcript come with the actions
// "Копіювати", "Показати файл" and, for a description, "Перегенерувати".

#include <optional>

#include "core/meeting_id.h"
#include "library/meeting_files.h"
#include "model/meeting_tab.h"
#include "ui/kit/surfaces.h"
#include "ui/meeting/meeting_place.h"

class QLabel;
class QStackedWidget;

namespace nork {

class Action;
class Model;
class NotesBox;
class TasksView;
class TranscriptView;

class TabCard : public Card {
 public:
  explicit TabCard(Model& m, QWidget* parent = nullptr);
  void setTranscript(const TranscriptPath& txt);
  void refresh();

  // The description kind of a tab: short, long or problems, else none.
  static std::optional<Kind> kindOf(MeetingTab tab);

  // What the card shows: "tasks", "notes", "progress", "generate", "text" or "empty".
  QString state() const;
  QLabel* errorLabel() const { return error_; }
  Action* generateButton() const { return generate_; }
  Action* copyButton() const { return copy_; }
  Action* fileButton() const { return showFile_; }
  Action* regenerateButton() const { return regenerate_; }
  // The text the card shows and copies.
  QString shownText() const { return text_; }
  // The views of the meeting on screen, each made when its tab first shows.
  TasksView* tasksView() const;
  NotesBox* notesBox() const;
  TranscriptView* transcriptView() const;

 private:
  void showText(const QString& text, const std::optional<Kind>& kind);

  Model& m_;
  TranscriptPath txt_;
  QStackedWidget* stack_;
  QWidget* tasksPage_;
  QWidget* notesPage_;
  std::optional<MeetingPlace<TasksView>> tasks_;
  std::optional<MeetingPlace<NotesBox>> notes_;
  QWidget* transcriptHost_;
  std::optional<MeetingPlace<TranscriptView>> transcript_;
  QWidget* proseHost_;
  QWidget* prose_ = nullptr;
  QLabel* error_;
  Action* generate_ = nullptr;
  Action* copy_;
  Action* showFile_;
  Action* regenerate_;
  QString text_;
  std::optional<Kind> proseKind_;
};

}  // namespace nork
