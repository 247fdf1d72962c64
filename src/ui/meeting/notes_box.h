#pragma once

// A meeting's notes: free text in one editor, or timed notes listed by the
// meeting's sections with a field for one more. NotesBox picks the kind the
// meeting has and follows it as notes are written.

#include <QWidget>

#include "core/meeting_id.h"
#include "library/sections.h"
#include "library/timed_notes.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace nork {

class Model;

// The free-text editor of <manualDir>/<stem>.txt. It reads the file once and
// writes it on every change the person makes, never on load.
class NotesView : public QWidget {
 public:
  NotesView(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);
  QPlainTextEdit* editor() const { return editor_; }
  QString file() const;

 private:
  void save();

  Model& m_;
  TranscriptPath txt_;
  QPlainTextEdit* editor_;
};

// One timed note: its time (which plays the meeting from there) and its text,
// with "Змінити…" and "Видалити" in its context menu.
class NoteRow : public QWidget {
 public:
  NoteRow(Model& m, const TranscriptPath& txt, const NoteLine& note, QWidget* parent = nullptr);
  QPushButton* timeButton() const { return time_; }
  QLabel* textLabel() const { return text_; }
  const NoteLine& note() const { return note_; }
  void fillMenu(QMenu& menu);
  void edit();
  void remove();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void sync();
  void play();

  Model& m_;
  TranscriptPath txt_;
  NoteLine note_;
  QPushButton* time_;
  QLabel* text_;
};

QWidget* noteRow(Model& m, const TranscriptPath& txt, const NoteLine& note, QWidget* parent = nullptr);

// Timed notes by section, then the untimed ones, and below them the field for
// an untimed note, or the notice that the recording panel takes notes now.
class SectionNotes : public QWidget {
 public:
  SectionNotes(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);
  void refresh();
  QWidget* list() const { return list_; }
  QLineEdit* field() const { return field_; }
  QLabel* notice() const { return notice_; }

 private:
  void add();

  Model& m_;
  TranscriptPath txt_;
  QVBoxLayout* scrollLayout_;
  QWidget* list_ = nullptr;
  QList<NoteLine> shownNotes_;
  QList<MeetSection> shownSections_;
  QLineEdit* field_;
  QLabel* notice_;
};

class NotesBox : public QWidget {
 public:
  NotesBox(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);
  // The view shown: a NotesView or a SectionNotes.
  QWidget* current() const { return current_; }
  void refresh();

 private:
  Model& m_;
  TranscriptPath txt_;
  QVBoxLayout* layout_;
  QWidget* current_ = nullptr;
  bool timed_ = false;
};

}  // namespace nork
