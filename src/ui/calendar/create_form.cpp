/*
 * Shows a two-way switch above a form and swaps that form when the kind changes. The constructor
 * builds the switch and calls showChoice, which reads kind_ and puts the matching form into
 * column_. Later clicks arrive through setKind, which ends in the same call. Both kinds of form
 * receive the day and the close callback, while the slot's time goes to the event form alone.
 */
#include "ui/calendar/create_form.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/constants.h"
#include "core/days.h"
#include "core/kinds.h"
#include "model/model.h"
#include "ui/board/task_form.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/protocol/plan_form.h"

namespace nork {

namespace {

// `first` picks which pair of corners is rounded. The two buttons sit in a row with no spacing, so
// together they look like one control.
QPushButton* segment(const QString& text, bool first, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setCheckable(true);
  button->setFont(kitFont(12, QFont::DemiBold));
  button->setCursor(Qt::PointingHandCursor);
  const QString corners =
      first ? QStringLiteral("border-top-left-radius: 6px; border-bottom-left-radius: 6px;")
            : QStringLiteral("border-top-right-radius: 6px; border-bottom-right-radius: 6px;");
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; %4"
                     " padding: 4px 12px; }"
                     "QPushButton:checked { color: white; background: %1; border-color: %1; }")
          .arg(cssColor(navy), cssColor(faded(navy, 0.08)), cssColor(faded(navy, 0.2)), corners));
  return button;
}

}  // namespace

CreateForm::CreateForm(Model& m, QString day, std::optional<QString> time, std::function<void()> close,
                       QWidget* parent)
    : QWidget(parent), m_(m), day_(std::move(day)), time_(std::move(time)), close_(std::move(close)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  auto* choice = new QHBoxLayout;
  choice->setContentsMargins(14, 14, 14, 0);
  choice->setSpacing(0);
  event_ = segment(QStringLiteral("Подія"), true, this);
  task_ = segment(QStringLiteral("Задача"), false, this);
  // A button group is exclusive by default, so checking one button unchecks the other. setKind
  // relies on this and checks just the new one.
  auto* group = new QButtonGroup(this);
  group->addButton(event_);
  group->addButton(task_);
  event_->setChecked(true);
  choice->addWidget(event_, 1);
  choice->addWidget(task_, 1);
  column_->addLayout(choice);
  // `clicked` comes from the user and not from setChecked, so the setChecked in setKind cannot
  // call back into it.
  connect(event_, &QAbstractButton::clicked, this, [this] { setKind(QStringLiteral("event")); });
  connect(task_, &QAbstractButton::clicked, this, [this] { setKind(QStringLiteral("task")); });
  showChoice();
}

TaskPreset CreateForm::taskPreset(const QString& day) {
  const std::optional<QDate> read = parseDay(day);
  return {QString(),
          QString(),
          defaultWho,
          true,
          read ? read->startOfDay() : QDateTime::currentDateTime(),
          std::nullopt,
          QString(state::fresh)};
}

void CreateForm::setKind(const QString& kind) {
  // A click on the segment already chosen stops here, which keeps the form and whatever was typed
  // in it.
  if (kind == kind_) return;
  kind_ = kind;
  (kind_ == QLatin1String("event") ? event_ : task_)->setChecked(true);
  showChoice();
}

void CreateForm::showChoice() {
  if (shown_) {
    column_->removeWidget(shown_);
    shown_->hide();
    // Deletion waits for the event loop, so the old form is hidden first or it would stay visible
    // until then.
    shown_->deleteLater();
  }
  if (kind_ == QLatin1String("event")) {
    shown_ = new PlanForm(m_, day_, close_, PlanForm::at(time_), this);
  } else {
    // The time of the slot plays no part in a task.
    const TaskPreset preset = taskPreset(day_);
    TaskFormStart start;
    start.name = preset.name;
    start.detail = preset.detail;
    start.who = preset.who;
    start.useDue = preset.useDue;
    // Just the date survives, so the preset's midnight or current time of day makes no difference
    // to the form.
    start.due = preset.due.date();
    start.meet = preset.meet;
    start.state = preset.state;
    shown_ = new TaskForm(m_, start, close_, this);
  }
  column_->addWidget(shown_);
  // A child made under a parent that is already visible is not shown at once by itself, which
  // matters on a later switch.
  shown_->show();
}

}  // namespace nork
