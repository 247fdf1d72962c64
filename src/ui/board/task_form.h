#pragma once

// The form in which a task is made by hand: title, description, assignee
// (typed or taken from the people), an optional due date, a state and the
// meeting, or none. "Поставити задачу" adds the task at the end of that
// meeting's items (or of the tasks without a meeting) and ends the form; a
// write that fails keeps the form open with the reason.

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/meeting_id.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace nork {

class Model;

// What the form starts from; the owner builds the form afresh with it each time.
struct TaskFormStart {
  QString name;
  QString detail;
  std::optional<QString> who;  // none: the default assignee
  bool useDue = true;
  std::optional<QDate> due;  // none: the same time tomorrow
  std::optional<TranscriptPath> meet;
  QString state = QStringLiteral("new");
};

class TaskForm : public QWidget {
 public:
  // `close` ends the form once the task is made.
  TaskForm(Model& m, const TaskFormStart& start, std::function<void()> close, QWidget* parent = nullptr);

  // "Поставити задачу": a blank title does nothing.
  void submit();

  QLineEdit* nameField() const { return name_; }
  QPlainTextEdit* detailField() const { return detail_; }
  QLineEdit* whoField() const { return who_; }
  QToolButton* peopleButton() const { return people_; }
  // The people menu as it reads now.
  QMenu* peopleMenu();
  QCheckBox* dueSwitch() const { return useDue_; }
  QDateEdit* dueField() const { return due_; }
  QComboBox* statePicker() const { return state_; }
  QComboBox* meetPicker() const { return meet_; }
  QLabel* errorLabel() const { return error_; }

 private:
  Model& m_;
  std::function<void()> close_;
  QLineEdit* name_;
  QPlainTextEdit* detail_;
  QLineEdit* who_;
  QToolButton* people_;
  QMenu* menu_ = nullptr;
  QCheckBox* useDue_;
  QDateEdit* due_;
  QComboBox* state_;
  QComboBox* meet_;
  QLabel* error_;
};

}  // namespace nork
