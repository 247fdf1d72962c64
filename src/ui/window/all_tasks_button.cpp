/*
 * Paints a button with its title at the left and the number of open tasks at the right, and opens
 * the tasks on a click. The number comes from the Model's OpenTaskCount and is kept in count_; the
 * colours follow showAll(), read at each paint.
 */
#include "ui/window/all_tasks_button.h"

#include <QPainter>

#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/window/open_task_count.h"

namespace nork {

namespace {
QString title() {
  return QStringLiteral("Усі задачі");
}
QFont titleFont() {
  return kitFont(14, QFont::DemiBold);
}
QFont countFont() {
  return kitFont(12, QFont::DemiBold);
}
}  // namespace

// No filter when all tasks are already shown, nothing is selected, or the selected meeting has no
// entry in items(). The selection is tested before it is dereferenced.
std::optional<QString> taskBoardFilter(const Model& m) {
  if (m.showAll() || !m.selected() || !m.items().contains(*m.selected())) return std::nullopt;
  return m.selected();
}

AllTasksButton::AllTasksButton(Model& m, QWidget* parent) : QAbstractButton(parent), m_(m) {
  setText(title());
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  hoverGlow(this);
  connect(this, &QAbstractButton::clicked, this, [this] { m_.openTasks(taskBoardFilter(m_)); });
  OpenTaskCount& count = OpenTaskCount::of(m_);
  count_ = count.value();
  connect(&count, &OpenTaskCount::counted, this, [this](int n) {
    // An unchanged count needs no repaint.
    if (n == count_) return;
    count_ = n;
    update();
  });
  observe(&m_, {ModelField::showAll}, this, [this] { update(); });
}

// A title 90 wide and a count 16 wide give 12 + 90 + 8 + 16 + 12 = 138.
QSize AllTasksButton::sizeHint() const {
  const QFontMetrics title(titleFont());
  const QFontMetrics count(countFont());
  return {12 + title.horizontalAdvance(text()) + 8 + count.horizontalAdvance(QString::number(count_)) + 12,
          9 + std::max(title.height(), count.height()) + 9};
}

void AllTasksButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool on = m_.showAll();
  const QRectF box(rect());
  p.fillPath(continuousRect(box, 6), on ? navy : faded(Qt::white, 0.7));
  innerStroke(p, box, 6, faded(navy, 0.08), 1);
  const QColor text = on ? QColor(Qt::white) : navy;
  // The same margins of 12 and 9 that sizeHint() adds.
  const QRectF inner = box.adjusted(12, 9, -12, -9);
  p.setPen(text);
  p.setFont(titleFont());
  p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, this->text());
  p.setPen(faded(text, 0.75));
  p.setFont(countFont());
  p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, QString::number(count_));
}

}  // namespace nork
