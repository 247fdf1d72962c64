/*
 * Shows one duty's deadline as a button with a quick button beside it, and turns clicks into
 * rewrites of the duty's line. set() stores the duty as last read and relabels both buttons, while
 * the quick button and put() both end in write(), which hands the Model the line number and raw
 * text of that stored duty. Labels change only in set(), so a new deadline shows once the owner
 * passes the duty in again. The calendar is built anew at each opening and shares date_ with
 * setDate() and put().
 */
#include "ui/split/duty_due.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/log.h"
#include "model/model.h"
#include "tasks/parse_due.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/text_button.h"

namespace nork {

// Any due that does not parse, an empty one included, falls back: at 14:00 on the last day of a
// month the result is the first of the next.
QDate dutyCalendarDay(const QString& due, const QDateTime& now) {
  if (const std::optional<QDate> day = parseDue(due, now.date())) return *day;
  return now.addSecs(86400).date();
}

DutyDue::DutyDue(Model& m, const TranscriptPath& txt, const Duty& duty, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), duty_(duty), date_(QDate::currentDate()) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  deadline_ = new TextButton(QString(), kitFont(12, QFont::DemiBold), navy, this);
  deadline_->setObjectName(QStringLiteral("deadline"));
  deadline_->setSymbol(QStringLiteral("calendar"), 13);
  connect(deadline_, &QAbstractButton::clicked, this, [this] { openCalendar(); });
  quick_ = new TextButton(QString(), kitFont(12, QFont::DemiBold), navy, this);
  quick_->setObjectName(QStringLiteral("quick"));
  // The choice is made at the click, from the duty of the latest set(), so it agrees with the
  // label shown: an empty due when a deadline exists, defaultDue() when none does.
  connect(quick_, &QAbstractButton::clicked, this,
          [this] { write(duty_.due.isEmpty() ? defaultDue() : QString()); });
  row->addWidget(deadline_, 0, Qt::AlignVCenter);
  row->addWidget(quick_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  set(duty);
}

void DutyDue::set(const Duty& duty) {
  duty_ = duty;
  const bool has = !duty_.due.isEmpty();
  deadline_->setText(has ? duty_.due : QStringLiteral("＋ Дедлайн"));
  deadline_->updateGeometry();
  quick_->setText(has ? QStringLiteral("Прибрати") : QStringLiteral("Завтра"));
  quick_->setColor(has ? muted : navy);
  quick_->updateGeometry();
}

bool DutyDue::isOpen() const {
  return popover_ && popover_->isVisible();
}

void DutyDue::setDate(const QDate& date) {
  date_ = date;
  // calendar_ is null before the first opening and again once the closed popover is deleted.
  if (calendar_) calendar_->setSelectedDate(date);
}

void DutyDue::openCalendar() {
  // Starts from the stored duty each time, so a day picked earlier but never put is dropped.
  date_ = dutyCalendarDay(duty_.due);
  if (popover_) popover_->deleteLater();
  auto* pop = new Popover(deadline_);
  // Closing deletes the popover and the calendar inside it, and both QPointers then read null.
  pop->setAttribute(Qt::WA_DeleteOnClose);
  popover_ = pop;
  auto* column = new QVBoxLayout(pop);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  calendar_ = new QCalendarWidget(pop);
  calendar_->setLocale(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setSelectedDate(date_);
  connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] { date_ = calendar_->selectedDate(); });
  column->addWidget(calendar_);
  auto* put = new Action(
      QStringLiteral("Поставити"), true, [this] { this->put(); }, pop);
  column->addWidget(put, 0, Qt::AlignLeft);
  pop->popUp();
  // As in the task's due calendar: light month arrows on the navy bar.
  const std::pair<const char*, const char*> arrows[] = {{"qt_calendar_prevmonth", "chevron.left"},
                                                        {"qt_calendar_nextmonth", "chevron.right"}};
  // The arrows are found by the object names Qt gives them inside QCalendarWidget; if one is not
  // found, its icon stays as it was.
  for (const auto& [name, symbol] : arrows)
    if (auto* arrow = calendar_->findChild<QToolButton*>(QLatin1String(name)))
      arrow->setIcon(QIcon(symbolPixmap(QLatin1String(symbol), 14, Qt::white, devicePixelRatioF())));
}

void DutyDue::put() {
  const QString text = date_.toString(QStringLiteral("dd.MM.yyyy"));
  write(text);
  if (popover_) popover_->close();
}

void DutyDue::write(const QString& due) {
  // A line changed since it was read is left alone; the redraw shows it as it is.
  ignoreFailure(m_.setDuty(txt_, duty_.line, duty_.raw, std::nullopt, due), lcModel,
                "duty line changed meanwhile");
}

}  // namespace nork
