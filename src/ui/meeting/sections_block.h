#pragma once

// A meeting's sections: the state of the AI job that describes them with its
// button, then one foldable card per section putting what the AI wrote about
// the section beside what happened in it (its notes and its transcript).

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include "core/meeting_id.h"
#include "ui/meeting/section_share.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace nork {

class Action;
class Model;

class SectionCard : public QWidget {
 public:
  SectionCard(Model& m, const TranscriptPath& txt, const SectionShare& share, QWidget* parent = nullptr);

  // Takes a new share in place: fold, disclosures and the note being typed stay.
  void set(const SectionShare& share);
  const SectionShare& share() const { return share_; }
  QString foldKey() const;
  bool open() const;

  QAbstractButton* foldButton() const { return fold_; }
  QToolButton* renameButton() const { return rename_; }
  QLabel* aiLabel() const { return ai_; }
  QLabel* counts() const { return counts_; }
  QWidget* body() const { return body_; }
  QWidget* left() const { return left_; }
  QWidget* notes() const { return notes_; }
  QLineEdit* field() const { return field_; }
  // Present only when there is what they show.
  QPushButton* longButton() const { return longButton_; }
  QPushButton* textButton() const { return textButton_; }
  QWidget* slice() const { return slice_; }

  void rename();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void syncHead();
  void buildLeft();
  void buildNotes();
  void buildText();
  void addDraft();

  Model& m_;
  TranscriptPath txt_;
  SectionShare share_;
  bool showLong_ = false;
  bool showText_ = false;

  QAbstractButton* fold_;
  QLabel* arrow_;
  QLabel* number_;
  QLabel* name_;
  QLabel* range_;
  QLabel* ai_;
  QToolButton* rename_;
  QLabel* counts_;
  QWidget* body_;
  QVBoxLayout* leftHolder_;
  QVBoxLayout* notesHolder_;
  QVBoxLayout* textHolder_;
  QWidget* left_ = nullptr;
  QWidget* notes_ = nullptr;
  QWidget* text_ = nullptr;
  QLineEdit* field_;
  QPushButton* longButton_ = nullptr;
  QPushButton* textButton_ = nullptr;
  QWidget* slice_ = nullptr;
};

class SectionsBlock : public QWidget {
 public:
  SectionsBlock(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);
  void refresh();

  QList<SectionCard*> cards() const { return cards_; }
  QWidget* progress() const { return progress_; }
  QLabel* state() const { return state_; }
  QLabel* failure() const { return failure_; }
  Action* button() const { return button_; }

 private:
  Model& m_;
  TranscriptPath txt_;
  QVBoxLayout* layout_;
  QWidget* progress_;
  QWidget* idle_;
  QHBoxLayout* idleLayout_;
  QLabel* state_;
  QLabel* failure_;
  Action* button_ = nullptr;
  QList<SectionCard*> cards_;
};

}  // namespace nork
