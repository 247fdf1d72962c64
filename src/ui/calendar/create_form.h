#pragma once

// What a click on a calendar day or hour slot opens: a choice between an
// event and a task over the form of that choice, the meeting plan form for
// the day and time, or the board's new-task form with the day as its
// deadline. It holds only the choice; switching discards the other form and
// what was typed in it.

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QVBoxLayout;

namespace nork {

class Model;

// How the new-task form starts when a task is created on a day.
struct TaskPreset {
  QString name;
  QString detail;
  QString who;
  bool useDue = true;
  QDateTime due;
  std::optional<QString> meet;
  QString state;
  bool operator==(const TaskPreset&) const = default;
};

class CreateForm : public QWidget {
 public:
  // `close` ends the popover; either form calls it when it is done.
  CreateForm(Model& m, QString day, std::optional<QString> time, std::function<void()> close,
             QWidget* parent = nullptr);

  // The task form's start for a day key: the day at midnight as deadline
  // (now when the key is no day), the default assignee, no meeting, "new".
  static TaskPreset taskPreset(const QString& day);

  QString kind() const { return kind_; }
  void setKind(const QString& kind);
  QAbstractButton* eventChoice() const { return event_; }
  QAbstractButton* taskChoice() const { return task_; }
  // The form below the choice: a PlanForm or a TaskForm.
  QWidget* shown() const { return shown_; }

 private:
  void showChoice();

  Model& m_;
  QString day_;
  std::optional<QString> time_;
  std::function<void()> close_;
  QString kind_ = QStringLiteral("event");
  QAbstractButton* event_;
  QAbstractButton* task_;
  QVBoxLayout* column_;
  QWidget* shown_ = nullptr;
};

}  // namespace nork
