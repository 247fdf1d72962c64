#pragma once

// The last two blocks of the task split, which the meeting's overview may
// host as well: "Хто що робить" gives every duty of the short description a
// person and a deadline; "Розділення цитат" names the speakers the shaped
// transcript still labels generically. Neither keeps state: each refreshes
// itself on every change the Model announces, reading the description and the
// speaker transcript again.

#include <QList>
#include <QStringList>

#include "core/meeting_id.h"
#include "library/transcript_turns.h"
#include "tasks/duties.h"
#include "ui/kit/keyed_rows.h"
#include "ui/split/split_kit.h"

class QLabel;

namespace nork {

class Action;
class DutyDue;
class Model;
class WrappedText;

// Unassigned duties first, then the assigned ones, each group in file order.
QList<Duty> dutiesInOrder(QList<Duty> duties);

// The speaker's turns, longest text first (equal lengths keep their order), at most `most`.
QList<Turn> longestRemarks(const QList<Turn>& turns, const QString& label, int most = 3);

// The turns of the meeting's speaker transcript that name a speaker, in order.
QList<Turn> speakerTurns(const TranscriptPath& txt);

// The transcript has speakers of its own, or its shaped copy exists.
bool isShaped(const TranscriptPath& txt);

class DutyRow : public SplitRow {
 public:
  DutyRow(Model& m, const TranscriptPath& txt, const Duty& duty, QWidget* parent = nullptr);
  void set(const Duty& duty, const QStringList& people);
  QLabel* textLabel() const { return text_; }
  PeopleChips* people() const { return people_; }
  DutyDue* due() const { return due_; }

 private:
  Model& m_;
  TranscriptPath txt_;
  Duty duty_;
  QLabel* text_;
  PeopleChips* people_;
  DutyDue* due_;
};

class DutiesBlock : public SplitBlock {
 public:
  DutiesBlock(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);
  void refresh();
  QList<DutyRow*> rows() const;
  QLabel* emptyLabel() const { return empty_; }

 private:
  Model& m_;
  TranscriptPath txt_;
  QLabel* empty_;
  KeyedRows<int, DutyRow> rows_;
};

class SpeakerCard : public SplitRow {
 public:
  SpeakerCard(Model& m, const TranscriptPath& txt, const QString& label, QWidget* parent = nullptr);
  void set(const QList<Turn>& turns, const QStringList& people);
  QString label() const { return label_; }
  QLabel* heading() const { return heading_; }
  QList<WrappedText*> remarks() const { return remarks_; }
  PeopleChips* people() const { return people_; }

 private:
  Model& m_;
  TranscriptPath txt_;
  QString label_;
  QLabel* heading_;
  QVBoxLayout* remarkBox_;
  QList<WrappedText*> remarks_;
  QList<Turn> shown_;
  PeopleChips* people_;
};

class SpeakersBlock : public SplitBlock {
 public:
  SpeakersBlock(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);
  void refresh();
  QWidget* doneMark() const { return done_; }
  QWidget* shapeOffer() const { return offer_; }
  Action* shapeButton() const { return shape_; }
  QList<SpeakerCard*> cards() const;

 private:
  Model& m_;
  TranscriptPath txt_;
  QWidget* done_;
  QWidget* offer_;
  Action* shape_;
  KeyedRows<QString, SpeakerCard> cards_;
};

}  // namespace nork
