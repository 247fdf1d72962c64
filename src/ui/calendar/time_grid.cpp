/*
 * Lays out one or more days as hour columns under day heads. CalendarTimeGrid puts tasks and
 * discussion items into a day's head as lines, while CalendarDayColumn turns meetings and plans
 * into blocks placed by their start time. Vertical positions count from gridStart at rowH pixels
 * an hour, and labels, slots, blocks and the now line all depend on that scale. A column places
 * its children in resizeEvent, since block widths follow from its own width. Nothing is refreshed
 * later: new data or a new current minute needs a new grid.
 */
#include "ui/calendar/time_grid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

#include "core/days.h"
#include "model/model.h"
#include "ui/calendar/entry_line.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr double corner = 6;
constexpr int labelWidth = 44;
// In minutes, 420. It must match the first hour of calendar::hours(): labels and slots are stacked
// from that list, but blocks and the now line are measured from here.
constexpr int gridStart = 7 * 60;
constexpr double rowH = calendar::rowH;

double gridHeight() {
  return rowH * calendar::hours().size();
}

// Pads to two digits, so 9 becomes "09:00". The same text labels a row and is the time that a slot
// passes on for creation.
QString hourText(int hour) {
  return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

// The hours down the left side, each at the top of its row.
class HourLabels : public QWidget {
 public:
  explicit HourLabels(QWidget* parent) : QWidget(parent) { setFixedSize(labelWidth, int(gridHeight())); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(rect(), corner), faded(Qt::white, 0.92));
    p.setFont(kitFont(10, QFont::DemiBold));
    p.setPen(muted);
    double y = 0;
    for (int hour : calendar::hours()) {
      // Each label starts 3 pixels below the top of its row and ends 5 pixels short of the right
      // edge.
      p.drawText(QRectF(0, y + 3, labelWidth - 5, rowH - 3), Qt::AlignRight | Qt::AlignTop, hourText(hour));
      y += rowH;
    }
  }
};

// The white rounded box of a day head: at least 64 high, and never less than
// its lines need (a fixed minimum would let the scroll area squeeze them).
class HeadBox : public QWidget {
 public:
  explicit HeadBox(QWidget* parent) : QWidget(parent) {}

  QSize minimumSizeHint() const override { return atLeast(QWidget::minimumSizeHint()); }
  QSize sizeHint() const override { return atLeast(QWidget::sizeHint()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(rect(), corner), faded(Qt::white, 0.95));
  }

 private:
  // Raises the height alone: a hint of 50 becomes 64, and 90 stays 90.
  static QSize atLeast(QSize size) { return {size.width(), std::max(size.height(), 64)}; }
};

QLabel* dayNumber(int day, bool today, int pixels, QWidget* parent) {
  QLabel* label =
      plainLabel(QString::number(day), kitFont(pixels, QFont::Bold), today ? Qt::white : ink, parent);
  if (today)
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background: %1; border-radius: 6px;"
                                        " padding: 0px 6px; }")
                             .arg(cssColor(navy)));
  return label;
}

}  // namespace

// Returns one frame per entry, in the order given. Entries that start within 59 minutes of each
// other share the width side by side. With width 200 and starts at 540 and 570, both get half: the
// first frame is at x 1, the second at x 101, each 97 wide, with tops at 2 and 2.5 rows plus one
// pixel.
QList<QRectF> calendarBlockFrames(const QList<std::pair<QString, qint64>>& timed, double width) {
  QList<QRectF> out;
  for (const auto& [id, start] : timed) {
    QList<QString> group;
    for (const auto& other : timed)
      if (std::llabs(other.second - start) <= 59) group << other.first;
    const int n = std::max<qsizetype>(1, group.size());
    const int index = std::max<qsizetype>(0, group.indexOf(id));
    const double w = width / n;
    // A start before 07:00 is held at the top of the grid: 06:30 is 390, the difference of -30
    // becomes 0, and the block sits at y 1.
    const double y = rowH * double(std::max<qint64>(start - gridStart, 0)) / 60 + 1;
    // The one-pixel offset and the width less 3 leave a gap of 3 pixels between neighbours.
    out << QRectF(w * index + 1, y, w - 3, rowH - 3);
  }
  return out;
}

// Handles the two timed kinds, which are what CalendarDayColumn passes in; another kind would
// leave name and time empty.
CalendarBlock::CalendarBlock(Model& m, calendar::Entry entry, const CalendarHooks& hooks, QWidget* parent)
    : QAbstractButton(parent), entry_(std::move(entry)) {
  setObjectName(entry_.id());
  setCursor(Qt::PointingHandCursor);
  if (const calendar::MeetAt* meet = entry_.meet()) {
    name_ = m.name(meet->t);
    time_ = meet->time;
    setToolTip(name_);
  } else if (const PlanMeet* plan = entry_.plan()) {
    name_ = plan->title;
    time_ = plan->time;
    setToolTip(plan->note.isEmpty() ? plan->title : plan->note);
  }
  setText(name_);
  connect(this, &QAbstractButton::clicked, this,
          [this, &m, pick = hooks.pick] { actOnEntry(m, entry_, pick); });
}

void CalendarBlock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF frame(rect());
  const QPainterPath shape = continuousRect(frame, corner);
  if (entry_.meet()) {
    p.fillPath(shape, colorHex(0xDBE7F3));
    // The clip makes the square bar follow the rounded corners on the left. It is lifted again
    // before the text is drawn.
    p.setClipPath(shape);
    p.fillRect(QRectF(0, 0, 3, height()), navy);
    p.setClipping(false);
  } else {
    p.fillPath(shape, Qt::white);
    QPen dash(navy, 1);
    dash.setDashPattern({3, 2});
    p.setPen(dash);
    p.drawPath(continuousRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), corner));
  }
  const QRectF inner = frame.adjusted(4, 4, -4, -4);
  const QFont nameFont = kitFont(11, QFont::DemiBold);
  const QFont timeFont = kitFont(10);
  const QFontMetricsF nameMetrics(nameFont);
  p.setPen(navy);
  p.setFont(nameFont);
  const double lineH = nameMetrics.height();
  const int lines = inner.height() >= 2 * lineH + QFontMetricsF(timeFont).height() ? 2 : 1;
  QRectF nameRect(inner.left(), inner.top(), inner.width(), lineH * lines);
  p.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             lines == 1 ? nameMetrics.elidedText(name_, Qt::ElideRight, inner.width()) : name_);
  // Measures the full wrapped name, and must run before the font changes to the time's. A short
  // name ends above the bottom of a two-line box, so the time moves up beneath it; a longer one is
  // limited to the box by the min below.
  QRectF used = p.boundingRect(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, name_);
  p.setFont(timeFont);
  p.setPen(faded(navy, 0.8));
  p.drawText(QRectF(inner.left(), std::min(used.bottom(), nameRect.bottom()) + 1, inner.width(), lineH),
             Qt::AlignLeft | Qt::AlignTop, time_);
}

CalendarHourSlot::CalendarHourSlot(int hour, bool today, QWidget* parent)
    : QAbstractButton(parent), today_(today) {
  setText(hourText(hour));
  setToolTip(QStringLiteral("Створити о ") + hourText(hour));
  setCursor(Qt::PointingHandCursor);
}

void CalendarHourSlot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), faded(Qt::white, today_ ? 0.97 : 0.92));
  // The thin line along the top of each slot draws the hour lines of the grid.
  p.fillRect(QRectF(0, 0, width(), 1), faded(ink, 0.07));
}

// Children are created in stacking order: slots first, then blocks, then the now line. Later
// siblings lie on top, so a block covers the slots behind it and takes the clicks there.
CalendarDayColumn::CalendarDayColumn(Model& m, const QString& key, const QList<calendar::Entry>& entries,
                                     bool today, std::optional<int> now, const CalendarHooks& hooks,
                                     QWidget* parent)
    : QWidget(parent), nowMinute_(now) {
  setFixedHeight(int(gridHeight()));
  setMinimumWidth(10);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  for (int hour : calendar::hours()) {
    auto* slot = new CalendarHourSlot(hour, today, this);
    // Holds the day and the hour by value for the handler. Unlike the create button in a day head,
    // a slot passes a time.
    const calendar::CreateRef ref{key, hourText(hour)};
    connect(slot, &QAbstractButton::clicked, this, [slot, ref, create = hooks.create] {
      if (create) create(slot, ref);
    });
    slots_ << slot;
  }
  for (const calendar::Entry& entry : entries) {
    // Tasks and discussion items have no start time and are skipped; the day head shows them.
    // timed_ and blocks_ grow in step, and resizeEvent relies on equal indexes.
    qint64 start;
    if (const calendar::MeetAt* meet = entry.meet())
      start = calendar::mins(meet->time);
    else if (const PlanMeet* plan = entry.plan())
      start = calendar::mins(plan->time);
    else
      continue;
    timed_ << std::pair{entry.id(), start};
    blocks_ << new CalendarBlock(m, entry, hooks, this);
  }
  // Without a current minute, or before 07:00, there is no line and now_ keeps its initial value,
  // which resizeEvent tests.
  if (now && *now >= gridStart) {
    now_ = new QWidget(this);
    now_->setObjectName(QStringLiteral("now"));
    // Lets clicks through to the block or slot under the line.
    now_->setAttribute(Qt::WA_TransparentForMouseEvents);
    now_->setAutoFillBackground(true);
    QPalette palette = now_->palette();
    palette.setColor(QPalette::Window, alarm);
    now_->setPalette(palette);
  }
}

void CalendarDayColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (int i = 0; i < slots_.size(); ++i) slots_[i]->setGeometry(0, int(i * rowH), width(), int(rowH));
  // Frames are computed for the whole list at once, as a block's width depends on its neighbours
  // in time.
  const QList<QRectF> frames = calendarBlockFrames(timed_, width());
  for (int i = 0; i < blocks_.size(); ++i) blocks_[i]->setGeometry(frames[i].toRect());
  if (now_) {
    // At 09:30, minute 570, the line sits 150 minutes or 2.5 rows below the top.
    now_->setGeometry(0, qRound(rowH * (*nowMinute_ - gridStart) / 60), width(), 2);
    now_->raise();
  }
  // The slots fill plain rectangles, so the mask rounds the column's corners. It depends on the
  // size and has to be set again after each resize.
  setMask(roundedMask(size(), corner));
}

CalendarTimeGrid::CalendarTimeGrid(Model& m, const QList<QDate>& days, const calendar::Days& byDay,
                                   const QString& todayKey, int nowMinute, const CalendarHooks& hooks,
                                   QWidget* parent)
    : QWidget(parent) {
  // Fixes the weekday names to Ukrainian whatever the system's locale is; static, so it is built
  // once.
  static const QLocale ukrainian(QLocale::Ukrainian, QLocale::Ukraine);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* headRow = new QHBoxLayout;
  headRow->setSpacing(4);
  headRow->setContentsMargins(0, 0, 0, 6);
  // Leaves space above the hour labels, so that the heads start to the right of them.
  headRow->addSpacing(labelWidth);
  auto* gridRow = new QHBoxLayout;
  gridRow->setSpacing(4);
  gridRow->addWidget(new HourLabels(this), 0, Qt::AlignTop);
  // Limits the untimed lines in a head: twelve when a single day is shown, four per day otherwise.
  const int limit = days.size() == 1 ? 12 : 4;

  for (const QDate& day : days) {
    const QString key = dayText(day);
    const bool today = key == todayKey;
    const bool past = key < todayKey;
    const QList<calendar::Entry> entries = byDay.value(key);
    QList<calendar::Entry> untimed;
    // The counterpart of the skip in CalendarDayColumn, which gets the full list below. The two
    // tests must stay complementary, or an entry would appear twice or not at all.
    for (const calendar::Entry& e : entries)
      if (e.task() || e.talk()) untimed << e;

    Head head{new HeadBox(this), nullptr, {}, {}};
    head.box->setObjectName(key);
    head.box->setMinimumWidth(10);
    // Equal shares of the width, whatever the lines inside would like.
    head.box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* stack = new QVBoxLayout(head.box);
    stack->setContentsMargins(6, 6, 6, 6);
    stack->setSpacing(3);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(plainLabel(calendar::capitalised(ukrainian.toString(day, QStringLiteral("ddd"))),
                                kitFont(11, QFont::Bold), muted, head.box));
    title->addWidget(dayNumber(day.day(), today, 16, head.box));
    title->addStretch(1);
    head.plus = calendarPlus(QString(), head.box);
    title->addWidget(head.plus);
    stack->addLayout(title);
    // `head` is local to this pass of the loop, so the handler takes copies of the button pointer
    // and the key.
    connect(head.plus, &QAbstractButton::clicked, this, [plus = head.plus, key, create = hooks.create] {
      if (create) create(plus, calendar::CreateRef{key, std::nullopt});
    });
    for (int i = 0; i < untimed.size() && i < limit; ++i) {
      auto* line = new CalendarLine(m, untimed[i], past, hooks.pick, head.box);
      stack->addWidget(line);
      head.lines << line;
    }
    if (untimed.size() > limit) {
      // Fifteen untimed entries on a single day give "ще 3". This is a plain label, so the hidden
      // entries cannot be opened from it.
      head.more = QStringLiteral("ще ") + QString::number(untimed.size() - limit);
      stack->addWidget(plainLabel(head.more, kitFont(10, QFont::DemiBold), navy, head.box));
    }
    stack->addStretch(1);
    headRow->addWidget(head.box, 1, Qt::AlignTop);
    // The list stores a copy, so this has to follow the filling of plus, lines and more.
    heads_ << head;

    // Only today's column receives the current minute, so the other days have no now line.
    auto* dayColumn = new CalendarDayColumn(m, key, entries, today,
                                            today ? std::optional(nowMinute) : std::nullopt, hooks, this);
    gridRow->addWidget(dayColumn, 1, Qt::AlignTop);
    columns_ << dayColumn;
  }
  column->addLayout(headRow);
  column->addLayout(gridRow);
}

}  // namespace nork
