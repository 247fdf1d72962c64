/*
 * Shows one month as a grid of small day buttons and turns clicks into changes of the model. The
 * click handlers write the month, the picked day or the board mode to the model and leave the
 * widgets alone. The observer set up in the constructor then runs refresh, which brings title,
 * chip and cells in line with the model. refresh replaces the cells when the month differs from
 * the one shown, and otherwise just updates their looks.
 */
#include "ui/calendar/mini_calendar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/days.h"
#include "model/calendar_model.h"
#include "model/model.h"
#include "tasks/board_groups.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/text_button.h"

namespace nork {

namespace {

constexpr double corner = 6;

// The title: navy text on nothing, or white on navy while the board's calendar is in front.
class TitleChip : public TextButton {
 public:
  explicit TitleChip(QWidget* parent) : TextButton(QString(), kitFont(12, QFont::DemiBold), navy, parent) {
    setSymbol(QStringLiteral("calendar"), 11, 5);
    setPadding(QMargins(6, 3, 6, 3));
    setToolTip(QStringLiteral("Відкрити календар"));
    setCursor(Qt::PointingHandCursor);
  }

  // Text colour and background have to change together: navy text would vanish on the navy chip,
  // so the colour is set along with the flag that paintEvent reads.
  void setOn(bool on) {
    on_ = on;
    setColor(on ? Qt::white : navy);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The chip is filled before the base class paints, so that the symbol and text land on top of
    // it.
    if (on_) {
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      p.fillPath(continuousRect(rect(), corner), navy);
    }
    TextButton::paintEvent(event);
  }

 private:
  bool on_ = false;
};

TextButton* chevron(const QString& symbolName, QWidget* parent) {
  auto* button = new TextButton(QString(), kitFont(10, QFont::Bold), navy, parent);
  button->setSymbol(symbolName, 10, 0);
  button->setAlignment(Qt::AlignCenter);
  button->setFixedSize(18, 16);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

MiniDay::MiniDay(const QDate& day, QWidget* parent) : QAbstractButton(parent), day_(day) {
  setObjectName(dayText(day));
  setText(QString::number(day.day()));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MiniDay::setLook(bool today, bool picked, bool marked) {
  // refresh calls this for all day cells after any observed change; leaving early spares the
  // unchanged ones a repaint.
  if (today == today_ && picked == picked_ && marked == marked_) return;
  today_ = today;
  picked_ = picked;
  marked_ = marked;
  update();
}

void MiniDay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The frame is 20 by 16 and centred: in a cell 30 wide it runs from 5 to 25. The dot below takes
  // y 17 to 20, which just fills the cell's height hint of 20.
  const QRectF frame(width() / 2.0 - 10, 0, 20, 16);
  // Today wins over picked, so a day that is both gets the solid fill and not the pale one.
  if (today_)
    p.fillPath(continuousRect(frame, corner), navy);
  else if (picked_)
    p.fillPath(continuousRect(frame, corner), faded(navy, 0.15));
  // Qt numbers the days from Monday as 1 to Sunday as 7, so 6 and 7 are the weekend.
  const bool weekend = day_.dayOfWeek() >= 6;
  p.setPen(today_ ? QColor(Qt::white) : weekend ? muted : ink);
  p.setFont(kitFont(10, today_ ? QFont::Bold : QFont::Normal));
  p.drawText(frame, Qt::AlignCenter, text());
  if (marked_) {
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawEllipse(QRectF(width() / 2.0 - 1.5, 17, 3, 3));
  }
}

MiniCalendar::MiniCalendar(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  column->setSpacing(4);

  auto* header = new QHBoxLayout;
  header->setSpacing(4);
  title_ = new TitleChip(this);
  back_ = chevron(QStringLiteral("chevron.left"), this);
  back_->setAccessibleName(QStringLiteral("Попередній місяць"));
  forward_ = chevron(QStringLiteral("chevron.right"), this);
  forward_->setAccessibleName(QStringLiteral("Наступний місяць"));
  header->addWidget(title_, 0, Qt::AlignVCenter);
  header->addStretch(1);
  header->addWidget(back_, 0, Qt::AlignVCenter);
  header->addWidget(forward_, 0, Qt::AlignVCenter);
  column->addLayout(header);

  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(0);
  grid_->setVerticalSpacing(1);
  // The week starts on Monday. The letters take grid row 0 and stay in place; rebuild replaces
  // only the rows from 1 on.
  const QStringList letters = {"П", "В", "С", "Ч", "П", "С", "Н"};
  for (int i = 0; i < 7; ++i) {
    QLabel* letter = plainLabel(letters[i], kitFont(9, QFont::Bold), muted, this);
    letter->setAlignment(Qt::AlignCenter);
    letter->setMinimumWidth(10);
    grid_->addWidget(letter, 0, i);
    grid_->setColumnStretch(i, 1);
  }
  column->addLayout(grid_);

  connect(title_, &QAbstractButton::clicked, this, [this] {
    m_.openTasks(std::nullopt);
    m_.taskMode.set(boardMode::calendar);
  });
  connect(back_, &QAbstractButton::clicked, this, [this] { step(-1); });
  connect(forward_, &QAbstractButton::clicked, this, [this] { step(1); });
  // The list has to name the model fields that refresh depends on, since a change in a field left
  // out would not redraw the calendar by itself.
  observe(&m_,
          {ModelField::items, ModelField::plans, ModelField::tick, ModelField::calMonth, ModelField::calDay,
           ModelField::showAll, ModelField::taskMode},
          this, [this] { refresh(); });
  // Fills the calendar for the first time; until here the title is empty and there are no day
  // cells.
  refresh();
}

bool MiniCalendar::calOn() const {
  return m_.showAll() && m_.taskMode() == boardMode::calendar;
}

QString MiniCalendar::title() const {
  return calendar::monthName(m_.calMonth().date());
}

// addMonths falls back to the last day of a shorter month, so one step from 31 January gives 28 or
// 29 February. A result outside the valid date range is dropped and the month stays.
void MiniCalendar::step(int months) {
  const QDateTime moved = m_.calMonth().addMonths(months);
  if (moved.isValid()) m_.calMonth.set(moved);
}

// The cell's own look is not touched here: calDay is observed, and refresh draws the new pick.
void MiniCalendar::pick(const QDate& day) {
  m_.calDay.set(dayText(day));
  m_.openTasks(std::nullopt);
  m_.taskMode.set(boardMode::calendar);
}

void MiniCalendar::rebuild(const QDate& month) {
  // gridCells_ holds day cells and blanks alike, while cells_ points to the day cells among them.
  // Both lists are cleared together, or cells_ would keep pointers to deleted widgets. Deleting a
  // widget also takes it out of the layout.
  qDeleteAll(gridCells_);
  gridCells_.clear();
  cells_.clear();
  const QList<std::optional<QDate>> cells = calendar::miniCells(month);
  blanks_ = 0;
  for (int i = 0; i < cells.size(); ++i) {
    QWidget* cell;
    if (cells[i]) {
      auto* day = new MiniDay(*cells[i], this);
      connect(day, &QAbstractButton::clicked, this, [this, d = *cells[i]] { pick(d); });
      cells_ << day;
      cell = day;
    } else {
      cell = new QWidget(this);
      // Same height as a day cell's hint, so blanks and days agree on the height of a row.
      cell->setFixedHeight(20);
      ++blanks_;
    }
    // Index 9 lands in row 2, column 2: seven cells to a row, below the row of letters.
    grid_->addWidget(cell, 1 + i / 7, i % 7);
    gridCells_ << cell;
  }
  shown_ = month;
}

void MiniCalendar::refresh() {
  const QDate month = m_.calMonth().date();
  // Whole dates are compared, so another day of the same month also rebuilds. The empty check
  // makes sure that the first call builds cells whatever date the model holds.
  if (month != shown_ || gridCells_.isEmpty()) rebuild(month);
  const bool on = calOn();
  // The cast holds because the constructor sets title_ to a TitleChip and nothing else assigns it.
  auto* chip = static_cast<TitleChip*>(title_);
  chip->setText(title());
  chip->setOn(on);
  // The set is worked out once per refresh; each cell then looks itself up by its day key.
  const QSet<QString> marked = calendar::markedDays(m_);
  const QString today = dayText(m_.today());
  const QString picked = m_.calDay();
  for (MiniDay* cell : cells_) {
    const QString key = dayText(cell->day());
    cell->setLook(key == today, key == picked, marked.contains(key));
  }
}

void MiniCalendar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(rect(), corner), faded(Qt::white, 0.7));
  innerStroke(p, rect(), corner, faded(navy, 0.08), 1);
}

}  // namespace nork
