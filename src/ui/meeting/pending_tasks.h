#pragma once

// The tasks block of a meeting whose transcript has not arrived yet: tasks
// typed here go straight into the meeting's items file, so they show in the
// ordinary tasks block once the transcript is there.

#include <QMap>
#include <QWidget>
#include <functional>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"

class QLineEdit;
class QVBoxLayout;

namespace nork {

class Model;

class PendingTasks : public QWidget {
 public:
  PendingTasks(Model& m, const TranscriptPath& t, const QString& text = QString(), QWidget* parent = nullptr);

  // Adds the typed task; blank text adds nothing and stays in the field.
  void add();
  // Takes every item with the id out of the file, without asking.
  void removeItem(const QString& id);
  void refresh();

  // The assignee editor of a row; its place stays empty while unset.
  using WhoMaker = std::function<QWidget*(Model&, const TranscriptPath&, const MeetItem&, QWidget* parent)>;
  void setWhoField(WhoMaker make) { who_ = std::move(make); }

  QLineEdit* field() const { return field_; }
  // The ids of the rows, in order.
  QStringList rowIds() const { return order_; }
  QWidget* row(const QString& id) const { return rows_.value(id); }

 private:
  QWidget* makeRow(const MeetItem& item);

  Model& m_;
  TranscriptPath t_;
  QLineEdit* field_;
  QVBoxLayout* list_;
  QMap<QString, QWidget*> rows_;
  QMap<QString, MeetItem> shown_;
  QStringList order_;
  WhoMaker who_;
};

}  // namespace nork
