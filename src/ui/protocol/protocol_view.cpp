/*
 * Shows the protocol of one Saturday meeting in three parts: the week's hand-ins, next week's
 * tasks and longer goals, with buttons that send changes to the hub through the model. `sat_` is
 * the week on show, and `current()` tells whether the model's protocol belongs to it; actions that
 * change the protocol check this first. Model changes reach `refresh()`, which picks between
 * spinner, empty-week card and parts, and calls `rebuild()` when the input of the parts differs
 * from what they were built from. Text being typed lives in maps keyed by task or person, so it
 * outlasts the widgets that a rebuild replaces.
 */
#include "ui/protocol/protocol_view.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/constants.h"
#include "core/days.h"
#include "core/dialogs.h"
#include "core/settings.h"
#include "model/model.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/field_dictation.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/text_button.h"

namespace nork {

namespace {

const QColor errorRed = colorHex(0xFCA5A5);
const QColor acceptedGreen = colorHex(0x15803D);

// A rounded panel filled with one colour; the content sits `indent` points in
// from the left edge, which the fill leaves bare too.
class ProtoPanel : public QWidget {
 public:
  // The left margin is the indent plus the padding, while `paintEvent` starts the fill at the
  // indent. With an indent of 12 and a padding of 8, the fill begins at 12 and the content at 20.
  ProtoPanel(const QColor& fill, int indent, int padding, int spacing, QWidget* parent)
      : QWidget(parent), fill_(fill), indent_(indent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(indent + padding, padding, padding, padding);
    box->setSpacing(spacing);
  }
  // The cast holds because the constructor installs a `QVBoxLayout`; the panel must keep that
  // layout.
  QVBoxLayout* box() const { return static_cast<QVBoxLayout*>(layout()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()).adjusted(indent_, 0, 0, 0), corner), fill_);
  }

 private:
  QColor fill_;
  int indent_;
};

// The frame of every block of the page: nearly opaque white.
ProtoPanel* card(QWidget* parent) {
  return new ProtoPanel(faded(Qt::white, 0.96), 0, 12, 6, parent);
}

// A person's or a hand-in's block inside a part.
ProtoPanel* block(int spacing, QWidget* parent) {
  return new ProtoPanel(faded(navy, 0.04), 12, 8, spacing, parent);
}

QLabel* text(const QString& s, double size, QFont::Weight weight, const QColor& color, QWidget* parent,
             bool wrap = true) {
  QLabel* label = plainLabel(s, kitFont(size, weight), color, parent);
  label->setWordWrap(wrap);
  return label;
}

// A part's heading: bold navy with a little room above.
QLabel* head(const QString& s, QWidget* parent) {
  QLabel* label = text(s, 17, QFont::Bold, navy, parent);
  label->setContentsMargins(0, 6, 0, 0);
  return label;
}

QLabel* groupTitle(const QString& s, QWidget* parent) {
  QLabel* label = text(s, 15, QFont::Bold, ink, parent);
  label->setContentsMargins(0, 6, 0, 0);
  return label;
}

QLineEdit* lineField(const QString& name, const QString& placeholder, const QString& value, QWidget* parent) {
  auto* field = new QLineEdit(value, parent);
  field->setObjectName(name);
  field->setPlaceholderText(placeholder);
  field->setAccessibleName(field->placeholderText());
  field->setFont(kitFont(12));
  return field;
}

// Makes object names such as "note:42". `dictate`, `addTask`, `addGoal` and the focus handling in
// `rebuild()` find widgets by these names, so a kind has to be spelled the same where it is set
// and where it is sought. The kind also keeps a task and a person with equal numbers apart.
QString key(const QString& kind, qint64 id) {
  return kind + QLatin1Char(':') + QString::number(id);
}

// The field's text without the blanks `blank` names at either end.
template <typename Blank>
QString trimmedBy(const QString& s, Blank blank) {
  // The two ends close in on the text: for "  a b " `from` stops at 2 and `to` at 5, which leaves
  // "a b". A text of blanks alone makes them meet and gives an empty string.
  qsizetype from = 0;
  qsizetype to = s.size();
  while (from < to && blank(s[from])) ++from;
  while (to > from && blank(s[to - 1])) --to;
  return s.mid(from, to - from);
}

// White space but line breaks.
bool blankInLine(QChar c) {
  return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r');
}

bool spaceOrTab(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// People and topics sorted here compare as canonically equal texts do; group
// names stay as the hub writes them, to be found in its list of groups.
QString normal(const QString& s) {
  return s.normalized(QString::NormalizationForm_C);
}

QStringList sortedPlain(QStringList names) {
  std::sort(names.begin(), names.end(), codePointLess);
  return names;
}

// Keeps the first occurrence of each name and the order of the list. Names match by exact code
// units, so people and topics have to go through `normal` beforehand.
QStringList distinct(const QStringList& names) {
  QStringList out;
  for (const QString& n : names)
    if (!out.contains(n)) out << n;
  return out;
}

// Tasks without a topic share one named group. Both the collecting of topics and the later
// matching of tasks use this function, so a task finds its group again.
QString subKey(const PTask& t) {
  return normal(t.sub.value_or(QStringLiteral("Без тематики")));
}

}  // namespace

// The split by topic is read from the settings and `setBySub` writes it back, while the choice
// between people and topics is kept in the view alone.
ProtocolView::ProtocolView(Model& m, QWidget* parent)
    : QScrollArea(parent), m_(m), bySub_(settings::protoBySub.value()) {
  setObjectName(QStringLiteral("protocolView"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Drawn on the board's backdrop.
  setAttribute(Qt::WA_TranslucentBackground);
  viewport()->setAutoFillBackground(false);
  slimScrollBar(this);

  auto* content = new QWidget(this);
  page_ = new QVBoxLayout(content);
  page_->setContentsMargins(0, 0, 8, 20);
  page_->setSpacing(10);

  // The week bar.
  auto* bar = new QHBoxLayout;
  bar->setSpacing(8);
  const QFont barFont = kitFont(13, QFont::DemiBold);
  auto button = [&](const QString& label, const QString& name, std::function<void()> action) {
    auto* b = new TextButton(label, barFont, Qt::white, content);
    b->setObjectName(name);
    connect(b, &QAbstractButton::clicked, this, std::move(action));
    return b;
  };
  bar->addWidget(
      button(QStringLiteral("‹ Попередня"), QStringLiteral("previousWeek"), [this] { moveWeek(-7); }));
  title_ = text(QString(), 18, QFont::Bold, Qt::white, content, false);
  bar->addWidget(title_);
  bar->addWidget(button(QStringLiteral("Наступна ›"), QStringLiteral("nextWeek"), [this] { moveWeek(7); }));
  bar->addWidget(
      button(QStringLiteral("Ця субота"), QStringLiteral("thisSaturday"), [this] { toThisSaturday(); }));
  bar->addStretch(1);
  bar->addWidget(button(QStringLiteral("↻ Оновити"), QStringLiteral("refresh"), [this] { reload(); }));
  page_->addLayout(bar);

  error_ = text(QString(), 12, QFont::Normal, errorRed, content);
  error_->setObjectName(QStringLiteral("protoError"));
  error_->hide();
  page_->addWidget(error_);

  loading_ = new SmallSpinner(content, Qt::white);
  loading_->setObjectName(QStringLiteral("protoLoading"));
  page_->addWidget(loading_, 0, Qt::AlignLeft);

  ProtoPanel* none = card(content);
  noMeeting_ = none;
  noMeeting_->setObjectName(QStringLiteral("noMeeting"));
  auto* noneRow = new QHBoxLayout;
  noneRow->addWidget(text(QStringLiteral("На цю суботу наради ще немає"), 13, QFont::Normal, ink, none));
  noneRow->addStretch(1);
  auto* create = new Action(
      QStringLiteral("+ Створити суботню нараду на 10:00"), true, [this] { createMeeting(); }, none);
  create->setObjectName(QStringLiteral("createMeeting"));
  noneRow->addWidget(create);
  none->box()->addLayout(noneRow);
  noMeeting_->hide();
  page_->addWidget(noMeeting_);
  // The stretch takes up spare height, so the content stays at the top. `rebuild()` inserts the
  // parts right after `noMeeting_`, which keeps them above it.
  page_->addStretch(1);
  setWidget(content);
  // setWidget turns the fill on; the backdrop shows through.
  content->setAutoFillBackground(false);

  // A new protocol or day marks the parts as possibly out of date. An error message, observed
  // separately below, refreshes without the mark, so by itself it does not have existing parts
  // compared or rebuilt.
  observe(&m_, {ModelField::proto, ModelField::protoDay}, this, [this] {
    dirty_ = true;
    refresh();
  });
  observe(&m_, {ModelField::protoError}, this, [this] { refresh(); });
  refresh();
}

// After a change of week `sat_` is already the new day while the model may still hold the old
// protocol. Until the two days agree this is false, which keeps an action from being sent for the
// wrong week.
bool ProtocolView::current() const {
  return m_.proto().has_value() && !sat_.isEmpty() && m_.protoDay() == sat_;
}

// Without a matching protocol the rules get none but still know the days, so `moveWeek` can step
// on while a week is loading.
ProtoRules ProtocolView::rules() const {
  return ProtoRules(current() ? m_.proto() : std::nullopt, sat_, m_.today());
}

void ProtocolView::showEvent(QShowEvent* event) {
  QScrollArea::showEvent(event);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored, and do not reload the page.
  if (event->spontaneous()) return;
  // Only the first show picks the Saturday; later ones reload the week the user had moved to.
  if (sat_.isEmpty()) sat_ = m_.saturday(std::nullopt);
  reload();
}

// Raising `reloads_` makes the answer to an earlier save stale, so it cannot put its status on the
// reloaded page. The refresh comes before the load is requested, so the title and the emptied
// status do not wait for the answer.
void ProtocolView::reload() {
  saved_.clear();
  ++reloads_;
  dirty_ = true;
  refresh();
  m_.loadProto(sat_);
}

// The buttons pass -7 or 7, so a step from a Saturday lands on a Saturday.
void ProtocolView::moveWeek(int days) {
  sat_ = rules().add(sat_, days);
  reload();
}

void ProtocolView::toThisSaturday() {
  sat_ = m_.saturday(std::nullopt);
  reload();
}

void ProtocolView::createMeeting() {
  // Accepting twice is harmless, a second meeting is not.
  if (!current() || m_.proto()->meeting || creating_.contains(sat_)) return;
  QJsonObject body;
  body.insert(QStringLiteral("day"), sat_);
  body.insert(QStringLiteral("t_from"), QStringLiteral("10:00"));
  body.insert(QStringLiteral("t_to"), QStringLiteral("12:00"));
  body.insert(QStringLiteral("title"), QStringLiteral("Суботня нарада"));
  body.insert(QStringLiteral("kind"), QStringLiteral("Нарада"));
  // Entered before the call starts, so a second press finds the day and stops. The set is keyed by
  // day: a pending call for one week does not block creating a meeting in another. The entry goes
  // once the call ends, whatever its result, which permits another try.
  creating_.insert(sat_);
  // The lambda captures nothing on purpose of lifetime: its object dies at the end of this
  // statement while the coroutine may still be suspended. Parameters are copied into the
  // coroutine's frame and stay valid; `view` turns null if the page is destroyed.
  [](QPointer<ProtocolView> view, Model* m, QJsonObject body, QString day) -> QCoro::Task<void> {
    co_await m->protoCall(QStringLiteral("nork_meeting"), body, day);
    if (view) view->creating_.remove(day);
  }(this, &m_, body, sat_);
}

// The notes are copied at the press, so typing during the wait does not change what is sent. The
// reload count travels along: if it was 3 at the press and a refresh made it 4, the answer sets no
// status, even though the Saturday is the same.
void ProtocolView::save() {
  if (!current()) return;
  [](QPointer<ProtocolView> view, Model* m, QString sat, QMap<qint64, QString> notes,
     quint64 reloads) -> QCoro::Task<void> {
    const bool sent = co_await m->saveProto(sat, notes);
    // A reload since the press (another week, a refresh) has emptied the status.
    if (!sent || !view || view->reloads_ != reloads || view->sat_ != sat) co_return;
    view->saved_ = QStringLiteral("Збережено в зустріч ✓");
    view->refresh();
  }(this, &m_, sat_, notes_, reloads_);
}

// The check for an unchanged value spares a rebuild. Otherwise `dirty_` has to be set, as
// `refresh()` does not compare the parts with their input without it.
void ProtocolView::setByTopic(bool on) {
  if (byTopic_ == on) return;
  byTopic_ = on;
  dirty_ = true;
  refresh();
}

void ProtocolView::setBySub(bool on) {
  if (bySub_ == on) return;
  bySub_ = on;
  settings::protoBySub.set(on);
  dirty_ = true;
  refresh();
}

// The row is not changed here; its new state appears when the model's protocol changes and the
// observer refreshes the page.
void ProtocolView::accept(qint64 row) {
  if (!current()) return;
  QJsonObject body;
  body.insert(QStringLiteral("row"), row);
  body.insert(QStringLiteral("result"), QStringLiteral("ok"));
  m_.protoCall(QStringLiteral("nork_accept"), body, sat_);
}

void ProtocolView::reject(qint64 row) {
  if (!current()) return;
  const std::optional<QString> reason =
      askName(QStringLiteral("Чому не прийнято? Це побачить виконавець."), QString());
  // A missing reason and one of blanks alone both end the action, so a rejection is sent with a
  // text for the person who did the task.
  if (!reason || reason->trimmed().isEmpty()) return;
  // The dialog may have run a reload to another week meanwhile.
  if (!current()) return;
  QJsonObject body;
  body.insert(QStringLiteral("row"), row);
  body.insert(QStringLiteral("result"), QStringLiteral("no"));
  body.insert(QStringLiteral("days"), 1);
  body.insert(QStringLiteral("details"), reason->trimmed());
  m_.protoCall(QStringLiteral("nork_accept"), body, sat_);
}

void ProtocolView::openInHub(qint64 row) {
  const std::optional<QUrl> url = m_.hubTaskURL(row);
  if (!url) return;
  // The viewer gets an empty file list and the address instead; a row without an address leaves it
  // as it is.
  m_.viewer.set(Viewer({}, 0, false, *url));
}

void ProtocolView::dictate(qint64 row) {
  focus_ = row;
  // `parts_` is null until the first build, and the row may not be among those shown; in both
  // cases nothing is dictated.
  QWidget* field = parts_ ? parts_->findChild<QWidget*>(key(QStringLiteral("note"), row)) : nullptr;
  if (!field) return;
  field->setFocus(Qt::OtherFocusReason);
  // The field takes the keyboard first, as the dictation writes where it is;
  // a reload meanwhile has made the row's field anew.
  QTimer::singleShot(250, this, [this, row] {
    FieldDictation* d = fieldDictation();
    QWidget* now = parts_ ? parts_->findChild<QWidget*>(key(QStringLiteral("note"), row)) : nullptr;
    if (!d || !now) return;
    now->setFocus(Qt::OtherFocusReason);
    d->startInto(now);
  });
}

void ProtocolView::addTask(const PUser& person) {
  if (!current()) return;
  const QString name = trimmedBy(newTask_.value(person.id), blankInLine);
  if (name.isEmpty()) return;
  // The map has to be emptied by hand: clearing the field in code does not emit `textEdited`,
  // which is what normally updates the map. A leftover entry would put the old text back at the
  // next rebuild.
  newTask_[person.id] = QString();
  if (parts_)
    if (auto* edit = parts_->findChild<QLineEdit*>(key(QStringLiteral("task"), person.id))) edit->clear();
  const ProtoRules r = rules();
  QJsonObject body;
  body.insert(QStringLiteral("name"), name);
  body.insert(QStringLiteral("sub"), QStringLiteral("План тижня"));
  body.insert(QStringLiteral("assignee_id"), person.id);
  body.insert(QStringLiteral("plan_start"), dayText(m_.today()));
  body.insert(QStringLiteral("plan_end"), r.planEnd());
  body.insert(QStringLiteral("brief"), QStringLiteral("Поставлено на нараді ") + ProtoRules::d(sat_));
  // The text stays cleared whatever the answer: a failure may come after the
  // hub made the task, and a second press would make it twice.
  m_.protoCall(QStringLiteral("nork_task_new"), body, sat_);
}

void ProtocolView::addGoal(const PUser& person) {
  if (!current()) return;
  const QString name = trimmedBy(goal_.value(person.id), spaceOrTab);
  if (name.isEmpty()) return;
  // The choice ends up in the task's topic: true gives "Ціль на квартал", false or no entry "Ціль
  // на місяць". `part3` recognises goals by the first word of that topic. The choice itself is not
  // reset, so the person's next goal starts with the same one.
  const QString horizon = goalQ_.value(person.id) ? QStringLiteral("квартал") : QStringLiteral("місяць");
  goal_[person.id] = QString();
  if (parts_)
    if (auto* edit = parts_->findChild<QLineEdit*>(key(QStringLiteral("goal"), person.id))) edit->clear();
  QJsonObject body;
  body.insert(QStringLiteral("name"), name);
  body.insert(QStringLiteral("sub"), QStringLiteral("Ціль на ") + horizon);
  body.insert(QStringLiteral("assignee_id"), person.id);
  body.insert(QStringLiteral("plan_start"), dayText(m_.today()));
  body.insert(QStringLiteral("plan_end"), rules().planEnd());
  body.insert(QStringLiteral("brief"), QStringLiteral("Ціль на ") + horizon +
                                           QStringLiteral(", поставлено на нараді ") + ProtoRules::d(sat_));
  // Cleared for good, as for a week's task: an answer without its row may
  // still stand for a task the hub made.
  m_.protoGoal(body, sat_);
}

// Exactly one of three states shows: the spinner while the protocol is not the one for `sat_`, the
// card when it is but has no meeting, and the parts when there is a meeting.
void ProtocolView::refresh() {
  title_->setText(QStringLiteral("Субота ") + ProtoRules::d(sat_));
  const QString failure = m_.protoError();
  error_->setText(failure);
  error_->setVisible(!failure.isEmpty());

  const bool here = current();
  const bool meeting = here && m_.proto()->meeting.has_value();
  loading_->setVisible(!here);
  noMeeting_->setVisible(here && !meeting);
  // `dirty_` is cleared only when a meeting is there to show, so a change noted during loading
  // still counts when the protocol arrives.
  if (meeting && (dirty_ || !parts_)) {
    dirty_ = false;
    // A reload that brings what is shown already leaves the rows alone.
    BuiltFrom from{*m_.proto(), sat_, byTopic_, bySub_, fieldDictation() != nullptr};
    if (!parts_ || from != built_) {
      built_ = std::move(from);
      rebuild();
    }
  }
  // Hidden, not deleted, while another week loads: if the same content comes back, the existing
  // rows are shown again.
  if (parts_) parts_->setVisible(meeting);
  if (savedLabel_) {
    savedLabel_->setText(saved_);
    savedLabel_->setVisible(!saved_.isEmpty());
  }
}

void ProtocolView::rebuild() {
  // What the user is in the middle of stays: the focused field, its cursor,
  // and the place the page is scrolled to.
  QString focusName;
  int cursor = -1;
  // Focus outside the old parts is left alone, since those widgets are not replaced.
  if (QWidget* f = QApplication::focusWidget(); f && parts_ && parts_->isAncestorOf(f)) {
    focusName = f->objectName();
    if (auto* line = qobject_cast<QLineEdit*>(f)) cursor = line->cursorPosition();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(f)) cursor = edit->textCursor().position();
  }
  const int scrolled = verticalScrollBar()->value();

  QWidget* content = widget();
  auto* parts = new QWidget(content);
  parts->setObjectName(QStringLiteral("protoParts"));
  auto* box = new QVBoxLayout(parts);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(10);
  // The rules live for this call, so slots that run later must not refer to them; the parts
  // capture the view and copies of ids or people instead.
  const ProtoRules r = rules();
  box->addWidget(part1(r, parts));
  box->addWidget(part2(r, parts));
  box->addWidget(part3(r, parts));

  auto* saveRow = new QHBoxLayout;
  saveRow->setSpacing(10);
  auto* saveButton = new Action(
      QStringLiteral("💾 Зберегти протокол у зустріч"), true, [this] { save(); }, parts);
  saveButton->setObjectName(QStringLiteral("saveProtocol"));
  saveRow->addWidget(saveButton);
  QLabel* status = text(saved_, 12, QFont::Normal, Qt::white, parts, false);
  status->setObjectName(QStringLiteral("savedStatus"));
  status->setVisible(!saved_.isEmpty());
  saveRow->addWidget(status);
  saveRow->addStretch(1);
  box->addLayout(saveRow);

  // The old parts may hold the button whose press led here.
  if (QWidget* old = parts_) {
    page_->removeWidget(old);
    // Deletion waits for the event loop, so the old parts are hidden at once to keep them from
    // showing beside the new ones. Later lookups search under `parts_`, so equal names in the old
    // tree do no harm.
    old->hide();
    old->deleteLater();
  }
  page_->insertWidget(page_->indexOf(noMeeting_) + 1, parts);
  parts_ = parts;
  savedLabel_ = status;
  parts->show();

  QWidget* refocus = nullptr;
  // Finds the successor by object name. When the task or person is gone from the new protocol
  // there is none, and the focus is not restored.
  if (!focusName.isEmpty()) refocus = parts->findChild<QWidget*>(focusName);
  if (refocus) {
    refocus->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(refocus)) line->setCursorPosition(cursor);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(refocus)) {
      QTextCursor c = edit->textCursor();
      // `characterCount` includes the closing paragraph mark, so the last valid position is one
      // less: "abc" counts 4 and allows positions up to 3. The limit matters when the new text is
      // shorter than the old cursor position.
      c.setPosition(std::min(cursor, int(edit->document()->characterCount() - 1)));
      edit->setTextCursor(c);
    }
  }
  // The new height has to be worked out now, because a scroll bar cuts a value down to its present
  // range and the old position could be lost.
  content->layout()->activate();
  content->adjustSize();
  verticalScrollBar()->setValue(scrolled);

  // Set once more after pending layout events, which may have changed the range and moved the
  // page.
  QTimer::singleShot(0, this, [this, scrolled] { verticalScrollBar()->setValue(scrolled); });
}

QWidget* ProtocolView::part1(const ProtoRules& r, QWidget* parent) {
  ProtoPanel* part = card(parent);
  part->setObjectName(QStringLiteral("part1"));
  QVBoxLayout* box = part->box();

  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(
      text(QStringLiteral("Протокол наради · ") + ProtoRules::d(sat_), 20, QFont::Bold, navy, part, false));
  titleRow->addStretch(1);
  // Grouping by topic already separates the topics, so the extra split is offered in the view by
  // people alone.
  if (!byTopic_) {
    auto* split = new QCheckBox(QStringLiteral("у людини розбити на тематики"), part);
    split->setObjectName(QStringLiteral("bySub"));
    split->setFont(kitFont(12));
    split->setStyleSheet(QStringLiteral("color: %1").arg(cssColor(ink2)));
    split->setChecked(bySub_);
    connect(split, &QCheckBox::toggled, this, [this](bool on) { setBySub(on); });
    titleRow->addWidget(split);
  }
  auto* picker = new QWidget(part);
  picker->setFixedWidth(260);
  auto* pickerRow = new QHBoxLayout(picker);
  pickerRow->setContentsMargins(0, 0, 0, 0);
  pickerRow->setSpacing(0);
  auto* group = new QButtonGroup(picker);
  const QStringList choices{QStringLiteral("👤 По людях"), QStringLiteral("🗂 По тематиках")};
  for (int i = 0; i < 2; ++i) {
    auto* b = new QPushButton(choices[i], picker);
    b->setObjectName(i ? QStringLiteral("byTopics") : QStringLiteral("byPeople"));
    b->setCheckable(true);
    // Set before the signal is connected below, so building the buttons does not call
    // `setByTopic`.
    b->setChecked(byTopic_ == bool(i));
    b->setFont(kitFont(12));
    group->addButton(b, i);
    pickerRow->addWidget(b, 1);
  }
  // Toggled, not clicked: an accessible press toggles the button without a click.
  connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // A switch toggles two buttons, one off and one on; acting on the one turned on handles the
    // change once.
    if (on) setByTopic(id == 1);
  });
  titleRow->addWidget(picker);
  box->addLayout(titleRow);

  const QList<PTask> week = r.L();
  box->addWidget(
      head(QStringLiteral("Частина 1. Здача тижня · задач ") + QString::number(week.size()), part));
  if (week.isEmpty()) {
    box->addWidget(text(
        QStringLiteral(
            "На цей тиждень немає зданих задач і позначених «🗣 "
            "На "
            "нараду»."),
        12, QFont::Normal, muted, part));
    return part;
  }

  // The same key function gathers the headings and then picks the tasks under them, so a task
  // cannot fall between two groups.
  auto groupKey = [this](const PTask& t) { return byTopic_ ? subKey(t) : ProtoRules::grp(t); };
  QStringList keys;
  for (const PTask& t : week) keys << groupKey(t);
  keys = distinct(keys);
  // Topics are sorted by text, while groups of people follow the order the rules give.
  keys = byTopic_ ? sortedPlain(keys) : r.order(keys);
  // Each heading walks the week's list again: with tasks 1 and 3 in group A and 2 in group B, A
  // collects 1 and 3, and B collects 2. Within a heading the tasks are divided by person in the
  // same way.
  for (const QString& k : keys) {
    box->addWidget(groupTitle(byTopic_ ? QStringLiteral("🗂 ") + k : k, part));
    QList<PTask> rows;
    for (const PTask& t : week)
      if (groupKey(t) == k) rows << t;
    QStringList people;
    for (const PTask& t : rows) people << normal(ProtoRules::who(t));
    for (const QString& who : sortedPlain(distinct(people))) {
      QLabel* person = text(QStringLiteral("👤 ") + who, 13, QFont::DemiBold, ink2, part);
      person->setContentsMargins(6, 0, 0, 0);
      box->addWidget(person);
      QList<PTask> own;
      // `who` comes from a normalised list, so the task's name has to be normalised here too;
      // otherwise a name stored in another Unicode form would lose its tasks.
      for (const PTask& t : rows)
        if (normal(ProtoRules::who(t)) == who) own << t;
      // The split needs both conditions because `bySub_` stays set, with its check box absent,
      // while the page is grouped by topic.
      if (bySub_ && !byTopic_) {
        QStringList subs;
        for (const PTask& t : own) subs << subKey(t);
        for (const QString& sub : sortedPlain(distinct(subs))) {
          QLabel* topic = text(QStringLiteral("🗂 ") + sub, 12, QFont::DemiBold, muted, part);
          topic->setContentsMargins(12, 0, 0, 0);
          box->addWidget(topic);
          QList<PTask> inSub;
          for (const PTask& t : own)
            if (subKey(t) == sub) inSub << t;
          for (const PTask& t : ProtoRules::sorted(inSub)) box->addWidget(taskRow(t, part));
        }
      } else {
        for (const PTask& t : ProtoRules::sorted(own)) box->addWidget(taskRow(t, part));
      }
    }
  }
  return part;
}

QWidget* ProtocolView::taskRow(const PTask& t, QWidget* parent) {
  ProtoPanel* row = block(4, parent);
  row->setObjectName(key(QStringLiteral("row"), t.row));
  QVBoxLayout* box = row->box();

  auto* first = new QHBoxLayout;
  first->setAlignment(Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  const QString title = QString::number(t.row) + QStringLiteral(". ") + t.name +
                        (t.discuss.isEmpty() ? QString() : QStringLiteral(" 🗣"));
  texts->addWidget(text(title, 13, QFont::DemiBold, ink, row));
  // Two answers have a colour of their own; an empty or any other value is drawn muted as not
  // decided.
  const QColor stateColor = t.accepted == QLatin1String("ok")   ? acceptedGreen
                            : t.accepted == QLatin1String("no") ? alarm
                                                                : muted;
  QLabel* state =
      text(ProtoRules::state(t) +
               (t.fact_end.isEmpty() ? QString() : QStringLiteral(" · здано ") + ProtoRules::d(t.fact_end)),
           11, QFont::Normal, stateColor, row);
  state->setObjectName(key(QStringLiteral("state"), t.row));
  texts->addWidget(state);
  first->addLayout(texts, 1);
  // The slots keep this copy of the number, since `t` belongs to a list that is gone by the time a
  // button is pressed.
  const qint64 id = t.row;
  auto addButton = [&](const QString& label, const QString& kind, std::function<void()> action) {
    auto* b = new Action(label, false, std::move(action), row);
    b->setObjectName(key(kind, id));
    first->addWidget(b, 0, Qt::AlignTop);
    return b;
  };
  addButton(QStringLiteral("👀"), QStringLiteral("hub"), [this, id] {
    openInHub(id);
  })->setToolTip(QStringLiteral("Здача у вебі"));
  addButton(QStringLiteral("✓ Прийняти"), QStringLiteral("accept"), [this, id] { accept(id); });
  addButton(QStringLiteral("✗ Не прийнято"), QStringLiteral("reject"), [this, id] { reject(id); });
  box->addLayout(first);

  auto* second = new QHBoxLayout;
  auto* note = new GrowingEdit(1, 6, row);
  note->setObjectName(key(QStringLiteral("note"), id));
  note->setPlaceholderText(QStringLiteral("Коментар на нараді"));
  note->setAccessibleName(QStringLiteral("Коментар на нараді до задачі ") + QString::number(id));
  note->setFont(kitFont(12));
  // Filled before `textChanged` is connected, so restoring a note does not write to the map.
  // Afterwards that signal reports every change of the text, dictated or typed, and `notes_` stays
  // what `save()` sends.
  note->setPlainText(notes_.value(id));
  connect(note, &QPlainTextEdit::textChanged, this, [this, id, note] { notes_[id] = note->toPlainText(); });
  second->addWidget(note, 1);
  auto* mic = new QPushButton(QStringLiteral("🎙"), row);
  mic->setObjectName(key(QStringLiteral("dictate"), id));
  mic->setAccessibleName(QStringLiteral("Надиктувати коментар до задачі ") + QString::number(id));
  const bool canDictate = fieldDictation() != nullptr;
  mic->setEnabled(canDictate);
  mic->setToolTip(canDictate ? QStringLiteral("Надиктувати коментар")
                             : QStringLiteral("Надиктувати коментар: диктовка ще недоступна"));
  connect(mic, &QPushButton::clicked, this, [this, id] { dictate(id); });
  second->addWidget(mic, 0, Qt::AlignVCenter);
  box->addLayout(second);
  return row;
}

QWidget* ProtocolView::part2(const ProtoRules& r, QWidget* parent) {
  ProtoPanel* part = card(parent);
  part->setObjectName(QStringLiteral("part2"));
  QVBoxLayout* box = part->box();
  const QString end = r.planEnd();
  box->addWidget(
      head(QStringLiteral("Частина 2. Задачі на наступний тиждень · дедлайн ") + ProtoRules::d(end), part));

  const QList<PUser> people = r.people();
  // People without a group share one heading; the same function builds the list of headings and
  // matches people to them.
  auto sideOf = [](const PUser& u) { return u.side.value_or(QStringLiteral("Без групи")); };
  QStringList sides;
  for (const PUser& u : people) sides << sideOf(u);
  for (const QString& side : r.order(distinct(sides))) {
    box->addWidget(groupTitle(side, part));
    for (const PUser& u : people) {
      if (sideOf(u) != side) continue;
      ProtoPanel* person = block(3, part);
      person->setObjectName(key(QStringLiteral("plan"), u.id));
      const QList<PTask> open = r.openOf(u.id);
      // Counts tasks due by the plan's end, and those without a deadline as well. Days are
      // compared as texts, which follows the calendar for the form year-month-day: with an end of
      // "2025-05-24", "2025-05-20" counts and "2025-06-01" does not, though it is still in the
      // total and in the list below.
      const auto inWeek = std::count_if(open.begin(), open.end(), [&](const PTask& t) {
        return t.plan_end.isEmpty() || t.plan_end <= end;
      });
      person->box()->addWidget(text(QStringLiteral("👤 ") + u.name + QStringLiteral(" · на тиждень: ") +
                                        QString::number(inWeek) + QStringLiteral(" · усього відкритих: ") +
                                        QString::number(open.size()),
                                    13, QFont::DemiBold, ink, person));
      for (const PTask& t : open)
        person->box()->addWidget(text(
            QStringLiteral("↷ ") + QString::number(t.row) + QStringLiteral(". ") + t.name +
                (t.plan_end.isEmpty() ? QString() : QStringLiteral(" · до ") + ProtoRules::d(t.plan_end)),
            12, QFont::Normal, ink2, person));
      auto* entry = new QHBoxLayout;
      QLineEdit* field = lineField(key(QStringLiteral("task"), u.id),
                                   QStringLiteral("Нова задача на тиждень"), newTask_.value(u.id), person);
      field->setAccessibleName(QStringLiteral("Нова задача на тиждень: ") + u.name);
      const qint64 id = u.id;
      // `textEdited` reports the user's typing, not text set in code. The map it fills gives the
      // field its text back after a rebuild.
      connect(field, &QLineEdit::textEdited, this, [this, id](const QString& s) { newTask_[id] = s; });
      // The person is captured by value, as the list `u` refers to ends with this method.
      connect(field, &QLineEdit::returnPressed, this, [this, u] { addTask(u); });
      entry->addWidget(field, 1);
      auto* set = new Action(
          QStringLiteral("Поставити"), true, [this, u] { addTask(u); }, person);
      set->setObjectName(key(QStringLiteral("addTask"), u.id));
      entry->addWidget(set);
      person->box()->addLayout(entry);
      box->addWidget(person);
    }
  }
  return part;
}

QWidget* ProtocolView::part3(const ProtoRules& r, QWidget* parent) {
  ProtoPanel* part = card(parent);
  part->setObjectName(QStringLiteral("part3"));
  QVBoxLayout* box = part->box();
  box->addWidget(head(QStringLiteral("Частина 3. Плани на кінець місяця (") + r.monthEnd() +
                          QStringLiteral(") і квартал (") + r.qEnd() + QStringLiteral(")"),
                      part));
  for (const PUser& u : r.people()) {
    ProtoPanel* person = block(3, part);
    person->setObjectName(key(QStringLiteral("goals"), u.id));
    QVBoxLayout* rows = person->box();
    const Horizon h = r.horizon(u.id);
    rows->addWidget(text(QStringLiteral("👤 ") + u.name, 13, QFont::DemiBold, ink, person));
    // Writes one heading and its tasks, formatted by the `line` passed in; an empty list puts a
    // dash after the heading. It captures local variables by reference and is therefore called
    // within this loop pass only.
    auto section = [&](const QString& title, const QList<PTask>& tasks, auto line) {
      rows->addWidget(text(title + (tasks.isEmpty() ? QStringLiteral("—") : QString()), 12, QFont::DemiBold,
                           ink2, person));
      for (const PTask& t : tasks) rows->addWidget(text(line(t), 12, QFont::Normal, ink2, person));
    };
    auto dated = [](const PTask& t) {
      return QStringLiteral("• ") + QString::number(t.row) + QStringLiteral(". ") + t.name +
             QStringLiteral(" · до ") + ProtoRules::d(t.plan_end);
    };
    section(QStringLiteral("До кінця місяця: "), h.m, dated);
    section(QStringLiteral("До кінця кварталу: "), h.q, dated);
    section(QStringLiteral("Цілі й довгострокове: "), h.g, [](const PTask& t) {
      // The topic is tested for presence before it is read. A goal set as "Ціль на квартал" shows
      // that topic after its name, while other long-term tasks show the name alone.
      const bool goal = t.sub && t.sub->startsWith(QStringLiteral("Ціль"));
      return QStringLiteral("♾ ") + QString::number(t.row) + QStringLiteral(". ") + t.name +
             (goal ? QStringLiteral(" · ") + *t.sub : QString());
    });

    auto* entry = new QHBoxLayout;
    const qint64 id = u.id;
    auto* choice = new QComboBox(person);
    choice->setObjectName(key(QStringLiteral("goalKind"), id));
    choice->setFont(kitFont(12));
    choice->setFixedWidth(150);
    choice->setAccessibleName(QStringLiteral("Строк цілі: ") + u.name);
    choice->addItems({QStringLiteral("Ціль на місяць"), QStringLiteral("Ціль на квартал")});
    choice->setCurrentIndex(goalQ_.value(id) ? 1 : 0);
    // `activated` fires when the user chooses, not for the `setCurrentIndex` above. Index 1 means
    // the quarter, so the order of the two items has to match this test and the one in that line.
    connect(choice, &QComboBox::activated, this, [this, id](int index) { goalQ_[id] = index == 1; });
    entry->addWidget(choice);
    QLineEdit* field =
        lineField(key(QStringLiteral("goal"), id), QStringLiteral("Ціль"), goal_.value(id), person);
    field->setAccessibleName(QStringLiteral("Ціль: ") + u.name);
    connect(field, &QLineEdit::textEdited, this, [this, id](const QString& s) { goal_[id] = s; });
    connect(field, &QLineEdit::returnPressed, this, [this, u] { addGoal(u); });
    entry->addWidget(field, 1);
    auto* set = new Action(
        QStringLiteral("Поставити"), true, [this, u] { addGoal(u); }, person);
    set->setObjectName(key(QStringLiteral("addGoal"), id));
    entry->addWidget(set);
    rows->addLayout(entry);
    box->addWidget(person);
  }
  return part;
}

}  // namespace nork
