#pragma once

// The state pill of a task with its menu of the four states. A choice goes
// through Model::setState: a history line, and for a linked task the state
// follows to the hub.

#include <QAbstractButton>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"
#include "ui/kit/chips.h"

class QMenu;

namespace nork {

class Model;

ChipLook stateLook(const QString& state);

class StateMenu : public QAbstractButton {
 public:
  StateMenu(Model& m, const TranscriptPath& t, const MeetItem& item, QWidget* parent = nullptr);

  void set(const MeetItem& item);
  const MeetItem& item() const { return item_; }
  // The four states in table order; the current one is not marked.
  QMenu* menu();
  void choose(const QString& state);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Model& m_;
  TranscriptPath t_;
  MeetItem item_;
  QMenu* menu_ = nullptr;
};

}  // namespace nork
