#pragma once

// The overview tab of a meeting: on one scrolling page the short description
// and the problems beside the tasks and the notes, then the sections, the
// files and links, and the long description. Each description panel shows the
// AI tool at work, a button that starts it, or the text with its gap lines.
// The view keeps no file of its own: it reads the meeting's files on every
// redraw and changes things through the Model's operations.

#include <QHash>
#include <QWidget>

#include "core/meeting_id.h"
#include "library/meeting_files.h"

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace nork {

class Model;
class NotesBox;
class SectionsBlock;
class TasksView;

// The tasks panel takes the notes panel's room: the notes text is empty as
// read (untrimmed), the notes were not asked for, and the items are more than two.
bool compactDash(const QString& notesText, bool notesOpen, qsizetype items);

class MeetDash : public QWidget {
 public:
  MeetDash(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);

  TranscriptPath transcript() const { return txt_; }
  void refresh();

  // What a description panel shows, the first that applies.
  enum class State { generating, missing, text };
  State state(Kind kind) const;
  // The text a description panel shows (its first heading dropped when it
  // repeats the title); empty unless the panel shows text.
  QString shownText(Kind kind) const;

  bool compact() const { return compact_; }
  bool notesOpen() const { return notesOpen_; }

  // The panels by title ("Задачі", "Розділи", …); none when not shown.
  QWidget* panel(const QString& title) const;
  QWidget* section(Kind kind) const { return sections_.value(kind.value()).host; }
  QAbstractButton* openAll() const { return openAll_; }
  QAbstractButton* plusNotes() const { return plusNotes_; }
  QLabel* notesTitle() const { return notesTitle_; }
  // The warning over the short description's text; none when not shown.
  QAbstractButton* speakerWarning() const;
  TasksView* tasksView() const { return tasks_; }
  NotesBox* notesBox() const { return notes_; }
  SectionsBlock* sectionsBlock() const { return sectionsBlock_; }

 private:
  struct Shown {
    QWidget* host = nullptr;
    QWidget* content = nullptr;
    State state = State::missing;
    QString text;
    bool warn = false;
  };

  void refreshSection(Kind kind);
  QWidget* build(Kind kind, const Shown& shown);
  QWidget* textView(Kind kind, const Shown& shown, QWidget* parent);

  Model& m_;
  TranscriptPath txt_;
  bool notesOpen_ = false;
  bool compact_ = false;
  QHash<int, Shown> sections_;  // by Kind::Case
  QList<QWidget*> panels_;

  QWidget* tasksPanel_;
  QWidget* notesPanel_;
  QWidget* sectionsPanel_;
  QLabel* notesTitle_;
  QAbstractButton* openAll_;
  QAbstractButton* plusNotes_;
  TasksView* tasks_;
  NotesBox* notes_;
  SectionsBlock* sectionsBlock_;
};

}  // namespace nork
