#pragma once

// Joining several tasks of one meeting into one: the tick box on a task card,
// the bar that counts the ticks and offers the join, and the sheet that edits
// the AI's draft of the joined task before it replaces the ticked ones.

#include <QAbstractButton>
#include <QDialog>
#include <QSet>
#include <QStringList>
#include <optional>

#include "ai/join_draft.h"
#include "core/meeting_id.h"
#include "tasks/meet_item.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace nork {

class Action;
class Model;

// Toggles one task id in Model.picked.
class PickBox : public QAbstractButton {
 public:
  PickBox(Model& m, const QString& id, QWidget* parent = nullptr);
  void setId(const QString& id);
  bool picked() const;

  QSize sizeHint() const override { return {18, 18}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Model& m_;
  QString id_;
};

// The meetings, loose tasks first and then the listed ones in order, whose
// item files hold at least one of the picked ids.
QStringList meetingsWithPicked(const QSet<QString>& picked, const QString& looseTasks,
                               const QStringList& meetings);

// Shown once two or more ids are picked: their count, then the join (or its
// spinner, or the warning when the ticks are not in exactly one meeting) and
// "Скасувати", which clears the ticks.
class MergeBar : public QWidget {
 public:
  MergeBar(Model& m, const std::optional<TranscriptPath>& t = std::nullopt, QWidget* parent = nullptr);

  // The one meeting the join would act on, none when there is not exactly one.
  std::optional<QString> meeting() const { return meeting_; }
  QLabel* countLabel() const { return count_; }
  QLabel* warning() const { return warning_; }
  Action* joinButton() const { return join_; }
  QWidget* busyBox() const { return busy_; }
  QAbstractButton* cancelButton() const { return cancel_; }

  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Model& m_;
  std::optional<TranscriptPath> t_;
  std::optional<QString> meeting_;
  QLabel* count_;
  Action* join_;
  QWidget* busy_;
  QLabel* warning_;
  QAbstractButton* cancel_;
};

// The source tasks of a draft: the items of its meeting whose id it names,
// in file order.
QList<MeetItem> joinSources(const JoinDraft& draft, const QList<MeetItem>& items);
// How many of them have a due that reads as a day.
int datedSources(const QList<MeetItem>& sources, const QDate& today);

// Edits its own copy of the draft; "Обʼєднати" applies it, "Скасувати"
// drops it (the ticks stay).
class JoinSheet : public QDialog {
 public:
  JoinSheet(Model& m, const JoinDraft& draft, QWidget* parent = nullptr);

  // The draft as edited so far.
  JoinDraft draft() const;
  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* detailField() const { return detail_; }
  QLineEdit* whoField() const { return who_; }
  QLineEdit* dueField() const { return due_; }
  QAbstractButton* peopleButton() const { return people_; }
  QLabel* dueNote() const { return note_; }
  QWidget* sourceList() const { return sources_; }

  // The names of the "Людина" menu: the owner first, then the known people.
  QStringList peopleNames() const;
  void apply();
  void cancel();
  void refresh();

 private:
  Model& m_;
  JoinDraft d_;
  QLineEdit* title_;
  QPlainTextEdit* detail_;
  QLineEdit* who_;
  QLineEdit* due_;
  QAbstractButton* people_;
  QLabel* note_;
  QWidget* sources_;
  QVBoxLayout* sourceRows_;
};

// The sheet for the model's current draft, for Root::setJoinSheet.
QDialog* joinSheetFor(Model& m, QWidget* parent);

}  // namespace nork
