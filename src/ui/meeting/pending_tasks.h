#pragma once

// The tasks block of a meeting whose transcript has not arrived yet: tasks
// typed here go straight into the meeting's items file, so they show in the
// ordinary tasks block once the transcript is there.

#include <QWidget>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"
#include "ui/kit/keyed_rows.h"

class QLineEdit;

namespace nork {

class Model;
class PendingTaskRow;

class PendingTasks : public QWidget {
 public:
  PendingTasks(Model& m, const TranscriptPath& t, const QString& text = QString(), QWidget* parent = nullptr);

  // Adds the typed task; blank text adds nothing and stays in the field.
  void add();
  // Takes every item with the id out of the file, without asking.
  void removeItem(const QString& id);
  void refresh();

  QLineEdit* field() const { return field_; }
  // The ids of the rows, in order.
  QStringList rowIds() const { return rows_.keys(); }
  QWidget* row(const QString& id) const;

 private:
  Model& m_;
  TranscriptPath t_;
  QLineEdit* field_;
  QWidget* list_;
  KeyedRows<QString, PendingTaskRow> rows_;
};

}  // namespace nork
