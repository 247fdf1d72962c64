/*
 * Collects a title, a time and a note for one day and passes them to the model as a plan. `save()`
 * checks the title, marks the form busy and starts `hand()`, a coroutine that waits for the model,
 * restores the button and then calls the close callback. The static helpers turn a slot's text
 * into a moment and a day into the heading.
 */
#include "ui/protocol/plan_form.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/globals.h"
#include "model/model.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

// A whole number as a person types it: an optional sign and ASCII digits only.
std::optional<qint64> wholeNumber(const QString& piece) {
  // The pattern comes first because `toLongLong` alone would accept surrounding blanks, as in "
  // 7". Digits that pass it but overflow 64 bits leave `ok` false and give no number.
  static const QRegularExpression form(QStringLiteral("^[+-]?[0-9]+$"));
  if (!form.match(piece).hasMatch()) return std::nullopt;
  bool ok = false;
  const qint64 n = piece.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return n;
}

}  // namespace

PlanForm::PlanForm(Model& m, QString day, std::function<void()> close, const QDateTime& time, QWidget* parent)
    : QWidget(parent), m_(m), day_(std::move(day)), close_(std::move(close)) {
  setFixedWidth(320);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(8);

  heading_ = plainLabel(heading(day_), kitFont(14, QFont::DemiBold), navy, this);
  column->addWidget(heading_);

  title_ = new QLineEdit(this);
  title_->setPlaceholderText(QStringLiteral("Назва"));
  title_->setAccessibleName(title_->placeholderText());
  column->addWidget(title_);

  auto* timeRow = new QHBoxLayout;
  timeRow->setSpacing(8);
  timeRow->addWidget(plainLabel(QStringLiteral("Час"), kitFont(13), ink, this));
  time_ = new QTimeEdit(time.time(), this);
  time_->setDisplayFormat(QStringLiteral("HH:mm"));
  timeRow->addWidget(time_);
  timeRow->addStretch(1);
  column->addLayout(timeRow);

  note_ = new GrowingEdit(2, 5, this);
  note_->setPlaceholderText(QStringLiteral("Нотатка, учасники, необовʼязково"));
  note_->setAccessibleName(note_->placeholderText());
  column->addWidget(note_);

  hint_ = plainLabel(hintText(globals().isKalyn), kitFont(11), muted, this);
  hint_->setWordWrap(true);
  column->addWidget(hint_);

  button_ = new Action(
      QStringLiteral("Запланувати"), true, [this] { save(); }, this);
  column->addWidget(button_, 0, Qt::AlignLeft);
}

// Pieces that are not whole numbers are dropped before hour and minute are assigned: "9:30" gives
// 9:30, "14" gives 14:00, and "x:15" gives 15:00, as 15 becomes the first number. "25:00" gives
// the current moment.
QDateTime PlanForm::at(const std::optional<QString>& text) {
  QList<qint64> numbers;
  for (const QString& piece : text.value_or(QStringLiteral("10:00")).split(u':', Qt::SkipEmptyParts))
    if (const std::optional<qint64> n = wholeNumber(piece)) numbers << *n;
  const qint64 hour = numbers.isEmpty() ? 10 : numbers[0];
  const qint64 minute = numbers.size() >= 2 ? numbers[1] : 0;
  const QDateTime now = QDateTime::currentDateTime();
  // An hour or minute past its range forms no time of day: the moment stays.
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return now;
  const QDateTime set(now.date(), QTime(int(hour), int(minute)));
  return set.isValid() ? set : now;
}

QString PlanForm::heading(const QString& day) {
  QStringList pieces = day.split(u'-', Qt::SkipEmptyParts);
  std::reverse(pieces.begin(), pieces.end());
  return QStringLiteral("Зустріч на ") + pieces.join(u'.');
}

QString PlanForm::hintText(bool kalyn) {
  return kalyn ? QStringLiteral("Зʼявиться у вебі й тут після синхронізації")
               : QStringLiteral("Зберігається в Nork на цьому компʼютері");
}

// `busy_` is set before the hand-over starts, so a second press during the wait returns early and
// the plan is not sent twice.
void PlanForm::save() {
  const QString title = title_->text().trimmed();
  if (title.isEmpty() || busy_) return;
  busy_ = true;
  button_->setText(QStringLiteral("Зберігаю…"));
  hand(this, &m_, day_, time_->time().toString(QStringLiteral("HH:mm")), title, note_->toPlainText());
}

// Static, with its arguments taken by value, so the coroutine's own copies survive the form's
// deletion during the wait. The model is a plain pointer and must outlive the call.
QCoro::Task<void> PlanForm::hand(QPointer<PlanForm> form, Model* m, QString day, QString time, QString title,
                                 QString note) {
  co_await m->planMeeting(day, time, title, note);
  // A form closed meanwhile has nobody left to tell.
  if (!form) co_return;
  form->busy_ = false;
  form->button_->setText(QStringLiteral("Запланувати"));
  // Comes last because the callback may dispose of the form; the state above is already reset in
  // case it is merely hidden and used again.
  if (form->close_) form->close_();
}

}  // namespace nork
