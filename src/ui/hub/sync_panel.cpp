/*
 * Shows one SyncState as a two-column sheet and writes the user's input back into it. The
 * constructor builds the fixed widgets; after that SyncState::changed or a model change calls
 * refresh(), which updates the list, the detail side and the bottom bar from the state. Input goes
 * the other way: fields, the kind picker and the check boxes write straight into the state, while
 * rows call choose() and the button calls send(). To keep the two directions from feeding each
 * other, the refresh code blocks signals or relies on ones only the user raises. Rows and check
 * boxes are rebuilt only when their data differs.
 */
#include "ui/hub/sync_panel.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/constants.h"
#include "model/model.h"
#include "model/sync_state.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/plain_edit.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"

namespace nork {

namespace {

QLabel* textLabel(const QString& text, double size, QFont::Weight weight, const QColor& color,
                  QWidget* parent) {
  QLabel* label = plainLabel(text, kitFont(size, weight), color, parent);
  label->setWordWrap(true);
  return label;
}

// A line `lines` tall at most, the rest cut.
void capLines(QLabel* label, int lines) {
  label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * lines);
}

QWidget* thinkingRow(QWidget* parent) {
  QLabel* text = nullptr;
  QWidget* row =
      busyLine(QStringLiteral("Nork AI готує пропозицію…"), kitFont(13), ink2, 8, parent, QColor(), &text);
  text->setWordWrap(true);
  // The cast holds only as long as busyLine lays its row out in a QHBoxLayout; the stretch keeps
  // the content to the left.
  static_cast<QHBoxLayout*>(row->layout())->addStretch(1);
  return row;
}

QScrollArea* scroller(QWidget* content, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The area takes ownership here, which is why callers may pass content without a parent.
  area->setWidget(content);
  // The panel's white shows through.
  area->viewport()->setAutoFillBackground(false);
  // Has to follow setWidget, which turns this flag on for the content.
  content->setAutoFillBackground(false);
  return area;
}

// One row of the meeting list; the whole rectangle takes the click.
class Choice : public QAbstractButton {
 public:
  // An empty id is the row for a new meeting. The row is a snapshot: nothing updates it later, and
  // refreshList() replaces it when its data changes.
  Choice(std::optional<qint64> id, const QString& name, const QString& when, bool selected, bool suggested,
         const QString& reason, QWidget* parent)
      : QAbstractButton(parent), id_(id), selected_(selected), suggested_(suggested) {
    setCursor(Qt::PointingHandCursor);
    setText(name);
    const QColor color = selected ? QColor(Qt::white) : ink2;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(2);
    QLabel* title = textLabel(name, 13, QFont::DemiBold, color, this);
    capLines(title, 2);
    layout->addWidget(title);
    layout->addWidget(textLabel(when, 12, QFont::Normal, faded(color, 0.75), this));
    if (suggested) {
      QLabel* why = textLabel("Пропозиція: " + reason, 12, QFont::DemiBold, color, this);
      capLines(why, 3);
      layout->addWidget(why);
    }
    for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  std::optional<qint64> id() const { return id_; }
  bool selected() const { return selected_; }
  bool suggested() const { return suggested_; }
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }
  bool hasHeightForWidth() const override { return true; }
  // A narrow row wraps its labels into more lines, so its height has to follow the width.
  int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A plain row paints nothing and leaves the white behind it. When a row is both selected and
    // suggested, the selected fill wins.
    if (!selected_ && !suggested_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), corner), selected_ ? navy : faded(navy, 0.08));
  }

 private:
  std::optional<qint64> id_;
  bool selected_;
  bool suggested_;
};

QString buttonText(const std::optional<Meeting>& chosen) {
  if (!chosen) return QStringLiteral("Створити і внести");
  return chosen->filled() ? QStringLiteral("Перезаписати в зустрічі") : QStringLiteral("Внести в цю зустріч");
}

}  // namespace

// ---- Field

Field::Field(const QString& label, int lines, std::function<void(const QString&)> edited, QWidget* parent)
    : QWidget(parent), edit_(new PlainEdit(this)), lines_(lines) {
  // SyncPanel::field() finds the field by this name, so the label is also its key.
  setObjectName(label);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(3);
  layout->addWidget(textLabel(label, 12, QFont::DemiBold, muted, this));
  edit_->setFont(kitFont(13));
  edit_->setTabChangesFocus(true);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 5px; background: white; }")
          .arg(cssColor(faded(ink, 0.18))));
  layout->addWidget(edit_);
  connect(edit_, &QPlainTextEdit::textChanged, this, [this, edited = std::move(edited)] {
    fit();
    edited(edit_->toPlainText());
  });
  fit();
}

QString Field::text() const {
  return edit_->toPlainText();
}

void Field::setText(const QString& text) {
  if (edit_->toPlainText() == text) return;
  // Blocked so that a text coming from the state is not reported back as an edit. That also
  // silences the handler's fit(), hence the call below.
  const QSignalBlocker quiet(edit_);
  edit_->setPlainText(text);
  fit();
}

void Field::fit() {
  // Wrapped lines count: the plain layout measures the document in lines.
  const int wanted = int(edit_->document()->documentLayout()->documentSize().height());
  // With lines_ at 2, one line of text still shows 2, five show 5, and twelve show 8 with the
  // scroll bar allowed. A field that starts above 8 lines would stay at its own height.
  const int most = std::max(lines_, 8);
  const int shown = std::clamp(wanted, lines_, most);
  edit_->setVerticalScrollBarPolicy(wanted > most ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // The fixed height covers the whole widget, so the document's margin and the frame count twice,
  // for top and bottom.
  const int margins = int(edit_->document()->documentMargin() * 2) + edit_->frameWidth() * 2;
  edit_->setFixedHeight(shown * QFontMetrics(edit_->font()).lineSpacing() + margins);
}

// ---- SyncPanel

SyncPanel::SyncPanel(Model& m, std::shared_ptr<SyncState> s, QWidget* parent)
    : QWidget(parent), m_(m), s_(std::move(s)) {
  setObjectName(QStringLiteral("syncPanel"));
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);

  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  page->addLayout(top, 1);

  auto* listContent = new QWidget;
  auto* listBox = new QVBoxLayout(listContent);
  listBox->setContentsMargins(14, 14, 14, 14);
  listBox->setSpacing(4);
  QLabel* heading = textLabel(QStringLiteral("Куди внести"), 13, QFont::DemiBold, navy, listContent);
  heading->setContentsMargins(0, 0, 0, 4);
  listBox->addWidget(heading);
  // Rows get a layout of their own, so refreshList() can empty it without touching the heading or
  // the stretch.
  list_ = new QVBoxLayout;
  list_->setSpacing(4);
  listBox->addLayout(list_);
  listBox->addStretch(1);
  QScrollArea* left = scroller(listContent, this);
  left->setFixedWidth(300);
  top->addWidget(left);
  top->addWidget(hairline(Qt::Vertical, this));

  auto* detail = new QWidget;
  auto* detailBox = new QVBoxLayout(detail);
  detailBox->setContentsMargins(18, 18, 18, 18);

  chosenBlock_ = new QWidget(detail);
  auto* chosen = new QVBoxLayout(chosenBlock_);
  chosen->setContentsMargins(0, 0, 0, 0);
  chosen->setSpacing(8);
  chosenName_ = textLabel({}, 16, QFont::DemiBold, navy, chosenBlock_);
  chosenWhen_ = textLabel({}, 13, QFont::Normal, muted, chosenBlock_);
  QLabel* fills =
      textLabel(QStringLiteral("Заповню поля блоку «Після зустрічі»: короткий опис, глибокий опис, "
                               "проблеми, примітки і транскрибацію. Решта полів зустрічі не зміниться."),
                14, QFont::Normal, ink, chosenBlock_);
  fills->setContentsMargins(0, 6, 0, 0);
  filled_ = textLabel(QStringLiteral("У цій зустрічі ці поля вже заповнені, вони будуть перезаписані."), 14,
                      QFont::DemiBold, colorHex(0xB45309), chosenBlock_);
  chosenThinking_ = thinkingRow(chosenBlock_);
  for (QWidget* w : {static_cast<QWidget*>(chosenName_), static_cast<QWidget*>(chosenWhen_),
                     static_cast<QWidget*>(fills), static_cast<QWidget*>(filled_), chosenThinking_})
    chosen->addWidget(w);
  detailBox->addWidget(chosenBlock_);

  formBlock_ = new QWidget(detail);
  auto* form = new QVBoxLayout(formBlock_);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(10);
  formThinking_ = thinkingRow(formBlock_);
  form->addWidget(formThinking_);
  // Binds a field to one string of the state through a member pointer, so each edit is stored at
  // once. Only the bar is refreshed, as the name can decide whether sending is enabled. Adding the
  // field to a layout of formBlock_ moves it under that widget, so it hides with the form.
  const auto field = [this](const QString& label, int lines, QString FilingForm::*member) {
    auto* f = new Field(label, lines, [this, member](const QString& text) {
      (*s_).*member = text;
      refreshBar();
    });
    fields_ << f;
    return f;
  };
  form->addWidget(field(QStringLiteral("Назва"), 1, &FilingForm::name));
  kindPicker_ = new QComboBox(formBlock_);
  kindPicker_->setMaximumWidth(220);
  // activated comes only from the user's choice, so setCurrentIndex in refreshDetail() does not
  // write to the state.
  connect(kindPicker_, &QComboBox::activated, this,
          [this](int index) { s_->kind = kindPicker_->itemText(index); });
  form->addWidget(kindPicker_, 0, Qt::AlignLeft);
  auto* times = new QHBoxLayout;
  times->addWidget(field(QStringLiteral("Дата"), 1, &FilingForm::day));
  times->addWidget(field(QStringLiteral("Від"), 1, &FilingForm::from));
  times->addWidget(field(QStringLiteral("До"), 1, &FilingForm::to));
  form->addLayout(times);
  form->addWidget(field(QStringLiteral("Тематика"), 2, &FilingForm::topic));
  form->addWidget(field(QStringLiteral("Задачі"), 3, &FilingForm::todo));
  form->addWidget(field(QStringLiteral("Місце"), 1, &FilingForm::place));
  peopleList_ = new QVBoxLayout;
  peopleList_->setSpacing(3);
  // The caption stays the first item; refreshDetail() adds and deletes only the boxes after it.
  peopleList_->addWidget(
      textLabel(QStringLiteral("Учасники з Хабу"), 12, QFont::DemiBold, muted, formBlock_));
  form->addLayout(peopleList_);
  form->addWidget(field(QStringLiteral("Інші учасники"), 2, &FilingForm::guests));
  detailBox->addWidget(formBlock_);
  detailBox->addStretch(1);
  top->addWidget(scroller(detail, this), 1);

  page->addWidget(hairline(Qt::Horizontal, this));
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(12, 12, 12, 12);
  bar->setSpacing(10);
  // Closing leaves a running send to finish: it holds its own state.
  bar->addWidget(new Action(
      QStringLiteral("Скасувати"), false, [this] { m_.syncing.set(false); }, this));
  error_ = textLabel({}, 12, QFont::Normal, alarm, this);
  error_->setObjectName(QStringLiteral("error"));
  error_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  capLines(error_, 2);
  bar->addWidget(error_, 1);
  bar->addStretch(0);
  sendingRow_ = busyLine({}, kitFont(13), ink2, 8, this, QColor(), &sending_);
  bar->addWidget(sendingRow_);
  send_ = new Action(
      QString(), true, [this] { s_->send(m_); }, this);
  send_->setGraphicsEffect(new QGraphicsOpacityEffect(send_));
  bar->addWidget(send_);
  page->addLayout(bar);

  lift(this, 3, corner);
  // Tied to this panel as receiver, so the link ends with the panel even if the shared state lives
  // on.
  connect(s_.get(), &SyncState::changed, this, [this] { refresh(); });
  observe(&m_, {ModelField::lib, ModelField::titles}, this, [this] { refresh(); });
  // The first fill comes last, because it sets the widgets made above.
  refresh();
}

SyncPanel::~SyncPanel() = default;

void SyncPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  s_->load(m_);
}

void SyncPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), Qt::white);
}

QList<QAbstractButton*> SyncPanel::choices() const {
  QList<QAbstractButton*> out;
  for (int i = 0; i < list_->count(); ++i)
    if (auto* b = qobject_cast<QAbstractButton*>(list_->itemAt(i)->widget())) out << b;
  return out;
}

Field* SyncPanel::field(const QString& label) const {
  for (Field* f : fields_)
    if (f->objectName() == label) return f;
  // refreshDetail() uses the result without a check, so a label changed in the constructor must
  // change there too.
  return nullptr;
}

QList<QCheckBox*> SyncPanel::peopleBoxes() const {
  return people_;
}

void SyncPanel::refresh() {
  refreshList();
  refreshDetail();
  refreshBar();
}

void SyncPanel::refreshList() {
  const SyncState& s = *s_;
  // The key joins what the rows show; while it stays equal, the rows are kept. With no target,
  // suggestion or reason, a filled meeting 7 named Demo at 10:00 gives "-", "-", "" and
  // "7Demo10:00+". The line breaks between the parts make even an empty list's key non-empty, so
  // the first call builds the rows. Data newly shown in a row belongs in the key as well.
  QStringList key{s.target ? QString::number(*s.target) : "-",
                  s.suggested ? QString::number(*s.suggested) : "-", s.reason};
  for (const Meeting& meeting : s.meetings)
    key << QString::number(meeting.id) + meeting.name() + meeting.when() + (meeting.filled() ? "+" : "");
  const QString joined = key.join('\n');
  if (joined == listKey_) return;
  listKey_ = joined;
  // takeAt hands back the layout item only; the item does not own its widget, which needs its own
  // delete.
  while (QLayoutItem* item = list_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const auto add = [this](std::optional<qint64> id, const QString& name, const QString& when, bool filled) {
    const SyncState& st = *s_;
    // The test of id matters: without it, the new-meeting row would match an empty suggestion and
    // be marked. For the target the match of two empty values is wanted, as no target means a new
    // meeting.
    const bool suggested = id && st.suggested == id;
    auto* row = new Choice(id, name, filled ? when + " · вже заповнена" : when, st.target == id, suggested,
                           st.reason, this);
    connect(row, &QAbstractButton::clicked, this, [this, id] { s_->choose(id); });
    list_->addWidget(row);
  };
  add(std::nullopt, QStringLiteral("＋ Нова зустріч"), QStringLiteral("Nork AI заповнить поля"), false);
  for (const Meeting& meeting : s.meetings) add(meeting.id, meeting.name(), meeting.when(), meeting.filled());
}

void SyncPanel::refreshDetail() {
  const SyncState& s = *s_;
  const std::optional<Meeting> chosen = s.chosen();
  // Exactly one block shows. The form's fields below are filled even while hidden, so they are up
  // to date when it comes back.
  chosenBlock_->setVisible(bool(chosen));
  formBlock_->setVisible(!chosen);
  chosenThinking_->setVisible(s.thinking);
  formThinking_->setVisible(s.thinking);
  if (chosen) {
    chosenName_->setText(chosen->name());
    chosenWhen_->setText(chosen->when());
    filled_->setVisible(chosen->filled());
  }
  const QList<QPair<QString, QString>> values{
      {"Назва", s.name},     {"Дата", s.day},    {"Від", s.from},    {"До", s.to},
      {"Тематика", s.topic}, {"Задачі", s.todo}, {"Місце", s.place}, {"Інші учасники", s.guests}};
  for (const auto& [label, value] : values) field(label)->setText(value);

  QStringList kinds = m_.allKinds();
  // A kind the model does not list goes to the front, so indexOf below finds it: with kinds A and
  // B and the state at C, the picker shows C, A, B at index 0.
  if (!kinds.contains(s.kind)) kinds.prepend(s.kind);
  QStringList shown;
  for (int i = 0; i < kindPicker_->count(); ++i) shown << kindPicker_->itemText(i);
  if (shown != kinds) {
    const QSignalBlocker quiet(kindPicker_);
    kindPicker_->clear();
    kindPicker_->addItems(kinds);
  }
  kindPicker_->setCurrentIndex(int(kinds.indexOf(s.kind)));

  bool same = people_.size() == s.people.size();
  // Compared by position, so a change of order also rebuilds the boxes.
  for (int i = 0; same && i < people_.size(); ++i)
    same = people_[i]->property("personId").toLongLong() == s.people[i].id &&
           people_[i]->text() == s.people[i].name;
  if (!same) {
    qDeleteAll(people_);
    people_.clear();
    for (const Person& person : s.people) {
      auto* box = new QCheckBox(person.name, formBlock_);
      box->setProperty("personId", person.id);
      const qint64 id = person.id;
      connect(box, &QCheckBox::toggled, this,
              [this, id](bool on) { on ? void(s_->picked.insert(id)) : void(s_->picked.remove(id)); });
      peopleList_->addWidget(box);
      people_ << box;
    }
  }
  for (QCheckBox* box : people_) {
    // Without the block, setChecked would run the toggled handler and write to picked while
    // refreshing from it.
    const QSignalBlocker quiet(box);
    box->setChecked(s.picked.contains(box->property("personId").toLongLong()));
  }
}

void SyncPanel::refreshBar() {
  const SyncState& s = *s_;
  error_->setText(s.error);
  error_->setVisible(!s.error.isEmpty());
  sending_->setText(s.sending);
  sendingRow_->setVisible(!s.sending.isEmpty());
  // Button and progress row take turns, so the button cannot be clicked while sending has a text.
  send_->setVisible(s.sending.isEmpty());
  const QString label = buttonText(s.chosen());
  if (send_->text() != label) {
    send_->setText(label);
    send_->updateGeometry();
  }
  // Blanks count as a name: only an empty one keeps a new meeting from going.
  const bool ready = s.target || !s.name.isEmpty();
  send_->setEnabled(ready);
  // The cast relies on the constructor having given the button an opacity effect.
  static_cast<QGraphicsOpacityEffect*>(send_->graphicsEffect())->setOpacity(ready ? 1.0 : 0.5);
}

}  // namespace nork
