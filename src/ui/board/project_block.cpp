/*
 * Offers one task to the hub, or shows its category there once it is linked. build() chooses
 * between the two faces; the unlinked one is a form whose widgets sync() refills from the members,
 * so handlers change a member and then call sync(). load() fetches the categories and people the
 * form needs, and push() sends the task. Both are coroutines that can outlive the block, so after
 * waiting they test a QPointer before touching a member.
 */
#include "ui/board/project_block.h"

#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QDateEdit>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/constants.h"
#include "core/json_decode.h"
#include "hub/hub_client.h"
#include "model/model.h"
#include "tasks/parse_due.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/in_hub.h"
#include "ui/kit/look.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/text_button.h"

namespace nork {

// Gives none only when the reply is not a JSON object; a missing or odd list still yields
// meetingSub.
std::optional<HandOverMeta> readHandOverMeta(const QByteArray& reply) {
  const auto root = parseJson(reply);
  if (!root || !root->isObject()) return std::nullopt;
  const QJsonObject object = root->toObject();
  HandOverMeta meta;
  meta.subs << meetingSub;
  const QJsonValue subs = object.value(QLatin1String("subs"));
  const QJsonArray names = subs.toArray();
  // The names count as a whole: ["A", 5] gives just meetingSub, while ["A", meetingSub, "B"] gives
  // meetingSub, A, B. People are taken one by one, and an entry that does not decode is skipped.
  const bool allTexts = subs.isArray() && std::all_of(names.begin(), names.end(),
                                                      [](const QJsonValue& v) { return v.isString(); });
  if (allTexts)
    for (const QJsonValue& v : names)
      if (v.toString() != meetingSub) meta.subs << v.toString();
  for (const QJsonValue& v : object.value(QLatin1String("people")).toArray())
    if (const auto person = Person::fromJson(v)) meta.people << *person;
  return meta;
}

ProjectBlock::ProjectBlock(Model& m, const CardRef& ref, const MeetItem& item, QWidget* parent)
    : QWidget(parent), m_(m), ref_(ref), item_(item) {
  setObjectName(QStringLiteral("projectBlock"));
  const QDate now = QDate::currentDate();
  end_ = now.addDays(7).isValid() ? now.addDays(7) : now;
  build();
}

void ProjectBlock::build() {
  // A widget takes a new layout only after the old one is gone; the child widgets survive this and
  // are handled below.
  delete layout();
  // Later: the form may be swapped while one of its own buttons is handled.
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->hide();
    // Detached now, as a widget waiting for deletion would still be found by name, for instance
    // "hubSub" in set().
    child->setParent(nullptr);
    child->deleteLater();
  }
  // sync() takes a null send_ to mean that there is no form, so the pointers must not keep the old
  // widgets.
  send_ = nullptr;
  spinner_ = nullptr;
  moreButton_ = nullptr;
  summary_ = errorLine_ = heldLine_ = nullptr;
  pickers_ = nullptr;
  subPicker_ = nullptr;
  endPicker_ = nullptr;

  if (linked()) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new InHub(this));
    auto* sub = plainLabel(item_.hubSub.value_or(QString()), kitFont(12), muted, this);
    sub->setObjectName(QStringLiteral("hubSub"));
    // Takes the rest of the row: a long category is cut rather than widening
    // the card, a short one keeps its width beside the mark.
    sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(sub, 1);
    return;
  }

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* top = new QHBoxLayout;
  top->setSpacing(8);
  send_ = new Action(
      QStringLiteral("Передати в веб"), true, [this] { handOver(); }, this);
  // sync() casts this effect without a check, so the button must keep it.
  send_->setGraphicsEffect(new QGraphicsOpacityEffect(send_));
  top->addWidget(send_);
  spinner_ = new SmallSpinner(this);
  top->addWidget(spinner_);
  top->addStretch(1);
  moreButton_ = new TextButton(QString(), kitFont(12), navy, this);
  connect(moreButton_, &QAbstractButton::clicked, this, [this] {
    more_ = !more_;
    sync();
  });
  top->addWidget(moreButton_);
  column->addLayout(top);

  summary_ = plainLabel(QString(), kitFont(12), muted, this);
  summary_->setObjectName(QStringLiteral("summary"));
  summary_->setWordWrap(true);
  column->addWidget(summary_);

  pickers_ = new QWidget(this);
  auto* grid = new QVBoxLayout(pickers_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  const auto pickerRow = [&](const QString& label, QWidget* picker) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(plainLabel(label, kitFont(12), ink, pickers_));
    picker->setFont(kitFont(12));
    row->addWidget(picker, 1);
    grid->addLayout(row);
  };
  subPicker_ = new QComboBox(pickers_);
  // activated comes from the user's choice alone, whereas dateChanged below also follows
  // setDate(), which is why sync() has to block it.
  connect(subPicker_, &QComboBox::activated, this,
          [this](int index) { setSub(subPicker_->itemText(index)); });
  pickerRow(QStringLiteral("Категорія"), subPicker_);
  endPicker_ = new QDateEdit(pickers_);
  endPicker_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  endPicker_->setCalendarPopup(true);
  connect(endPicker_, &QDateEdit::dateChanged, this, [this](const QDate& d) { setEnd(d); });
  pickerRow(QStringLiteral("Дедлайн"), endPicker_);
  column->addWidget(pickers_);

  heldLine_ = plainLabel(QStringLiteral("Можливо, задача вже є у вебі: відповідь на передачу не дійшла. "
                                        "Перевірте там, перш ніж передати ще раз."),
                         kitFont(12), ink2, this);
  heldLine_->setObjectName(QStringLiteral("heldLine"));
  heldLine_->setWordWrap(true);
  column->addWidget(heldLine_);

  errorLine_ = plainLabel(QString(), kitFont(12), alarm, this);
  errorLine_->setObjectName(QStringLiteral("handOverError"));
  errorLine_->setWordWrap(true);
  column->addWidget(errorLine_);

  // Fills the form at once; with no category chosen yet, the summary shows "…" and the button
  // stays disabled until load() brings one.
  sync();
  load();
}

void ProjectBlock::sync() {
  if (!send_) return;
  const bool can = !sub_.isEmpty() && !busy_;
  send_->setEnabled(can);
  static_cast<QGraphicsOpacityEffect*>(send_->graphicsEffect())->setOpacity(can ? 1.0 : 0.5);
  spinner_->setVisible(busy_);
  moreButton_->setText(more_ ? QStringLiteral("Сховати") : QStringLiteral("Змінити"));
  moreButton_->updateGeometry();
  summary_->setText(QStringLiteral("Категорія: ") + (sub_.isEmpty() ? QStringLiteral("…") : sub_) +
                    QStringLiteral(" · дедлайн ") + end_.toString(QStringLiteral("dd.MM.yyyy")));
  pickers_->setVisible(more_);
  {
    const QSignalBlocker quiet(subPicker_);
    if (subPicker_->count() != subs_.size()) {
      subPicker_->clear();
      subPicker_->addItems(subs_);
    }
    // A category missing from the list gives -1, which leaves the box with no choice.
    subPicker_->setCurrentIndex(subs_.indexOf(sub_));
  }
  {
    const QSignalBlocker quiet(endPicker_);
    endPicker_->setDate(end_);
  }
  errorLine_->setText(error_);
  errorLine_->setVisible(!error_.isEmpty());
  heldLine_->setVisible(item_.hubHeld.value_or(false) && !busy_);
}

void ProjectBlock::set(const MeetItem& item) {
  const bool wasLinked = linked();
  item_ = item;
  // Rebuilt only when the link appears or goes; otherwise the form stays, and with it the category
  // and day already chosen.
  if (linked() != wasLinked) {
    build();
  } else if (linked()) {
    if (auto* sub = findChild<QLabel*>(QStringLiteral("hubSub")))
      sub->setText(item_.hubSub.value_or(QString()));
  } else {
    sync();
  }
}

void ProjectBlock::setSub(const QString& sub) {
  sub_ = sub;
  sync();
}

void ProjectBlock::setEnd(const QDate& end) {
  if (!end.isValid()) return;
  end_ = end;
  sync();
}

QCoro::Task<void> ProjectBlock::load() {
  // The task's own due becomes the deadline when it reads; otherwise end_ stays, a week from today
  // by default.
  if (const auto due = parseDue(item_.due)) end_ = *due;
  sync();
  const QPointer<ProjectBlock> self(this);
  std::optional<HandOverMeta> meta;
  try {
    const QString action = QStringLiteral("nork_meta");
    const QJsonObject empty;
    meta = readHandOverMeta(co_await hub(action, empty));
  } catch (const HubError&) {
  }
  if (!self) co_return;
  ++loads_;
  // A hub error and an unreadable reply both end here. subs_ and sub_ stay as they were, so with
  // no category yet the form cannot send.
  if (!meta) {
    error_ = QStringLiteral("Хаб не відповідає");
    sync();
    co_return;
  }
  subs_ = meta->subs;
  people_ = meta->people;
  if (sub_.isEmpty()) sub_ = meetingSub;
  sync();
}

void ProjectBlock::handOver() {
  if (busy_ || sub_.isEmpty()) return;
  push();
}

QCoro::Task<void> ProjectBlock::push() {
  // Set before the first wait, so a second press stops at the check in handOver().
  busy_ = true;
  error_.clear();
  sync();
  const QPointer<ProjectBlock> self(this);
  // Western digits whatever the system's locale.
  const QString end = end_.toString(Qt::ISODate);
  // Copies for the length of the call: set() or the pickers may change the members, or the block
  // may go, before it returns. The failure text goes to a local for the same reason.
  const QString t = ref_.t;
  const MeetItem task = item_;
  const QString sub = sub_;
  const QList<Person> people = people_;
  QString failure;
  try {
    co_await m_.pushTask(t, task, sub, end, people);
  } catch (const HubError& e) {
    failure = e.text();
  }
  if (!self) co_return;
  // Success changes no more than this here: the face turns to the linked one when set() receives
  // the linked item.
  busy_ = false;
  error_ = failure;
  sync();
}

}  // namespace nork
