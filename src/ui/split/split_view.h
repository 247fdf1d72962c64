#pragma once

// The task split of one meeting, the tab "Розділення · N": one scrolling page
// of blocks that lead to a complete task list (every task with a person and a
// date, no more tasks than the norm, a task for every problem, a person and a
// deadline for every duty, a name for every speaker). The view keeps no state
// of its own; each refresh reads the meeting's files again.

#include <QList>
#include <QScrollArea>
#include <QStringList>

#include "core/meeting_id.h"
#include "model/model.h"
#include "tasks/meet_item.h"
#include "ui/kit/keyed_rows.h"
#include "ui/split/split_kit.h"

class QAbstractButton;
class QLabel;

namespace nork {

class Action;
class DueField;
class DutiesBlock;
class SpeakersBlock;
class TextButton;

// The too-many-tasks block shows while the meeting has more open tasks than
// the norm, or while a merge proposal of it is held (an empty one included).
bool mergeBlockShown(int openTasks, const IdeaMap& ideas, const TranscriptPath& txt);

// "Норма до 5, зараз N".
QString normText(int openTasks);

class SplitTaskRow : public SplitRow {
 public:
  SplitTaskRow(Model& m, const TranscriptPath& txt, const MeetItem& item, QWidget* parent = nullptr);
  void set(const MeetItem& item, const QStringList& people);
  QAbstractButton* titleButton() const { return title_; }
  QLabel* titleLabel() const { return titleLabel_; }
  QLabel* problemLabel() const { return problem_; }
  PeopleChips* people() const { return people_; }
  DueField* due() const { return due_; }
  ChoiceChip* tomorrow() const { return tomorrow_; }
  // Makes `name` the assignee and a participant of the meeting.
  void assign(const QString& name);

 private:
  Model& m_;
  TranscriptPath txt_;
  MeetItem item_;
  QAbstractButton* title_;
  QLabel* titleLabel_;
  QLabel* problem_;
  PeopleChips* people_;
  DueField* due_;
  ChoiceChip* tomorrow_;
};

// One group of tasks the AI found worth joining.
class MergeGroup : public SplitRow {
 public:
  MergeGroup(Model& m, const TranscriptPath& txt, const QStringList& ids, QWidget* parent = nullptr);
  void refresh(const QList<MeetItem>& items);
  QStringList lines() const;
  Action* joinButton() const { return join_; }
  QWidget* spinner() const { return spinner_; }

 private:
  Model& m_;
  TranscriptPath txt_;
  QStringList ids_;
  QVBoxLayout* lines_;
  QList<QLabel*> labels_;
  Action* join_;
  QWidget* spinner_;
};

class SplitView : public QScrollArea {
 public:
  SplitView(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);
  TranscriptPath transcript() const { return txt_; }
  void refresh();

  // The blocks, for tests and pictures.
  SplitBlock* tasksBlock() const { return tasks_; }
  SplitBlock* mergeBlock() const { return merge_; }
  SplitBlock* problemsBlock() const { return problems_; }
  DutiesBlock* dutiesBlock() const { return duties_; }
  SpeakersBlock* speakersBlock() const { return speakers_; }
  QWidget* tasksDone() const { return tasksDone_; }
  QList<SplitTaskRow*> taskRows() const { return taskRows_.rows(); }
  QWidget* ideasBusyLine() const { return ideasBusy_; }
  Action* proposeButton() const { return propose_; }
  QList<MergeGroup*> mergeGroups() const { return groups_.rows(); }
  QWidget* problemsDone() const { return problemsDone_; }
  QList<QWidget*> problemRows() const { return problemRows_.rows(); }
  QWidget* formingLine() const { return forming_; }
  QLabel* formingLabel() const { return formingLabel_; }
  Action* createAllButton() const { return createAll_; }

 protected:
  // A row that leaves the page with the keyboard on it (a task given its
  // person, a speaker given a name) hands the keyboard on without scrolling
  // the page to wherever it lands.
  bool focusNextPrevChild(bool next) override;

 private:
  void refreshTasks(const QStringList& people);
  void refreshMerge();
  void refreshProblems();

  Model& m_;
  TranscriptPath txt_;
  SplitBlock* tasks_;
  QWidget* tasksDone_;
  KeyedRows<QString, SplitTaskRow> taskRows_;
  SplitBlock* merge_;
  QWidget* ideasBusy_;
  Action* propose_;
  KeyedRows<QStringList, MergeGroup> groups_;
  SplitBlock* problems_;
  QWidget* problemsDone_;
  KeyedRows<QString, QWidget> problemRows_;
  QWidget* forming_;
  QLabel* formingLabel_;
  Action* createAll_;
  DutiesBlock* duties_;
  SpeakersBlock* speakers_;
};

}  // namespace nork
