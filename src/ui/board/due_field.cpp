/*
 * Turns an item's due into a label and a colour, and lets the user change it in a popover
 * calendar. A click runs openCalendar(), which seeds day_ from the item; the calendar then keeps
 * day_ current until a button calls saveDay() or removeDue(). Both end in save(), which hands the
 * new text to the model and leaves item_ alone, so the label changes when set() is next called.
 */
#include "ui/board/due_field.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/kinds.h"
#include "model/model.h"
#include "tasks/parse_due.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"

namespace nork {

QString dueLabel(const MeetItem& item, bool isShort, const QDate& today) {
  if (item.due.isEmpty()) return isShort ? QStringLiteral("＋ Дата") : QStringLiteral("＋ Термін");
  const QString shown = dueShown(item.due, today);
  return isShort ? shown : QStringLiteral("Термін: ") + shown;
}

QColor dueColor(const MeetItem& item, const QDate& today) {
  // Done items are exempt from the overdue alarm; the next test is for tasks alone, so another
  // kind with an unreadable due falls through to ink2.
  const bool late = overdue(item.due, today) && item.state() != state::done;
  if (late) return alarm;
  if (item.kind == kind::task && unclearDue(item, today)) return alarm;
  return item.due.isEmpty() ? navy : ink2;
}

DueField::DueField(Model& m, const TranscriptPath& t, const MeetItem& item, bool isShort, QWidget* parent)
    : FieldLabel(parent), m_(m), t_(t), short_(isShort) {
  setObjectName(QStringLiteral("due"));
  set(item);
  connect(this, &QAbstractButton::clicked, this, [this] { openCalendar(); });
}

void DueField::set(const MeetItem& item) {
  item_ = item;
  display(dueLabel(item_, short_), dueColor(item_));
}

bool DueField::isOpen() const {
  return popover_ && popover_->isVisible();
}

void DueField::setDay(const QDate& day) {
  day_ = day;
  if (calendar_) calendar_->setSelectedDate(day);
}

void DueField::openCalendar() {
  // A due that is empty or does not read starts the choice at today, so saving at once writes
  // today's date.
  day_ = parseDue(item_.due).value_or(QDate::currentDate());
  if (popover_) popover_->deleteLater();
  auto* pop = new Popover(this);
  pop->setAttribute(Qt::WA_DeleteOnClose);
  // popover_ and calendar_ are QPointers: closing deletes the popover with its calendar, and both
  // then read null, which isOpen() and setDay() rely on.
  popover_ = pop;
  auto* column = new QVBoxLayout(pop);
  column->setSpacing(8);
  calendar_ = new QCalendarWidget(pop);
  calendar_->setLocale(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setSelectedDate(day_);
  connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) { day_ = d; });
  // Also catches days reached by keyboard, which send no click.
  connect(calendar_, &QCalendarWidget::selectionChanged, this, [this] { day_ = calendar_->selectedDate(); });
  column->addWidget(calendar_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(new Action(
      QStringLiteral("Зберегти"), true, [this] { saveDay(); }, pop));
  if (!item_.due.isEmpty())
    buttons->addWidget(new Action(
        QStringLiteral("Прибрати"), false, [this] { removeDue(); }, pop));
  buttons->addStretch(1);
  column->addLayout(buttons);
  pop->popUp();
  // The style draws the month arrows dark on the navy bar, where they hardly
  // show; set once the calendar is shown, as showing sets the style's again.
  const std::pair<const char*, const char*> arrows[] = {{"qt_calendar_prevmonth", "chevron.left"},
                                                        {"qt_calendar_nextmonth", "chevron.right"}};
  for (const auto& [name, symbol] : arrows)
    if (auto* arrow = calendar_->findChild<QToolButton*>(QLatin1String(name)))
      arrow->setIcon(QIcon(symbolPixmap(QLatin1String(symbol), 14, Qt::white, devicePixelRatioF())));
}

void DueField::saveDay() {
  const QString text = dueText(day_);
  if (popover_) popover_->close();
  save(text);
}

void DueField::removeDue() {
  if (popover_) popover_->close();
  save(QString());
}

void DueField::save(const QString& text) {
  // With an empty text the history line reads "Термін: прибрано".
  const QString log = QStringLiteral("Термін: ") + (text.isEmpty() ? QStringLiteral("прибрано") : text);
  m_.updateItem(t_, item_.id, log, true, [&](MeetItem& it) { it.due = text; });
}

}  // namespace nork
