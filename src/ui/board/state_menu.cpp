/*
 * Draws a task's state as a coloured pill and lets a click pick another. The pill keeps a copy of
 * the item, and its title, size and colour are worked out from that item's state. A choice goes to
 * the model alone; the pill changes only when its owner calls set with the updated item.
 */
#include "ui/board/state_menu.h"

#include <QMenu>
#include <QPainter>

#include "core/constants.h"
#include "model/model.h"
#include "tasks/task_states.h"
#include "ui/kit/look.h"

namespace nork {

ChipLook stateLook(const QString& state) {
  return {kitFont(11, QFont::DemiBold), Qt::white, stateColor(state), QMargins(8, 3, 8, 3)};
}

StateMenu::StateMenu(Model& m, const TranscriptPath& t, const MeetItem& item, QWidget* parent)
    : QAbstractButton(parent), m_(m), t_(t) {
  setObjectName(QStringLiteral("state"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  set(item);
  connect(this, &QAbstractButton::clicked, this, [this] { menu()->popup(mapToGlobal(QPoint(0, height()))); });
}

void StateMenu::set(const MeetItem& item) {
  item_ = item;
  const QString title = stateTitle(item_.state());
  // A new title changes the pill's width, so the layout is told only then; the repaint below runs
  // for each call.
  if (title != text()) {
    setText(title);
    setAccessibleName(title);
    updateGeometry();
  }
  update();
}

QMenu* StateMenu::menu() {
  if (!menu_) menu_ = new QMenu(this);
  menu_->clear();
  for (const TaskState& s : taskStates) {
    const QString id = s.id;
    menu_->addAction(s.title, this, [this, id] { choose(id); });
  }
  return menu_;
}

void StateMenu::choose(const QString& state) {
  m_.setState(t_, item_.id, state);
}

QSize StateMenu::sizeHint() const {
  return chipSize(text(), stateLook(item_.state()));
}

void StateMenu::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintChip(p, QRectF(rect()), text(), stateLook(item_.state()));
}

}  // namespace nork
