#pragma once

// The task card: the side panel in which one meeting item is read and edited
// in full. It keeps no copy of the task: every refresh reads it afresh from its
// meeting's items file and every edit goes through Model. Typing in the title
// and the setting-out is saved after a short pause or when the field is left,
// and a value stored meanwhile by someone else refills a field that is not
// being edited.

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/constants.h"
#include "model/model_records.h"
#include "tasks/meet_item.h"
#include "ui/kit/chips.h"

class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QTimer;
class QVBoxLayout;

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Action;
class AttachBlock;
class DueField;
class GrowingEdit;
class Model;
class ProjectBlock;
class WhoField;

// The origin line of the header: "Без зустрічі" or the meeting's name, and
// the item's time after " · " when it has one.
QString cardOrigin(const QString& meetingName, bool loose, const std::optional<double>& t);
// How the item came about, by its source.
QString cardSource(const QString& source);

// A field of the card whose typing is saved once the typing pauses or the
// field is left, never per keystroke. Text set by the card itself is not saved.
class TaskCardText : public QObject {
 public:
  TaskCardText(QPlainTextEdit* field, std::function<void(const QString&)> save, QObject* parent);

  // Sets the text without saving it.
  void fill(const QString& text);
  // The value as stored now: when it changed, it refills the field unless the
  // field is being edited.
  void stored(const QString& value);
  // Saves what waits for the pause at once.
  void commit();
  bool waiting() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPlainTextEdit* field_;
  std::function<void(const QString&)> save_;
  QTimer* pause_;
  QString shown_;
  bool quiet_ = false;
};

// The chip of one state; the task's current state is drawn in its colour.
class TaskStateChip : public ChipButton {
 public:
  TaskStateChip(const TaskState& s, std::function<void()> action, QWidget* parent);
  QString stateId() const { return id_; }
  void setCurrent(bool on);
  bool current() const { return current_; }

 protected:
  ChipLook look() const override;

 private:
  QString id_;
  bool current_ = false;
};

// A plain text button for a name that may be long: its label wraps and is
// at most two lines high.
class TaskCardLink : public QLabel {
 public:
  TaskCardLink(const QFont& font, const QColor& color, std::function<void()> action,
               QWidget* parent = nullptr);
  void setColor(const QColor& color);
  void click();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::function<void()> action_;
};

class TaskCardPanel : public QWidget {
 public:
  // How long typing rests before it is saved.
  static constexpr int savePauseMs = 600;

  TaskCardPanel(Model& m, const CardRef& ref, const QString& name = QString(),
                const QString& detail = QString(), const QString& comment = QString(),
                const QString& hint = QString(), QWidget* parent = nullptr);
  // Typing that still waits for its pause is saved, so closing the card or
  // opening another loses none of it.
  ~TaskCardPanel() override;

  const CardRef& ref() const { return ref_; }
  void refresh();

  // Adds the comment field's text, trimmed, as a comment; blank adds nothing.
  void addComment();
  // Re-forms the task from the meeting with the hint field's text.
  void reform();

  // "Задачу не знайдено", shown while the task is not in its file.
  QLabel* missing() const { return missing_; }
  QWidget* body() const { return body_; }
  QLabel* origin() const { return origin_; }
  Action* closeButton() const { return close_; }
  GrowingEdit* titleField() const { return title_; }
  GrowingEdit* detailField() const { return detail_; }
  GrowingEdit* commentField() const { return comment_; }
  GrowingEdit* hintField() const { return hint_; }
  TaskCardText* titleSaver() const { return titleText_; }
  TaskCardText* detailSaver() const { return detailText_; }
  Action* startButton() const { return start_; }
  Action* doneButton() const { return done_; }
  QList<TaskStateChip*> stateChips() const { return chips_; }
  ProjectBlock* projectBlock() const { return project_; }
  WhoField* whoField() const { return who_; }
  DueField* dueField() const { return due_; }
  TaskCardLink* problemButton() const { return problem_; }
  TaskCardLink* meetingButton() const { return meeting_; }
  AttachBlock* attachBlock() const { return attach_; }
  Action* reformButton() const { return reformButton_; }
  QWidget* reformSpinner() const { return reformSpinner_; }
  Action* addButton() const { return add_; }
  Action* deleteButton() const { return delete_; }
  // A section of the content by its title; null when it is not shown.
  QWidget* section(const QString& title) const;
  // The label of a details row by its label text; null when not shown.
  QWidget* detailRow(const QString& label) const;
  // The lines of the comments, the history and the merged tasks as shown.
  QStringList lines(const QString& sectionTitle) const;
  // The problem menu as it reads now.
  QMenu* problemMenu();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build(const MeetItem& task);
  void fill(const MeetItem& task);
  QWidget* block(const QString& title, QWidget* content);
  // `fill`: the content takes the row's width, for labels that wrap.
  QWidget* kv(const QString& label, QWidget* content, bool fill = false);
  void syncLines(QVBoxLayout* box, QStringList& shown, const QStringList& lines, const QFont& font,
                 const QColor& color);
  void saveTitle(const QString& text);
  void saveDetail(const QString& text);
  QCoro::Task<void> reformWith(QString hint, MeetItem task);

  Model& m_;
  CardRef ref_;
  bool loose_;
  QString startName_, startDetail_, startComment_, startHint_;
  bool filled_ = false;

  QLabel* missing_;
  QWidget* body_ = nullptr;
  QLabel* origin_ = nullptr;
  Action* close_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  GrowingEdit* title_ = nullptr;
  TaskCardText* titleText_ = nullptr;
  QWidget* stateButtons_ = nullptr;
  Action* start_ = nullptr;
  Action* done_ = nullptr;
  ProjectBlock* project_ = nullptr;
  QList<TaskStateChip*> chips_;
  WhoField* who_ = nullptr;
  DueField* due_ = nullptr;
  QLabel* kind_ = nullptr;
  QWidget* problemRow_ = nullptr;
  TaskCardLink* problem_ = nullptr;
  QMenu* problemMenu_ = nullptr;
  QLabel* source_ = nullptr;
  QWidget* meetingRow_ = nullptr;
  TaskCardLink* meeting_ = nullptr;
  QWidget* merged_ = nullptr;
  QVBoxLayout* mergedLines_ = nullptr;
  QStringList mergedShown_;
  AttachBlock* attach_ = nullptr;
  GrowingEdit* detail_ = nullptr;
  TaskCardText* detailText_ = nullptr;
  GrowingEdit* hint_ = nullptr;
  Action* reformButton_ = nullptr;
  QWidget* reformSpinner_ = nullptr;
  QVBoxLayout* commentLines_ = nullptr;
  QStringList commentsShown_;
  GrowingEdit* comment_ = nullptr;
  Action* add_ = nullptr;
  QLabel* noHistory_ = nullptr;
  QVBoxLayout* historyLines_ = nullptr;
  QStringList historyShown_;
  Action* delete_ = nullptr;
  QList<QWidget*> sections_;
  QList<QWidget*> rows_;
};

}  // namespace nork
