/*
 * Builds the month view once from the entries handed in; there is no refresh, so changed data
 * needs a new grid. CalendarMonthGrid fetches each day's entries by day key and gives them to a
 * CalendarDayCell, which splits them between visible lines and an overflow menu. Clicks leave
 * through the hooks or actOnEntry. Painting is shared: a cell draws its background and border, and
 * the grid draws the rim around the picked cell.
 */
#include "ui/calendar/month_grid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/days.h"
#include "model/model.h"
#include "ui/calendar/entry_line.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr double corner = 6;
constexpr int cellHeight = 128;
constexpr int lineLimit = 4;
// Has to stay one above lineLimit. Four entries all fit as lines with no count or menu; the fifth
// brings both, and the menu then holds one entry.
constexpr int countFrom = 5;

}  // namespace

// The text marks tasks, plans and discussion items with a sign, and a recorded meeting has none.
// The last line takes the discussion item untested, so the three kinds above must be ruled out
// first.
QString calendarMenuText(const Model& m, const calendar::Entry& entry) {
  if (const calendar::MeetAt* meet = entry.meet()) return meet->time + u' ' + m.name(meet->t);
  if (const ItemAt* task = entry.task()) return QStringLiteral("☐ ") + task->item.title;
  if (const PlanMeet* plan = entry.plan()) return QStringLiteral("🗓 ") + plan->time + u' ' + plan->title;
  return QStringLiteral("🗣 ") + entry.talk()->name;
}

// key_ is declared first because the flags after it are computed from it. past_ compares key
// texts, which relies on the keys sorting in date order.
CalendarDayCell::CalendarDayCell(Model& m, const QDate& day, const QList<calendar::Entry>& entries,
                                 const QString& todayKey, const CalendarHooks& hooks, QWidget* parent)
    : QWidget(parent),
      key_(dayText(day)),
      today_(key_ == todayKey),
      picked_(key_ == m.calDay()),
      weekend_(day.dayOfWeek() >= 6),
      past_(key_ < todayKey) {
  setObjectName(key_);
  setFixedHeight(cellHeight);
  setMinimumWidth(10);
  // The width hint is ignored, so a long entry cannot widen its column and the equal stretches
  // decide the width.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(7, 7, 7, 7);
  stack->setSpacing(3);

  auto* head = new QHBoxLayout;
  head->setSpacing(4);
  QLabel* number = plainLabel(QString::number(day.day()), kitFont(13, QFont::Bold),
                              today_     ? QColor(Qt::white)
                              : weekend_ ? muted
                                         : ink,
                              this);
  if (today_)
    number->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 6px;"
                                         " padding: 1px 6px; }")
                              .arg(cssColor(navy)));
  head->addWidget(number);
  head->addStretch(1);
  if (entries.size() >= countFrom) {
    count_ = QString::number(entries.size());
    head->addWidget(plainLabel(count_, kitFont(10, QFont::DemiBold), muted, this));
  }
  plus_ = calendarPlus(QStringLiteral("Створити подію чи задачу на цей день"), this);
  head->addWidget(plus_);
  stack->addLayout(head);
  // The create hook is copied into the handler because the hooks belong to the caller and need not
  // live until the click. No time is passed, as the click concerns the whole day.
  connect(plus_, &QAbstractButton::clicked, this, [this, create = hooks.create] {
    if (create) create(plus_, calendar::CreateRef{key_, std::nullopt});
  });

  for (int i = 0; i < entries.size() && i < lineLimit; ++i) {
    auto* line = new CalendarLine(m, entries[i], past_, hooks.pick, this);
    stack->addWidget(line);
    lines_ << line;
  }
  if (entries.size() >= countFrom) {
    more_ = new QToolButton(this);
    // With seven entries this reads "ще 3", and the menu below lists entries 5 to 7.
    more_->setText(QStringLiteral("ще ") + QString::number(entries.size() - lineLimit));
    more_->setFont(kitFont(10, QFont::DemiBold));
    more_->setAutoRaise(true);
    more_->setCursor(Qt::PointingHandCursor);
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; padding: 0px; }"
                                        "QToolButton::menu-indicator { image: none; width: 0px; }")
                             .arg(cssColor(navy)));
    auto* menu = new QMenu(more_);
    for (int i = lineLimit; i < entries.size(); ++i) {
      // Copied for the menu action, since the caller's list may be gone by the time the action is
      // chosen.
      const calendar::Entry entry = entries[i];
      menu->addAction(calendarMenuText(m, entry), this,
                      [&m, entry, pick = hooks.pick] { actOnEntry(m, entry, pick); });
    }
    more_->setMenu(menu);
    stack->addWidget(more_, 0, Qt::AlignLeft);
  }
  stack->addStretch(1);
}

void CalendarDayCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(rect(), corner), faded(Qt::white, weekend_ ? 0.78 : 0.95));
  // Today and the picked day share this border; the picked day is told apart by the rim that the
  // grid paints around it.
  if (today_ || picked_)
    innerStroke(p, rect(), corner, navy, 2);
  else
    innerStroke(p, rect(), corner, faded(navy, 0.08), 1);
}

CalendarMonthGrid::CalendarMonthGrid(Model& m, const QDate& month, const calendar::Days& byDay,
                                     const QString& todayKey, const CalendarHooks& hooks, QWidget* parent)
    : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  const QStringList heads = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Нд"};
  for (int i = 0; i < 7; ++i) {
    QLabel* head = plainLabel(heads[i], kitFont(11, QFont::Bold), faded(Qt::white, 0.8), this);
    head->setAlignment(Qt::AlignCenter);
    head->setMinimumWidth(10);
    head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    grid->addWidget(head, 0, i);
    grid->setColumnStretch(i, 1);
  }
  const QList<std::optional<QDate>> cells = calendar::days(month);
  for (int i = 0; i < cells.size(); ++i) {
    QWidget* item;
    if (cells[i]) {
      // A day with no entries yields an empty list, and so a cell with just its number and create
      // button.
      auto* cell = new CalendarDayCell(m, *cells[i], byDay.value(dayText(*cells[i])), todayKey, hooks, this);
      cells_ << cell;
      item = cell;
    } else {
      item = new QWidget(this);
      item->setFixedHeight(cellHeight);
      item->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
      // The null entry keeps positions in cells_ equal to positions in the grid, which is why
      // loops over the list test for null.
      cells_ << nullptr;
    }
    grid->addWidget(item, 1 + i / 7, i % 7);
  }
}

// Null when the key names no day of this month.
CalendarDayCell* CalendarMonthGrid::cell(const QString& key) const {
  for (CalendarDayCell* c : cells_)
    if (c && c->key() == key) return c;
  return nullptr;
}

void CalendarMonthGrid::paintEvent(QPaintEvent*) {
  // The picked day's light rim reaches into the gap around its cell.
  for (CalendarDayCell* c : cells_) {
    if (!c || !c->picked()) continue;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A parent paints before its children, so the cell covers the middle and the rim shows around
    // it. Three pixels are half of the grid's spacing of 6.
    p.fillPath(continuousRect(QRectF(c->geometry()).adjusted(-3, -3, 3, 3), corner + 2),
               faded(Qt::white, 0.6));
  }
}

}  // namespace nork
