/*
 * Takes ticked tasks from the tick to the joined task. A PickBox flips its id in the model's
 * `picked` set; MergeBar watches that set, looks up which task lists hold the ids and, when there
 * is exactly one, lets its button call proposeJoin. JoinSheet edits a copy of a JoinDraft and
 * hands the edited copy to applyJoin. The widgets do not call each other: they write to the model
 * and bring themselves up to date when it reports a change.
 */
#include "ui/meeting/task_merge.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants.h"
#include "core/globals.h"
#include "model/model.h"
#include "model/model_join.h"
#include "tasks/items_store.h"
#include "tasks/parse_due.h"
#include "ui/board/field_label.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/tip.h"

namespace nork {

// ---- PickBox

PickBox::PickBox(Model& m, const QString& id, QWidget* parent) : QAbstractButton(parent), m_(m), id_(id) {
  setObjectName(QStringLiteral("pick"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setTip(this, QStringLiteral("Вибрати, щоб обʼєднати з іншими"));
  // TextSet's remove tells whether the id was there, so one call both tests and unticks; a missing
  // id is then inserted.
  connect(this, &QAbstractButton::clicked, this, [this] {
    m_.picked.update([&](TextSet& s) {
      if (!s.remove(id_)) s.insert(id_);
    });
  });
  // The box holds no checked state of its own: picked() asks the model at each paint. A repaint is
  // therefore enough when the set changes elsewhere, as when the bar clears it.
  observe(&m_, {ModelField::picked}, this, [this] { update(); });
}

// Moves the box to another task. The tick is looked up by id, so nothing but a repaint has to
// follow.
void PickBox::setId(const QString& id) {
  id_ = id;
  update();
}

bool PickBox::picked() const {
  return m_.picked().contains(id_);
}

void PickBox::paintEvent(QPaintEvent*) {
  // Drawn here rather than from the icon theme, so the box shows on any desktop.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The 13 px square is centred: in the hinted 18 px widget that leaves (18 - 13) / 2 = 2.5 px on
  // each side.
  const QRectF box((width() - 13) / 2.0, (height() - 13) / 2.0, 13, 13);
  if (!picked()) {
    p.setPen(QPen(muted, 1.3));
    // The inset is half the 1.3 px pen, so the stroke stays inside the square and the empty box
    // has the same outer size as the filled one.
    p.drawPath(continuousRect(box.adjusted(0.65, 0.65, -0.65, -0.65), 3));
    return;
  }
  p.fillPath(continuousRect(box, 3), navy);
  QPen tick(Qt::white, 1.8);
  tick.setCapStyle(Qt::RoundCap);
  tick.setJoinStyle(Qt::RoundJoin);
  p.setPen(tick);
  // The tick's points are offsets from the square's corner and fit a 13 px side; a change of that
  // size has to change them too.
  const QPointF o = box.topLeft();
  p.drawPolyline(QPolygonF({o + QPointF(3.2, 6.8), o + QPointF(5.6, 9.2), o + QPointF(9.9, 4.2)}));
}

// ---- MergeBar

QStringList meetingsWithPicked(const QSet<QString>& picked, const QString& looseTasks,
                               const QStringList& meetings) {
  QStringList found;
  // Stops at the first picked item of `t`, so a meeting holding several picked ids is still added
  // once.
  const auto look = [&](const QString& t) {
    for (const MeetItem& item : itemsOf(t))
      if (picked.contains(item.id)) {
        found << t;
        return;
      }
  };
  look(looseTasks);
  for (const QString& t : meetings) look(t);
  return found;
}

MergeBar::MergeBar(Model& m, const std::optional<TranscriptPath>& t, QWidget* parent)
    : QWidget(parent), m_(m), t_(t) {
  setObjectName(QStringLiteral("mergeBar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(10);
  count_ = plainLabel(QString(), kitFont(12, QFont::DemiBold), ink2, this);
  row->addWidget(count_);
  join_ = new Action(
      QStringLiteral("Обʼєднати"), true,
      [this] {
        // `meeting_` must be set before it is dereferenced, and the merging check keeps a second
        // proposal from starting while one is under way.
        if (meeting_ && !m_.merging()) proposeJoin(m_, *meeting_);
      },
      this);
  row->addWidget(join_);
  busy_ = busyLine(QStringLiteral("Nork AI обʼєднує…"), kitFont(12), ink2, 6, this);
  row->addWidget(busy_);
  warning_ =
      plainLabel(QStringLiteral("Обʼєднувати можна лише в межах однієї зустрічі"), kitFont(12), alarm, this);
  row->addWidget(warning_);
  auto* cancel = new FieldLabel(this);
  cancel->display(QStringLiteral("Скасувати"), navy);
  // Writing the empty set is all it does; the observer below then finds fewer than two picks and
  // hides the bar.
  connect(cancel, &QAbstractButton::clicked, this, [this] { m_.picked.set(TextSet{}); });
  cancel_ = cancel;
  row->addWidget(cancel_);
  row->addStretch(1);
  // The outcome depends on more than the ticks: the list of meetings, the tasks they hold and a
  // running merge change it as well.
  observe(&m_, {ModelField::picked, ModelField::tick, ModelField::items, ModelField::merging}, this,
          [this] { refresh(); });
  refresh();
}

// Works everything out afresh from the model. Below two picks `meeting_` is reset as well, so
// meeting() does not go on naming the last one.
void MergeBar::refresh() {
  const TextSet picked = m_.picked();
  if (picked.size() < 2) {
    meeting_.reset();
    hide();
    return;
  }
  const QStringList found = meetingsWithPicked(picked, globals().looseTasks, m_.items());
  // Both none and several end as nullopt: ids from two meetings give a size of 2, and ids that
  // match no task give 0. Either way the warning takes the place of the join.
  meeting_ = found.size() == 1 ? std::optional<QString>(found.first()) : std::nullopt;
  count_->setText(QStringLiteral("Вибрано: ") + QString::number(picked.size()));
  // With a single meeting, either the button or the spinner shows, depending on merging(); without
  // one, both are hidden.
  join_->setVisible(meeting_ && !m_.merging());
  busy_->setVisible(meeting_ && m_.merging());
  warning_->setVisible(!meeting_);
  show();
}

void MergeBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), Qt::white);
}

// ---- JoinSheet

QList<MeetItem> joinSources(const JoinDraft& draft, const QList<MeetItem>& items) {
  // Walks the items, not the draft's ids, which gives the file's order. An id with no matching
  // item drops out, so the result can be shorter than draft.ids.
  QList<MeetItem> out;
  for (const MeetItem& item : items)
    if (draft.ids.contains(item.id)) out << item;
  return out;
}

int datedSources(const QList<MeetItem>& sources, const QDate& today) {
  int n = 0;
  // Counts the dues parseDue can read; the parsed day itself is not kept.
  for (const MeetItem& item : sources)
    if (parseDue(item.due, today)) ++n;
  return n;
}

namespace {

// The placeholder vanishes once there is text, so it is also set as the accessible name, which
// stays.
QLineEdit* field(const QString& placeholder, const QString& text, QWidget* parent) {
  auto* edit = new QLineEdit(text, parent);
  edit->setPlaceholderText(placeholder);
  edit->setAccessibleName(edit->placeholderText());
  edit->setFont(kitFont(13));
  return edit;
}

}  // namespace

JoinSheet::JoinSheet(Model& m, const JoinDraft& draft, QWidget* parent) : QDialog(parent), m_(m), d_(draft) {
  setObjectName(QStringLiteral("joinSheet"));
  setWindowTitle(QStringLiteral("Нова спільна задача"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(18, 18, 18, 18);
  column->setSpacing(10);
  column->addWidget(plainLabel(QStringLiteral("Нова спільна задача"), kitFont(16, QFont::Bold), navy, this));

  title_ = field(QStringLiteral("Назва"), d_.title, this);
  column->addWidget(title_);

  detail_ = new GrowingEdit(3, 7, this);
  detail_->setPlaceholderText(QStringLiteral("Що зробити"));
  detail_->setAccessibleName(detail_->placeholderText());
  detail_->setFont(kitFont(13));
  detail_->setPlainText(d_.detail);
  column->addWidget(detail_);

  auto* row = new QHBoxLayout;
  row->setSpacing(8);
  who_ = field(QStringLiteral("Відповідальний"), d_.who, this);
  row->addWidget(who_, 1);
  auto* people = new QToolButton(this);
  people->setText(QStringLiteral("Людина"));
  people->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(people);
  // The menu is refilled each time it opens, so it shows the people known at that moment. A choice
  // merely fills the text field, where any other name can be typed.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    menu->clear();
    for (const QString& name : peopleNames())
      menu->addAction(name, this, [this, name] { who_->setText(name); });
  });
  people->setMenu(menu);
  people_ = people;
  row->addWidget(people_);
  due_ = field(QStringLiteral("Дедлайн дд.мм.рррр"), d_.due, this);
  due_->setFixedWidth(150);
  row->addWidget(due_);
  column->addLayout(row);

  note_ = plainLabel(QStringLiteral("Запропоновано найближчий термін із задач"), kitFont(11), muted, this);
  column->addWidget(note_);
  auto* caption = plainLabel(QStringLiteral("У картці задачі лишиться, з чого вона склалась:"),
                             kitFont(12, QFont::DemiBold), ink2, this);
  caption->setContentsMargins(0, 4, 0, 0);
  column->addWidget(caption);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMaximumHeight(170);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  sources_ = new QWidget(scroll);
  sources_->setObjectName(QStringLiteral("sources"));
  sourceRows_ = new QVBoxLayout(sources_);
  sourceRows_->setContentsMargins(0, 0, 0, 0);
  sourceRows_->setSpacing(6);
  // The widget is stretched to the scroll area's height; this keeps a few sources together at the
  // top.
  sourceRows_->setAlignment(Qt::AlignTop);
  scroll->setWidget(sources_);
  column->addWidget(scroll);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(new Action(
      QStringLiteral("Скасувати"), false, [this] { cancel(); }, this));
  buttons->addWidget(new Action(
      QStringLiteral("Обʼєднати"), true, [this] { apply(); }, this));
  column->addLayout(buttons);

  setFixedWidth(520);
  // A saved change renews the source list and the note but leaves the edited fields alone.
  observe(&m_, {ModelField::tick}, this, [this] { refresh(); });
  // A new draft while the sheet is open is a new sheet: its own fields.
  observe(&m_, {ModelField::joinDraft}, this, [this] {
    const auto now = m_.joinDraft();
    // The same id means this sheet's own draft, so what was typed stays. A cleared draft changes
    // nothing here.
    if (!now || now->id == d_.id) return;
    d_ = *now;
    title_->setText(d_.title);
    detail_->setPlainText(d_.detail);
    who_->setText(d_.who);
    due_->setText(d_.due);
    refresh();
  });
  refresh();
}

// Starts from `d_`, so that what has no field, such as the id, the meeting and the source ids,
// goes along. The texts are taken as typed, and `d_` itself is not changed.
JoinDraft JoinSheet::draft() const {
  JoinDraft d = d_;
  d.title = title_->text();
  d.detail = detail_->toPlainText();
  d.who = who_->text();
  d.due = due_->text();
  return d;
}

QStringList JoinSheet::peopleNames() const {
  QStringList names{ownerName};
  // Without a people list the owner is the one name offered.
  names << m_.lib().people.value_or(QStringList{});
  return names;
}

void JoinSheet::apply() {
  applyJoin(m_, draft());
}

void JoinSheet::cancel() {
  // This sheet's own joinDraft observer ignores an empty draft, so clearing it first does not
  // disturb the fields.
  m_.joinDraft.set(std::nullopt);
  reject();
}

// Reads the sources anew from the draft's meeting and rebuilds their entries.
void JoinSheet::refresh() {
  const QList<MeetItem> sources = joinSources(d_, m_.itemsOf(d_.t));
  // The note speaks of the nearest due, which takes at least two to choose from: of three tasks
  // with two readable dues the count is 2 and it shows; with one it is hidden.
  note_->setVisible(datedSources(sources, QDate::currentDate()) >= 2);
  while (QLayoutItem* old = sourceRows_->takeAt(0)) {
    // Deleting a layout item does not delete the widget it holds, so the widget goes first.
    delete old->widget();
    delete old;
  }
  for (const MeetItem& task : sources) {
    auto* entry = new QWidget(sources_);
    auto* lines = new QVBoxLayout(entry);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(1);
    auto* title = plainLabel(task.title, kitFont(13, QFont::DemiBold), ink, entry);
    title->setWordWrap(true);
    lines->addWidget(title);
    // Empty values get words, so the line never has a blank side: a task with neither reads "без
    // відповідального · без дедлайну".
    const QString who = task.who.isEmpty() ? QStringLiteral("без відповідального") : task.who;
    const QString due = task.due.isEmpty() ? QStringLiteral("без дедлайну") : task.due;
    lines->addWidget(plainLabel(who + QStringLiteral(" · ") + due, kitFont(11), muted, entry));
    if (task.problem)
      lines->addWidget(plainLabel(QStringLiteral("Проблема: ") + *task.problem, kitFont(11), muted, entry));
    sourceRows_->addWidget(entry);
  }
}

QDialog* joinSheetFor(Model& m, QWidget* parent) {
  const auto draft = m.joinDraft();
  if (!draft) return nullptr;
  return new JoinSheet(m, *draft, parent);
}

}  // namespace nork
