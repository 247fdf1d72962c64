/*
 * Builds the form for a new task and hands its contents to the model. The constructor fills every
 * field from TaskFormStart and stores ids, not titles, as the data of the two combo boxes, so
 * submit() can pass them on without looking anything up. The people menu only writes into the
 * assignee field, which stays free text. submit() reads the fields, calls Model::addTask and then
 * either shows the error or calls close_.
 */
#include "ui/board/task_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants.h"
#include "model/model.h"
#include "tasks/parse_due.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

// A menu title shows "&" as it is.
QString menuText(QString text) {
  // In a menu title a single "&" marks the shortcut letter: "R&D" would show as "RD", while "R&&D"
  // shows as "R&D".
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace

TaskForm::TaskForm(Model& m, const TaskFormStart& start, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_(m), close_(std::move(close)) {
  setObjectName(QStringLiteral("taskForm"));
  setFixedWidth(340);
  auto* heading = plainLabel(QStringLiteral("Нова задача"), kitFont(14, QFont::DemiBold), navy, this);

  name_ = new QLineEdit(start.name, this);
  name_->setObjectName(QStringLiteral("name"));
  name_->setPlaceholderText(QStringLiteral("Назва"));
  name_->setAccessibleName(name_->placeholderText());
  detail_ = new GrowingEdit(2, 5, this);
  detail_->setObjectName(QStringLiteral("detail"));
  detail_->setPlaceholderText(QStringLiteral("Опис, необовʼязково"));
  detail_->setAccessibleName(detail_->placeholderText());
  detail_->setPlainText(start.detail);

  // Only an absent assignee gives the default; an empty string that was passed in stays empty.
  who_ = new QLineEdit(start.who.value_or(defaultWho), this);
  who_->setObjectName(QStringLiteral("who"));
  who_->setPlaceholderText(QStringLiteral("Відповідальний"));
  who_->setAccessibleName(who_->placeholderText());
  people_ = new QToolButton(this);
  people_->setObjectName(QStringLiteral("people"));
  people_->setIcon(symbol(QStringLiteral("person.crop.circle")));
  people_->setAutoRaise(true);
  people_->setToolTip(QStringLiteral("Вибрати зі списку людей"));
  people_->setCursor(Qt::PointingHandCursor);
  // The menu is refilled on each click and opens at the button's lower left corner.
  connect(people_, &QToolButton::clicked, this,
          [this] { peopleMenu()->popup(people_->mapToGlobal(QPoint(0, people_->height()))); });
  auto* whoRow = new QHBoxLayout;
  whoRow->setSpacing(6);
  whoRow->addWidget(who_, 1);
  whoRow->addWidget(people_);

  useDue_ = new QCheckBox(QStringLiteral("Термін"), this);
  useDue_->setChecked(start.useDue);
  // The date is filled in even when the due date starts switched off, so ticking the box reveals a
  // usable day. Started on 14 March at 18:00 without a date, it offers 15 March.
  due_ = new QDateEdit(start.due.value_or(QDateTime::currentDateTime().addSecs(86400).date()), this);
  due_->setObjectName(QStringLiteral("due"));
  due_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  due_->setCalendarPopup(true);
  // Set by hand because the connection below is made after setChecked and so misses the starting
  // state.
  due_->setVisible(start.useDue);
  connect(useDue_, &QCheckBox::toggled, due_, &QWidget::setVisible);
  auto* dueRow = new QHBoxLayout;
  dueRow->setSpacing(6);
  dueRow->addWidget(useDue_);
  dueRow->addWidget(due_);
  dueRow->addStretch(1);

  state_ = new QComboBox(this);
  state_->setObjectName(QStringLiteral("state"));
  for (const TaskState& s : taskStates) state_->addItem(s.title, s.id);
  // findData gives -1 for an unknown id; max turns that into 0, the first state.
  state_->setCurrentIndex(std::max(0, state_->findData(start.state)));
  auto* stateRow = new QHBoxLayout;
  stateRow->setSpacing(6);
  stateRow->addWidget(plainLabel(QStringLiteral("Статус"), kitFont(13), ink, this));
  stateRow->addWidget(state_, 1);

  meet_ = new QComboBox(this);
  meet_->setObjectName(QStringLiteral("meet"));
  // The empty string is this entry's id; submit() reads it as no meeting. It must stay at index 0,
  // the fallback for an absent or unknown meeting.
  meet_->addItem(QStringLiteral("Без зустрічі"), QString());
  for (const QString& t : m_.items()) meet_->addItem(m_.name(t), t);
  meet_->setCurrentIndex(start.meet ? std::max(0, meet_->findData(*start.meet)) : 0);
  // Together with the size policy this keeps long meeting names from setting the width of the box,
  // as the form is only 340 wide.
  meet_->setMinimumContentsLength(12);
  meet_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* meetRow = new QHBoxLayout;
  meetRow->setSpacing(6);
  meetRow->addWidget(plainLabel(QStringLiteral("Зустріч"), kitFont(13), ink, this));
  meetRow->addWidget(meet_, 1);

  error_ = plainLabel(QString(), kitFont(12), alarm, this);
  error_->setObjectName(QStringLiteral("error"));
  error_->setWordWrap(true);
  error_->hide();

  // The local variable hides the method of the same name, hence this->submit() in the lambda.
  auto* submit = new Action(
      QStringLiteral("Поставити задачу"), true, [this] { this->submit(); }, this);
  submit->setObjectName(QStringLiteral("submit"));

  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(14, 14, 14, 14);
  box->setSpacing(8);
  box->addWidget(heading);
  box->addWidget(name_);
  box->addWidget(detail_);
  box->addLayout(whoRow);
  box->addLayout(dueRow);
  box->addLayout(stateRow);
  box->addLayout(meetRow);
  box->addWidget(error_);
  box->addWidget(submit, 0, Qt::AlignLeft);
}

QMenu* TaskForm::peopleMenu() {
  // One menu serves every opening; clear() drops the old actions, so their connections go with
  // them.
  if (!menu_) menu_ = new QMenu(this);
  menu_->clear();
  // The default assignee comes first and is skipped among the known people, so it is listed once.
  QStringList names{defaultWho};
  for (const QString& name : m_.knownPeople())
    if (name != defaultWho) names << name;
  for (const QString& name : names) {
    QAction* a = menu_->addAction(menuText(name));
    // Uses the captured name, not the action's text, in which "&" is doubled.
    connect(a, &QAction::triggered, this, [this, name] { who_->setText(name); });
  }
  return menu_;
}

void TaskForm::submit() {
  const QString title = name_->text().trimmed();
  // The title is trimmed first, so one made of spaces counts as blank too.
  if (title.isEmpty()) return;
  m_.remember(who_->text());
  const QString meet = meet_->currentData().toString();
  const std::optional<QString> target = meet.isEmpty() ? std::nullopt : std::optional<QString>(meet);
  // Written as the files keep dates, whatever the desktop's locale.
  const QString due = useDue_->isChecked() ? dueText(due_->date()) : QString();
  const Done added =
      m_.addTask(target, title, detail_->toPlainText(), who_->text(), due, state_->currentData().toString());
  if (!added.ok()) {
    // The fields are left as they are, so the same task can be submitted again.
    error_->setText(added.error());
    error_->show();
    return;
  }
  // Calling an empty std::function would throw. This stays the last step, since the callback ends
  // the form.
  if (close_) close_();
}

}  // namespace nork
