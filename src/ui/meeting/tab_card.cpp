/*
 * Shows the current tab of one meeting as one named page of a stack. refresh() alone picks the
 * page, from the model's tab, its running jobs and errors, and the text found for the transcript;
 * it runs when the transcript changes and when an observed model field does. Tasks and notes have
 * pages of their own, while the transcript and the descriptions share the text page, filled by
 * showText(). The buttons look up the tab and transcript when clicked, so one set of them serves
 * each kind of description.
 */
#include "ui/meeting/tab_card.h"

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ai/descriptions.h"
#include "model/model.h"
#include "model/model_ai.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/places.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/meeting/detail.h"
#include "ui/meeting/notes_box.h"
#include "ui/meeting/prose.h"
#include "ui/meeting/tasks_view.h"
#include "ui/meeting/transcript_view.h"

namespace nork {

namespace {

// The object name is the page's key: refresh() finds the page by it and state() returns it, so no
// two pages may share one.
QWidget* stackPage(const QString& name, QStackedWidget* stack) {
  auto* w = new QWidget(stack);
  w->setObjectName(name);
  stack->addWidget(w);
  return w;
}

}  // namespace

std::optional<Kind> TabCard::kindOf(MeetingTab tab) {
  switch (tab) {
    case MeetingTab::shortDescription:
      return Kind::Short;
    case MeetingTab::longDescription:
      return Kind::Long;
    case MeetingTab::problems:
      return Kind::Problems;
    default:
      return std::nullopt;
  }
}

TabCard::TabCard(Model& m, QWidget* parent) : Card(parent), m_(m) {
  setObjectName(QStringLiteral("tabCard"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(0);
  stack_ = new QStackedWidget(this);
  box->addWidget(stack_);

  tasksPage_ = markPlace(stackPage(QStringLiteral("tasks"), stack_), QStringLiteral("tasks"));
  tasks_.emplace(tasksPage_);
  notesPage_ = markPlace(stackPage(QStringLiteral("notes"), stack_), QStringLiteral("notes"));
  notes_.emplace(notesPage_);

  QWidget* progress = stackPage(QStringLiteral("progress"), stack_);
  auto* progressBox = new QHBoxLayout(progress);
  progressBox->setSpacing(10);
  progressBox->addStretch(1);
  progressBox->addWidget(new SmallSpinner(progress, ink2));
  progressBox->addWidget(
      plainLabel(QStringLiteral("NORK AI пише опис, це кілька хвилин…"), kitFont(14), ink2, progress));
  progressBox->addStretch(1);

  QWidget* generate = stackPage(QStringLiteral("generate"), stack_);
  auto* generateBox = new QVBoxLayout(generate);
  generateBox->setSpacing(10);
  generateBox->addStretch(1);
  // Its label is set in refresh(), which names the kind to generate. On a tab without a kind a
  // click does nothing.
  generate_ = new Action(
      QString(), true,
      [this] {
        if (const auto kind = kindOf(m_.tab())) describe(m_, txt_, *kind);  // runs on; the busy key shows it
      },
      generate);
  generateBox->addWidget(generate_, 0, Qt::AlignHCenter);
  error_ = plainLabel(QString(), kitFont(13), alarm, generate);
  error_->setObjectName(QStringLiteral("error"));
  error_->setWordWrap(true);
  error_->setAlignment(Qt::AlignHCenter);
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  error_->setCursor(Qt::IBeamCursor);
  generateBox->addWidget(error_);
  generateBox->addStretch(1);

  stackPage(QStringLiteral("empty"), stack_);

  QWidget* text = stackPage(QStringLiteral("text"), stack_);
  auto* textBox = new QVBoxLayout(text);
  textBox->setContentsMargins(0, 0, 0, 0);
  textBox->setSpacing(0);
  // The transcript and prose hosts stand one above the other with equal stretch. showText() hides
  // one of them, so the other takes all the height above the shared row of actions.
  transcriptHost_ = markPlace(new QWidget(text), QStringLiteral("transcript"));
  transcript_.emplace(transcriptHost_);
  textBox->addWidget(transcriptHost_, 1);
  proseHost_ = new QWidget(text);
  auto* proseBox = new QVBoxLayout(proseHost_);
  proseBox->setContentsMargins(0, 0, 0, 0);
  textBox->addWidget(proseHost_, 1);
  textBox->addWidget(hairline(Qt::Horizontal, text));
  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(12, 12, 12, 12);
  actions->setSpacing(8);
  copy_ = new Action(
      QStringLiteral("Копіювати"), false,
      [this] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        // Copies what the card holds, without reading the file again, so it matches the text last
        // shown.
        clipboard->setText(text_);
      },
      text);
  showFile_ = new Action(
      QStringLiteral("Показати файл"), false,
      [this] {
        // A description tab opens that description's file; the transcript tab has no kind and
        // opens the transcript itself.
        const std::optional<Kind> kind = kindOf(m_.tab());
        m_.viewer.set(Viewer({kind ? descFile(txt_, *kind) : txt_}, 0, false));
      },
      text);
  regenerate_ = new Action(
      QStringLiteral("Перегенерувати"), false,
      [this] {
        if (const auto kind = kindOf(m_.tab())) describe(m_, txt_, *kind);
      },
      text);
  actions->addWidget(copy_);
  actions->addWidget(showFile_);
  actions->addStretch(1);
  actions->addWidget(regenerate_);
  textBox->addLayout(actions);

  observe(&m_, {ModelField::tab, ModelField::busy, ModelField::errors, ModelField::tick}, this,
          [this] { refresh(); });
}

// The same path returns early and rereads nothing; call refresh() to pick up new text for it.
void TabCard::setTranscript(const TranscriptPath& txt) {
  if (txt == txt_) return;
  txt_ = txt;
  refresh();
}

TasksView* TabCard::tasksView() const {
  return tasks_->view();
}
NotesBox* TabCard::notesBox() const {
  return notes_->view();
}
TranscriptView* TabCard::transcriptView() const {
  return transcript_->view();
}

// Before the first refresh() this is "tasks", since a stack starts on the first page added to it.
QString TabCard::state() const {
  return stack_->currentWidget()->objectName();
}

void TabCard::refresh() {
  const MeetingTab tab = m_.tab();
  if (Detail::tabBody(tab) != QLatin1String("card")) return;  // the page shows another body
  auto show = [this](const char* name) { stack_->setCurrentWidget(stack_->findChild<QWidget*>(name)); };
  if (tab == MeetingTab::tasks) {
    tasks_->place(txt_, [this](const TranscriptPath& t) { return new TasksView(m_, t); });
    return show("tasks");
  }
  if (tab == MeetingTab::notes) {
    notes_->place(txt_, [this](const TranscriptPath& t) { return new NotesBox(m_, t); });
    return show("notes");
  }
  const std::optional<Kind> kind = kindOf(tab);
  // Checked before the text, so regenerating hides the old description until the job ends. The key
  // joins transcript and kind: a running short description leaves the long one readable.
  if (kind && m_.busy().contains(key(txt_, *kind))) return show("progress");
  // No kind asks for the transcript itself. A text that exists but is empty still counts as text
  // and gets the text page.
  const std::optional<QString> text = txt_.isEmpty() ? std::nullopt : fullText(txt_, kind);
  if (!text && !kind) {
    text_.clear();
    return show("empty");
  }
  if (!text) {
    text_.clear();
    generate_->setText(QStringLiteral("Згенерувати: ") + kind->id());
    // The label's length varies with the kind, so the layout has to ask for the button's size
    // again.
    generate_->updateGeometry();
    const QString error = m_.errors().value(key(txt_, *kind));
    if (error_->text() != error) error_->setText(error);  // a selection in it survives other redraws
    error_->setVisible(!error.isEmpty());
    return show("generate");
  }
  showText(*text, kind);
  show("text");
}

void TabCard::showText(const QString& text, const std::optional<Kind>& kind) {
  regenerate_->setVisible(kind.has_value());
  transcriptHost_->setVisible(!kind);
  proseHost_->setVisible(kind.has_value());
  if (!kind) {
    text_ = text;
    transcript_->place(txt_, [this](const TranscriptPath& t) { return new TranscriptView(m_, t); })
        ->setRaw(text);
    return;
  }
  // Redraws with the same text and kind keep the widget. Going from a short description "A" to a
  // transcript "T" and back finds "T" in text_, so the prose is built anew.
  if (prose_ && text_ == text && proseKind_ == kind) return;
  text_ = text;
  proseKind_ = kind;
  if (prose_) prose_->deleteLater();
  prose_ = proseBody(text, {}, proseHost_);
  proseHost_->layout()->addWidget(prose_);
  // A child created under a parent already on screen starts hidden.
  prose_->show();
}

}  // namespace nork
