#pragma once

// The hand-over of one task to the hub as a task of one of its categories:
// before the task has a hub row, "Передати в веб" with the category and the
// deadline it will send and pickers for both; once it has one, the hub mark
// and the category it went to. The form asks the hub for its categories and
// people once, when it is made.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "hub/hub_records.h"
#include "model/model_records.h"
#include "tasks/meet_item.h"

class QComboBox;
class QDateEdit;
class QLabel;

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Action;
class Model;
class TextButton;

// What "nork_meta" answers: the categories, the meeting category first and
// once, and the people with an integer id and a name. None when the reply is
// not a JSON object.
struct HandOverMeta {
  QStringList subs;
  QList<Person> people;
};
std::optional<HandOverMeta> readHandOverMeta(const QByteArray& reply);

class ProjectBlock : public QWidget {
 public:
  ProjectBlock(Model& m, const CardRef& ref, const MeetItem& item, QWidget* parent = nullptr);

  // The task as the card reads it now; a task that got its hub row turns the
  // form into the hub mark.
  void set(const MeetItem& item);

  // Starts the hand-over of the task as it is now.
  void handOver();

  bool linked() const { return item_.hubRow.has_value(); }
  const QStringList& subs() const { return subs_; }
  const QList<Person>& people() const { return people_; }
  QString sub() const { return sub_; }
  void setSub(const QString& sub);
  QDate end() const { return end_; }
  void setEnd(const QDate& end);
  bool more() const { return more_; }
  bool busy() const { return busy_; }
  QString error() const { return error_; }
  // Counts the loads that have ended, with an answer or without.
  int loads() const { return loads_; }

  // The form's parts; null while the task is on the hub.
  Action* sendButton() const { return send_; }
  TextButton* moreButton() const { return moreButton_; }
  QLabel* summary() const { return summary_; }
  QLabel* errorLine() const { return errorLine_; }
  // Says the task may be on the hub already after an answer that never came.
  QLabel* heldLine() const { return heldLine_; }
  QComboBox* subPicker() const { return subPicker_; }
  QDateEdit* endPicker() const { return endPicker_; }

 private:
  void build();
  void sync();
  QCoro::Task<void> load();
  QCoro::Task<void> push();

  Model& m_;
  CardRef ref_;
  MeetItem item_;
  QStringList subs_;
  QList<Person> people_;
  QString sub_;
  QDate end_;
  bool more_ = false;
  bool busy_ = false;
  QString error_;
  int loads_ = 0;

  Action* send_ = nullptr;
  QWidget* spinner_ = nullptr;
  TextButton* moreButton_ = nullptr;
  QLabel* summary_ = nullptr;
  QWidget* pickers_ = nullptr;
  QComboBox* subPicker_ = nullptr;
  QDateEdit* endPicker_ = nullptr;
  QLabel* errorLine_ = nullptr;
  QLabel* heldLine_ = nullptr;
};

}  // namespace nork
