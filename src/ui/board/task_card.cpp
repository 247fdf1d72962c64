/*
 * Shows one meeting item as a column of editable sections and keeps it in step with the model. The
 * constructor subscribes to model fields and calls refresh, which reads the item afresh, builds
 * the widgets the first time the item is found and then updates them in place. Edits go out
 * through Model calls, and the panel relies on the observed fields to bring the stored result back
 * through refresh. Title and setting-out pass through TaskCardText, which tells a person's typing
 * from text the card puts in. Re-forming runs as a coroutine that may outlive the panel.
 */
#include "ui/board/task_card.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/constants.h"
#include "core/globals.h"
#include "core/kinds.h"
#include "core/timecode.h"
#include "library/marks.h"
#include "model/meeting_tab.h"
#include "model/model.h"
#include "model/model_forming.h"
#include "tasks/item_queries.h"
#include "tasks/parse_due.h"
#include "tasks/problems.h"
#include "tasks/task_states.h"
#include "ui/board/due_field.h"
#include "ui/board/project_block.h"
#include "ui/board/who_field.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/meeting/attach_block.h"

namespace nork {

// The time is tested for presence, not for its value, so an item at time 0 still gets a timecode.
QString cardOrigin(const QString& meetingName, bool loose, const std::optional<double>& t) {
  QString line = loose ? QStringLiteral("Без зустрічі") : meetingName;
  if (t) line += QStringLiteral(" · ") + timecode(*t);
  return line;
}

// Any source other than a mark or the chat reads as set by hand, so a new source would need its
// own branch here.
QString cardSource(const QString& source) {
  if (source == source::mark) return QStringLiteral("натискання під час запису");
  if (source == source::chat) return QStringLiteral("чат зустрічі");
  return QStringLiteral("поставлена вручну");
}

// ---- typing saved after a pause

TaskCardText::TaskCardText(QPlainTextEdit* field, std::function<void(const QString&)> save, QObject* parent)
    : QObject(parent), field_(field), save_(std::move(save)), pause_(new QTimer(this)) {
  pause_->setSingleShot(true);
  pause_->setInterval(TaskCardPanel::savePauseMs);
  connect(pause_, &QTimer::timeout, this, [this] { save_(field_->toPlainText()); });
  // Each change restarts the single-shot timer. With the 600 ms pause, changes at 0, 400 and 800
  // ms lead to one save at about 1400 ms. While quiet_ is set the change came from fill, and
  // starting the timer would save the card's own text as if someone had typed it.
  connect(field_, &QPlainTextEdit::textChanged, this, [this] {
    if (!quiet_) pause_->start();
  });
  field_->installEventFilter(this);
}

void TaskCardText::fill(const QString& text) {
  shown_ = text;
  // Setting equal text again would still reset the cursor and the undo history, so it is skipped.
  if (field_->toPlainText() == text) return;
  // textChanged is emitted inside setPlainText, so the flag only has to hold for that one call.
  quiet_ = true;
  field_->setPlainText(text);
  quiet_ = false;
}

void TaskCardText::stored(const QString& value) {
  // shown_ is the last stored value seen, which may differ from the text in the field. Say the
  // field reads "AB" with its pause running and the stored value turns to "C": shown_ becomes "C",
  // the field keeps "AB", and the end of the pause saves "AB".
  if (value == shown_) return;
  shown_ = value;
  // Typing in progress wins; it is saved over the new value when it rests.
  if (field_->hasFocus() || pause_->isActive()) return;
  fill(value);
}

void TaskCardText::commit() {
  // A running pause is the sign of unsaved typing, so leaving an untouched field writes nothing.
  // The timer is stopped before saving, or it would save the same text a second time.
  if (!pause_->isActive()) return;
  pause_->stop();
  save_(field_->toPlainText());
}

bool TaskCardText::waiting() const {
  return pause_->isActive();
}

// The event is passed on after the save, so the field still does its own focus-out work.
bool TaskCardText::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::FocusOut) commit();
  return QObject::eventFilter(watched, event);
}

// ---- the parts of the card

TaskCardLink::TaskCardLink(const QFont& font, const QColor& color, std::function<void()> action,
                           QWidget* parent)
    : QLabel(parent), action_(std::move(action)) {
  setFont(font);
  // Plain text keeps a meeting or problem name that holds markup from being rendered as rich text.
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setCursor(Qt::PointingHandCursor);
  // This must come after setFont, since the limit is taken from the metrics of the font in force.
  setMaximumHeight(2 * fontMetrics().lineSpacing());
  setColor(color);
}

void TaskCardLink::setColor(const QColor& color) {
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, color);
  setPalette(pal);
}

void TaskCardLink::click() {
  if (action_) action_();
}

void TaskCardLink::mouseReleaseEvent(QMouseEvent* event) {
  // A release outside the label means the pointer was dragged away, so it does not count as a
  // click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    click();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

TaskStateChip::TaskStateChip(const TaskState& s, std::function<void()> action, QWidget* parent)
    : ChipButton(s.title, std::move(action), parent), id_(s.id) {
  setObjectName(s.id);
}

void TaskStateChip::setCurrent(bool on) {
  // refresh calls this for each chip every time it runs, so an unchanged chip skips the repaint.
  if (on == current_) return;
  current_ = on;
  update();
}

ChipLook TaskStateChip::look() const {
  return {kitFont(11, QFont::DemiBold), current_ ? QColor(Qt::white) : ink2,
          current_ ? stateColor(id_) : QColor(Qt::white), QMargins(8, 5, 8, 5)};
}

namespace {

// The titled section: page at 60 % behind, rounded.
class SectionCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), corner), faded(page, 0.6));
  }
};

QLabel* selectable(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  QLabel* l = plainLabel(text, font, color, parent);
  l->setWordWrap(true);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

GrowingEdit* cardEdit(int fewest, int most, const QString& placeholder, const QFont& font, bool bordered,
                      QWidget* parent) {
  auto* edit = new GrowingEdit(fewest, most, parent);
  edit->setPlaceholderText(placeholder);
  edit->setAccessibleName(edit->placeholderText());
  edit->setFont(font);
  QPalette pal = edit->palette();
  pal.setColor(QPalette::Text, ink);
  edit->setPalette(pal);
  if (!bordered) {
    edit->setFrameShape(QFrame::NoFrame);
    edit->viewport()->setAutoFillBackground(false);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
  }
  // Tab moves on to the next field instead of putting a tab character in the text.
  edit->setTabChangesFocus(true);
  return edit;
}

}  // namespace

// ---- the panel

TaskCardPanel::TaskCardPanel(Model& m, const CardRef& ref, const QString& name, const QString& detail,
                             const QString& comment, const QString& hint, QWidget* parent)
    : QWidget(parent),
      m_(m),
      ref_(ref),
      loose_(ref.t == globals().looseTasks),
      startName_(name),
      startDetail_(detail),
      startComment_(comment),
      startHint_(hint) {
  setObjectName(QStringLiteral("taskCard"));
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->setSpacing(0);
  missing_ = plainLabel(QStringLiteral("Задачу не знайдено"), kitFont(13), muted, this);
  missing_->setObjectName(QStringLiteral("missing"));
  missing_->setAlignment(Qt::AlignCenter);
  frame->addWidget(missing_);
  observe(&m_, {ModelField::tick, ModelField::items, ModelField::titles, ModelField::formingItems}, this,
          [this] { refresh(); });
  // The direct call gives the first reading without waiting for a change. missing_ has to exist by
  // now, because refresh sets its visibility whether or not the item is found.
  refresh();
}

// The commits have to run in this body: the savers and their fields are child objects, which the
// base class destructor deletes afterwards. Both savers are null when the item was never found and
// the body never built.
TaskCardPanel::~TaskCardPanel() {
  if (titleText_) titleText_->commit();
  if (detailText_) detailText_->commit();
}

// The title doubles as the object name, by which section() finds the card in sections_. The
// content may arrive without a parent; it gets the card as its parent here and so is deleted with
// it.
QWidget* TaskCardPanel::block(const QString& title, QWidget* content) {
  auto* card = new SectionCard;
  card->setObjectName(title);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(6);
  column->addWidget(plainLabel(title, kitFont(12, QFont::DemiBold), navy, card));
  content->setParent(card);
  column->addWidget(content);
  sections_ << card;
  return card;
}

// The label doubles as the row's object name for detailRow(). Its fixed width lines the contents
// up in one column. Without fill, the stretch at the end keeps a short content at its own size on
// the left.
QWidget* TaskCardPanel::kv(const QString& label, QWidget* content, bool fill) {
  auto* row = new QWidget;
  row->setObjectName(label);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* name = plainLabel(label, kitFont(12), muted, row);
  name->setFixedWidth(100);
  line->addWidget(name, 0, Qt::AlignTop);
  content->setParent(row);
  line->addWidget(content, fill ? 1 : 0, Qt::AlignTop);
  if (!fill) line->addStretch(1);
  rows_ << row;
  return row;
}

// Runs once per panel, from refresh, when the item is first found. Texts and visibility that
// follow the item are set by refresh afterwards, so a value that can change later belongs there
// and not here.
void TaskCardPanel::build(const MeetItem& task) {
  body_ = new QWidget(this);
  auto* stack = new QVBoxLayout(body_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  layout()->addWidget(body_);

  auto* head = new QHBoxLayout;
  head->setContentsMargins(14, 38, 14, 8);
  origin_ = plainLabel(QString(), kitFont(12), muted, body_);
  origin_->setObjectName(QStringLiteral("origin"));
  // One line that a long meeting name must not widen the card for.
  origin_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  head->addWidget(origin_, 1);
  // Closing only empties the model's card value; the panel does not hide or delete itself here.
  close_ = new Action(
      QStringLiteral("✕"), false, [this] { m_.card.set(std::nullopt); }, body_);
  head->addWidget(close_);
  stack->addLayout(head);

  scroll_ = new QScrollArea(body_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the bar always present the viewport keeps its width as the content grows, so wrapped text
  // does not reflow when scrolling becomes necessary.
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->viewport()->setAutoFillBackground(false);
  slimScrollBar(scroll_);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(14, 0, 14, 14);
  column->setSpacing(10);
  scroll_->setWidget(content);
  // setWidget turns the fill on; the backdrop shows through.
  content->setAutoFillBackground(false);
  stack->addWidget(scroll_, 1);

  // 1. The title.
  title_ = cardEdit(1, 4, QStringLiteral("Назва"), kitFont(18, QFont::DemiBold), false, content);
  title_->setObjectName(QStringLiteral("title"));
  // Four lines at most, and the large font's lines sit a pixel over the
  // field's measure: no scroll bar for that.
  title_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  titleText_ = new TaskCardText(
      title_, [this](const QString& text) { saveTitle(text); }, this);
  column->addWidget(title_);

  // 2. The state buttons.
  stateButtons_ = new QWidget(content);
  auto* buttons = new QHBoxLayout(stateButtons_);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(8);
  buttons->addStretch(1);
  start_ = new Action(
      QStringLiteral("▶ У виконанні"), true,
      [this] { m_.setState(ref_.t, ref_.id, QString(state::progress)); }, stateButtons_);
  done_ = new Action(
      QStringLiteral("✓ Виконано"), false, [this] { m_.setState(ref_.t, ref_.id, QString(state::done)); },
      stateButtons_);
  buttons->addWidget(start_);
  buttons->addWidget(done_);
  buttons->addStretch(1);
  column->addWidget(stateButtons_);

  // 3. The hand-over to the hub.
  project_ = new ProjectBlock(m_, ref_, task, content);
  column->addWidget(project_);

  // 4. The state chips.
  auto* chips = new QWidget;
  auto* chipRow = new QHBoxLayout(chips);
  chipRow->setContentsMargins(0, 0, 0, 0);
  chipRow->setSpacing(4);
  for (const TaskState& s : taskStates) {
    // Each chip's action captures its own copy of the id, so it does not depend on the loop
    // variable.
    const QString id = s.id;
    auto* chip = new TaskStateChip(
        s, [this, id] { m_.setState(ref_.t, ref_.id, id); }, chips);
    chips_ << chip;
    chipRow->addWidget(chip);
  }
  chipRow->addStretch(1);
  column->addWidget(block(QStringLiteral("Статус"), chips));

  // 5. The details.
  auto* details = new QWidget;
  auto* rows = new QVBoxLayout(details);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  who_ = new WhoField(m_, ref_.t, task, true);
  rows->addWidget(kv(QStringLiteral("Відповідальний"), who_));
  due_ = new DueField(m_, ref_.t, task, true);
  rows->addWidget(kv(QStringLiteral("Термін"), due_));
  kind_ = plainLabel(QString(), kitFont(13), ink, nullptr);
  rows->addWidget(kv(QStringLiteral("Тип"), kind_));
  // The menu is refilled at the click, so it lists the problems as they are then. problem_ is
  // reached through this because it is not yet assigned when the lambda is made.
  problem_ = new TaskCardLink(kitFont(13), navy, [this] {
    problemMenu()->popup(problem_->mapToGlobal(QPoint(0, problem_->height())));
  });
  problem_->setObjectName(QStringLiteral("problem"));
  problemRow_ = kv(QStringLiteral("Проблема"), problem_, true);
  rows->addWidget(problemRow_);
  source_ = plainLabel(QString(), kitFont(13), ink, nullptr);
  rows->addWidget(kv(QStringLiteral("Джерело"), source_));
  if (!loose_) {
    // For a task without a meeting this row is not made and meeting_ stays null, which refresh
    // checks. The link selects the meeting, switches to its overview tab and turns off showAll and
    // showCal.
    meeting_ = new TaskCardLink(kitFont(13), navy, [this] {
      m_.selected.set(ref_.t);
      m_.tab.set(MeetingTab::overview);
      m_.showAll.set(false);
      m_.showCal.set(false);
    });
    meeting_->setObjectName(QStringLiteral("meeting"));
    meetingRow_ = kv(QStringLiteral("Зустріч"), meeting_, true);
    rows->addWidget(meetingRow_);
  }
  column->addWidget(block(QStringLiteral("Деталі"), details));

  // 6. The merged tasks.
  auto* mergedBox = new QWidget;
  mergedLines_ = new QVBoxLayout(mergedBox);
  mergedLines_->setContentsMargins(0, 0, 0, 0);
  mergedLines_->setSpacing(4);
  merged_ = block(QStringLiteral("Обʼєднані задачі"), mergedBox);
  column->addWidget(merged_);

  // 7. Files and links.
  attach_ = new AttachBlock(m_, ref_.t, ref_.id, false);
  column->addWidget(block(QStringLiteral("Файли й посилання"), attach_));

  // 8. The setting-out.
  detail_ = cardEdit(3, 12, QStringLiteral("Що зробити"), kitFont(13), false, nullptr);
  detail_->setObjectName(QStringLiteral("detail"));
  detailText_ = new TaskCardText(
      detail_, [this](const QString& text) { saveDetail(text); }, this);
  column->addWidget(block(QStringLiteral("Постановка задачі"), detail_));

  // 9. Re-forming from the meeting.
  if (!loose_) {
    // A task without a meeting has nothing to be formed from, so hint_, reformButton_ and
    // reformSpinner_ stay null for it. Code that uses them outside this branch has to check first,
    // as refresh and reform do.
    auto* reformBox = new QWidget;
    auto* reformColumn = new QVBoxLayout(reformBox);
    reformColumn->setContentsMargins(0, 0, 0, 0);
    reformColumn->setSpacing(6);
    hint_ = cardEdit(1, 4, QStringLiteral("Що взяти до уваги"), kitFont(13), true, reformBox);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setPlainText(startHint_);
    reformColumn->addWidget(hint_);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addStretch(1);
    reformButton_ = new Action(
        QStringLiteral("Переформувати"), false, [this] { reform(); }, reformBox);
    line->addWidget(reformButton_);
    reformSpinner_ = new SmallSpinner(reformBox);
    line->addWidget(reformSpinner_);
    line->addStretch(1);
    reformColumn->addLayout(line);
    column->addWidget(block(QStringLiteral("Переформувати зі зустрічі"), reformBox));
  }

  // 10. Comments.
  auto* commentsBox = new QWidget;
  auto* commentsColumn = new QVBoxLayout(commentsBox);
  commentsColumn->setContentsMargins(0, 0, 0, 0);
  commentsColumn->setSpacing(6);
  commentLines_ = new QVBoxLayout;
  commentLines_->setSpacing(4);
  // The nested layout must be joined to the column before syncLines uses it: its parentWidget()
  // then finds commentsBox, which becomes the parent of the new lines. historyLines_ depends on
  // the same step.
  commentsColumn->addLayout(commentLines_);
  comment_ = cardEdit(1, 4, QStringLiteral("Написати коментар"), kitFont(13), true, commentsBox);
  comment_->setObjectName(QStringLiteral("comment"));
  comment_->setPlainText(startComment_);
  comment_->installEventFilter(this);
  commentsColumn->addWidget(comment_);
  add_ = new Action(
      QStringLiteral("Додати"), false, [this] { addComment(); }, commentsBox);
  commentsColumn->addWidget(add_, 0, Qt::AlignLeft);
  connect(comment_, &QPlainTextEdit::textChanged, this,
          [this] { add_->setVisible(!comment_->toPlainText().isEmpty()); });
  // The starting text went in before the signal was connected, so the button's first visibility is
  // set by hand.
  add_->setVisible(!comment_->toPlainText().isEmpty());
  column->addWidget(block(QStringLiteral("Коментарі"), commentsBox));

  // 11. History.
  auto* historyBox = new QWidget;
  auto* historyColumn = new QVBoxLayout(historyBox);
  historyColumn->setContentsMargins(0, 0, 0, 0);
  historyColumn->setSpacing(4);
  noHistory_ = plainLabel(QStringLiteral("Змін ще не було"), kitFont(12), muted, historyBox);
  noHistory_->setObjectName(QStringLiteral("noHistory"));
  historyColumn->addWidget(noHistory_);
  historyLines_ = new QVBoxLayout;
  historyLines_->setSpacing(4);
  historyColumn->addLayout(historyLines_);
  column->addWidget(block(QStringLiteral("Історія змін"), historyBox));

  // 12. Delete.
  delete_ = new Action(QStringLiteral("Видалити задачу"), false, [this] {
    // The item is read at the click, so deleteTask gets its present content; when it is already
    // gone the button does nothing.
    if (const auto task = item(ref_.t, ref_.id)) m_.deleteTask(ref_.t, *task);
  });
  column->addWidget(delete_, 0, Qt::AlignLeft);
  column->addStretch(1);
}

void TaskCardPanel::fill(const MeetItem& task) {
  // The texts the root passes count once, then the stored task's.
  titleText_->fill(startName_.isEmpty() ? task.title : startName_);
  detailText_->fill(startDetail_.isEmpty() ? task.detail : startDetail_);
  startName_.clear();
  startDetail_.clear();
  titleText_->stored(task.title);
  detailText_->stored(task.detail);
}

void TaskCardPanel::refresh() {
  (void)m_.tick();
  const std::optional<MeetItem> found = item(ref_.t, ref_.id);
  missing_->setVisible(!found);
  // The body is hidden, not deleted, so a half-written comment is still there if the item comes
  // back. Clearing filled_ below makes that return go through fill again.
  if (body_) body_->setVisible(found.has_value());
  if (!found) {
    filled_ = false;
    return;
  }
  const MeetItem& task = *found;
  if (!body_) build(task);
  if (!filled_) {
    fill(task);
    filled_ = true;
  }
  // This also runs after the card's own saves. The stored value then equals the field's text and
  // fill leaves the cursor alone; if typing went on meanwhile, stored does not touch the field.
  titleText_->stored(task.title);
  detailText_->stored(task.detail);

  origin_->setText(cardOrigin(loose_ ? QString() : m_.name(ref_.t), loose_, task.t));

  const QString current = task.state();
  // A task in progress offers only the done button, a finished one neither, and a task in another
  // state both. The chips below can still set each state.
  start_->setVisible(current != state::progress && current != state::done);
  done_->setVisible(current != state::done);
  project_->set(task);
  for (TaskStateChip* chip : chips_) chip->setCurrent(chip->stateId() == current);

  who_->set(task);
  due_->set(task);
  kind_->setText(markTitle(task.kind));
  // The row needs both an item of the task kind and a meeting with problems to choose from. With
  // an empty list it stays hidden even if the item still carries a problem.
  const bool problems = task.kind == kind::task && !problemsOf(ref_.t).isEmpty();
  problemRow_->setVisible(problems);
  problem_->setText(task.problem.value_or(QStringLiteral("＋ Привʼязати")));
  problem_->setColor(task.problem ? navy : alarm);
  source_->setText(cardSource(task.source));
  if (meeting_) {
    meeting_->setText(m_.name(ref_.t));
  }

  const QStringList merged = task.merged.value_or(QStringList{});
  merged_->setVisible(!merged.isEmpty());
  // The bullets are part of the compared lines, so lines() returns them as well.
  QStringList bullets;
  for (const QString& line : merged) bullets << QStringLiteral("• ") + line;
  syncLines(mergedLines_, mergedShown_, bullets, kitFont(12), ink2);

  // The spinner follows the model's set of forming items, not this panel's own click, so a card
  // opened while the job runs shows it too.
  if (reformSpinner_) reformSpinner_->setVisible(m_.formingItems().contains(ref_.id));
  syncLines(commentLines_, commentsShown_, task.comments.value_or(QStringList{}), kitFont(13), ink);
  const QStringList history = task.history.value_or(QStringList{});
  noHistory_->setVisible(history.isEmpty());
  syncLines(historyLines_, historyShown_, history, kitFont(12), ink2);
}

void TaskCardPanel::syncLines(QVBoxLayout* box, QStringList& shown, const QStringList& lines,
                              const QFont& font, const QColor& color) {
  // Lines are only remade when they changed, so a selection in them stays.
  if (lines == shown) return;
  // takeAt hands over the layout item, which does not own its widget, so the two are deleted
  // separately. The loop ends when the layout is empty and takeAt returns null.
  while (QLayoutItem* it = box->takeAt(0)) {
    delete it->widget();
    delete it;
  }
  for (const QString& line : lines) box->addWidget(selectable(line, font, color, box->parentWidget()));
  // shown is what the next call compares with and what lines() returns, so it has to change
  // together with the widgets.
  shown = lines;
}

QWidget* TaskCardPanel::section(const QString& title) const {
  // isVisibleTo asks whether the section would show if body_ did, so the answer does not depend on
  // the panel being on screen. Before the body is built sections_ is empty and the result is null.
  for (QWidget* s : sections_)
    if (s->objectName() == title && s->isVisibleTo(body_)) return s;
  return nullptr;
}

QWidget* TaskCardPanel::detailRow(const QString& label) const {
  // A row hidden by refresh, such as the problem row of an item that is not a task, counts as not
  // found.
  for (QWidget* r : rows_)
    if (r->objectName() == label && r->isVisibleTo(body_)) return r;
  return nullptr;
}

// The titles must match those given to block in build; a section that keeps no line list gives an
// empty one.
QStringList TaskCardPanel::lines(const QString& sectionTitle) const {
  if (sectionTitle == QStringLiteral("Коментарі")) return commentsShown_;
  if (sectionTitle == QStringLiteral("Історія змін")) return historyShown_;
  if (sectionTitle == QStringLiteral("Обʼєднані задачі")) return mergedShown_;
  return {};
}

QMenu* TaskCardPanel::problemMenu() {
  if (!problemMenu_) problemMenu_ = new QMenu(this);
  // One menu is kept and refilled on each call, so its entries follow the item and the meeting's
  // problem list. If the item is gone the menu comes back empty.
  problemMenu_->clear();
  const auto task = item(ref_.t, ref_.id);
  if (!task) return problemMenu_;
  for (const QString& title : problemsOf(ref_.t)) {
    // A menu reads a single "&" as a shortcut mark, so "R&D" is passed as "R&&D" to show as "R&D".
    // Only the copy is escaped; the action stores the original title.
    QString shown = title;
    problemMenu_->addAction(shown.replace(QLatin1Char('&'), QStringLiteral("&&")), this, [this, title] {
      m_.updateItem(ref_.t, ref_.id, QStringLiteral("Проблема: ") + title, true,
                    [&](MeetItem& i) { i.problem = title; });
    });
  }
  if (task->problem) {
    problemMenu_->addSeparator();
    problemMenu_->addAction(QStringLiteral("Прибрати"), this, [this] {
      m_.updateItem(ref_.t, ref_.id, QStringLiteral("Проблему прибрано"), true,
                    [](MeetItem& i) { i.problem.reset(); });
    });
  }
  return problemMenu_;
}

void TaskCardPanel::saveTitle(const QString& text) {
  const auto task = item(ref_.t, ref_.id);
  // An emptied title is not stored: the item keeps its old one while the field may stand empty.
  // Text equal to the stored title is dropped too, so no needless update goes out.
  if (!task || text.isEmpty() || text == task->title) return;
  m_.updateItem(ref_.t, ref_.id, std::nullopt, true, [&](MeetItem& i) { i.title = text; });
}

void TaskCardPanel::saveDetail(const QString& text) {
  const auto task = item(ref_.t, ref_.id);
  // Unlike the title, the setting-out may be emptied, so only a missing item or unchanged text
  // stops the save.
  if (!task || text == task->detail) return;
  m_.updateItem(ref_.t, ref_.id, std::nullopt, true, [&](MeetItem& i) { i.detail = text; });
}

bool TaskCardPanel::eventFilter(QObject* watched, QEvent* event) {
  // Return sends the comment; Shift+Return breaks the line.
  if (watched == comment_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Enter is the keypad's key. Returning true keeps the key from the field, which would
    // otherwise add a line break of its own.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & Qt::ShiftModifier)) {
      addComment();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TaskCardPanel::addComment() {
  if (!comment_) return;
  const QString text = comment_->toPlainText().trimmed();
  if (text.isEmpty()) return;
  // The text is already copied, so the field can be cleared before the update. Clearing also hides
  // the add button through textChanged.
  comment_->clear();
  const QString line = stampNow() + QStringLiteral(" · ") + text;
  m_.updateItem(ref_.t, ref_.id, QStringLiteral("Додано коментар"), true, [&](MeetItem& i) {
    // An item without comments may have no list at all; value_or then starts an empty one, and the
    // new line goes to the end.
    QStringList list = i.comments.value_or(QStringList{});
    list << line;
    i.comments = list;
  });
}

void TaskCardPanel::reform() {
  // hint_ is null for a task without a meeting and before the body is built; both end here.
  if (!hint_) return;
  const auto task = item(ref_.t, ref_.id);
  if (!task) return;
  const QString text = hint_->toPlainText();
  hint_->clear();
  // A QCoro task starts at once and runs on after its returned object is dropped, so nothing here
  // waits for the result.
  reformWith(text, *task);
}

// The arguments are taken by value because the coroutine outlasts the call in reform, and
// references to that method's locals would dangle after the first wait.
QCoro::Task<void> TaskCardPanel::reformWith(QString hint, MeetItem task) {
  // The card may be closed during the wait. The guarded pointer tells whether the panel still
  // exists, and the local m and ref let the last step work without it. The model itself has to
  // outlive the job.
  const QPointer<TaskCardPanel> self(this);
  Model& m = m_;
  const CardRef ref = ref_;
  const QString kind = task.kind;
  const QString manual = QString(source::manual);
  const std::optional<MeetItem> old = task;
  const std::optional<QString> noProblem;
  const bool formed = co_await form(m, ref.t, kind, old, hint, manual, noProblem);
  if (self) {
    // The item is read again, since the copy passed in predates the job. fill is used instead of
    // stored so that the text goes in even when a field has the focus.
    if (const auto now = item(ref.t, ref.id)) {
      titleText_->fill(now->title);
      detailText_->fill(now->detail);
    }
    // A refused or failed job keeps what the person wrote for it.
    if (!formed && hint_->toPlainText().isEmpty()) hint_->setPlainText(hint);
  }
  // The empty edit changes no field and only passes the note along with the update. It uses m and
  // ref, not the members, because it also runs when the panel is gone.
  if (formed) m.updateItem(ref.t, ref.id, QStringLiteral("Переформовано"), true, [](MeetItem&) {});
}

}  // namespace nork
