/*
 * Sends a short typed text off to be formed into a task of one meeting. The form's field writes
 * each edit through to a string the caller owns, and send() passes that string to sendQuickTask,
 * the gate that refuses text while quickTaskBusy finds a job under the meeting's key. Only after
 * the gate has accepted does send() clear the string and the field and call sent_.
 */
#include "ui/header/quick_task.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QVBoxLayout>

#include "ai/item_forming.h"
#include "core/kinds.h"
#include "model/model.h"
#include "model/model_forming.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"

namespace nork {

namespace {
const QString busyHint = QStringLiteral(
    "Nork AI ще формує попередню задачу цієї зустрічі. Текст збережено — натисніть «Сформувати», "
    "коли вона зʼявиться.");
}  // namespace

bool quickTaskBusy(const Model& m, const TranscriptPath& t) {
  return m.formingItems().contains(formingKey(t, std::nullopt, std::nullopt));
}

bool sendQuickTask(Model& m, const TranscriptPath& t, const QString& text) {
  // The forming job drops a second text of the same meeting without a word.
  if (quickTaskBusy(m, t) && !text.trimmed().isEmpty()) return false;
  // Blank text gets here even during a running job, since it has nothing to lose.
  m.tab.set(MeetingTab::overview);
  form(m, t, QString(kind::task), std::nullopt, text, QString(source::manual));
  return true;
}

QuickTaskForm::QuickTaskForm(Model& m, const TranscriptPath& t, QString& text, std::function<void()> sent,
                             QWidget* parent)
    : QWidget(parent), m_(m), t_(t), text_(text), sent_(std::move(sent)) {
  setFixedWidth(300);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(8);
  column->addWidget(plainLabel(QStringLiteral("Нова задача"), kitFont(13, QFont::DemiBold), navy, this));
  auto* field = new GrowingEdit(3, 6, this);
  field->setObjectName(QStringLiteral("taskText"));
  field->setPlaceholderText(QStringLiteral("Що зробити, Nork AI доповнить зі зустрічі"));
  field->setAccessibleName(field->placeholderText());
  field->setPlainText(text_);
  field->moveCursor(QTextCursor::End);
  // Connected after the stored text is set, because the handler reads field_, which is assigned
  // only further down.
  connect(field, &QPlainTextEdit::textChanged, this, [this] { text_ = field_->toPlainText(); });
  column->addWidget(field);
  field_ = field;
  hint_ = plainLabel(busyHint, kitFont(11), muted, this);
  hint_->setWordWrap(true);
  hint_->hide();
  column->addWidget(hint_);
  send_ = new Action(
      QStringLiteral("Сформувати"), true, [this] { send(); }, this);
  column->addWidget(send_, 0, Qt::AlignLeft);
  setFocusProxy(field_);
}

void QuickTaskForm::send() {
  const QString text = text_;
  if (!sendQuickTask(m_, t_, text)) {
    hint_->show();
    adjustSize();
    window()->adjustSize();  // the popover grows to show the hint
    return;
  }
  hint_->hide();
  text_.clear();
  // text_ is already empty, so the handler that copies the field into it has nothing to add.
  field_->blockSignals(true);
  field_->clear();
  field_->blockSignals(false);
  // Last, because the callback may close the popover that holds this form.
  if (sent_) sent_();
}

}  // namespace nork
