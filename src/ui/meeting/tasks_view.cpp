#include "ui/meeting/tasks_view.h"

#include <QButtonGroup>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/constants.h"
#include "core/kinds.h"
#include "library/attachments.h"
#include "model/model.h"
#include "model/model_forming.h"
#include "tasks/item_queries.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/fold_head.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/surfaces.h"
#include "ui/meeting/item_card.h"
#include "ui/meeting/task_merge.h"

namespace nork {

QString groupName(const MeetItem& item) {
  const QString name = item.who.isEmpty() ? QStringLiteral("Без відповідального") : item.who;
  return name.normalized(QString::NormalizationForm_C);
}

QStringList groupOrder(const QList<MeetItem>& items) {
  QStringList names;
  for (const MeetItem& item : items) {
    const QString name = groupName(item);
    if (!names.contains(name)) names << name;
  }
  // By Unicode scalars: UTF-16 units would put a character beyond the basic
  // plane before U+E000…U+FFFF.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const auto ua = a.toUcs4();
    const auto ub = b.toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
  });
  return names;
}

QString foldKey(const MeetingStem& stem, const QString& group) {
  return QStringLiteral("who") + stem + group;
}

namespace {

// One segment of the kind picker.
QPushButton* segment(const QString& title, QWidget* parent) {
  auto* b = new QPushButton(title, parent);
  b->setCheckable(true);
  b->setFont(kitFont(12, QFont::Medium));
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

TasksView::TasksView(Model& m, const TranscriptPath& txt, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), stem_(stemOf(txt)), kind_(kind::task) {
  setObjectName(QStringLiteral("tasks"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  banner_ = new QWidget(this);
  banner_->setObjectName(QStringLiteral("banner"));
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(14, 14, 14, 14);
  bannerRow->setSpacing(8);
  bannerRow->addStretch(1);
  bannerRow->addWidget(new SmallSpinner(banner_));
  bannerRow->addWidget(
      plainLabel(QStringLiteral("Nork AI формує задачі за натисканнями…"), kitFont(13), ink2, banner_));
  bannerRow->addStretch(1);
  column->addWidget(banner_);

  body_ = new QStackedWidget(this);
  auto* scroll = new QScrollArea(body_);
  scroll->setObjectName(QStringLiteral("list"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->viewport()->setAutoFillBackground(false);
  groupsBox_ = new QWidget(scroll);
  groupRows_ = new QVBoxLayout(groupsBox_);
  groupRows_->setContentsMargins(14, 14, 14, 14);
  groupRows_->setSpacing(8);
  groupRows_->addStretch(1);
  scroll->setWidget(groupsBox_);
  // The card's white shows through (setWidget turns the fill on).
  groupsBox_->setAutoFillBackground(false);
  scroll_ = scroll;
  body_->addWidget(scroll_);

  empty_ = new QWidget(body_);
  empty_->setObjectName(QStringLiteral("empty"));
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setSpacing(8);
  emptyColumn->addStretch(1);
  auto* none = plainLabel(QStringLiteral("Задач ще немає"), kitFont(13), muted, empty_);
  none->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(none);
  generate_ = new Action(QStringLiteral("Згенерувати задачі"), true, [this] { generateTasks(m_, txt_); }, empty_);
  emptyColumn->addWidget(generate_, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  body_->addWidget(empty_);
  column->addWidget(body_, 1);

  mergeBar_ = new MergeBar(m_, txt_, this);
  column->addWidget(mergeBar_);
  column->addWidget(hairline(Qt::Horizontal, this));

  auto* bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("bottomBar"));
  auto* bar = new QHBoxLayout(bottom);
  bar->setContentsMargins(12, 12, 12, 12);
  bar->setSpacing(8);
  addButton_ = new Action(QStringLiteral("＋ Додати"), false, [this] { openAdd(); }, bottom);
  bar->addWidget(addButton_);
  addSpinner_ = new SmallSpinner(bottom);
  bar->addWidget(addSpinner_);
  bar->addStretch(1);
  rebuild_ = new Action(QStringLiteral("Перезібрати"), false, [this] { formFromMarks(m_, txt_); }, bottom);
  bar->addWidget(rebuild_);
  more_ = new Action(QStringLiteral("Згенерувати ще"), false, [this] { generateTasks(m_, txt_); }, bottom);
  bar->addWidget(more_);
  column->addWidget(bottom);

  observe(&m_, {ModelField::tick, ModelField::forming, ModelField::flipped}, this, [this] { schedule(); });
  observe(&m_, {ModelField::formingItems}, this, [this] { refreshBusy(); });
  refresh();
}

void TasksView::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    if (scheduled_) refresh();
  });
}

TasksView::Group& TasksView::group(const QString& name) {
  auto found = groups_.find(name);
  if (found != groups_.end()) return *found;
  auto* box = new QWidget(groupsBox_);
  auto* rows = new QVBoxLayout(box);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(8);
  auto* head = new FoldHead(m_, foldKey(stem_, name), name, 0, true, 0, box);
  rows->addWidget(head);
  return *groups_.insert(name, Group{box, rows, head});
}

void TasksView::refresh() {
  scheduled_ = false;
  const QList<MeetItem> items = m_.itemsOf(txt_);
  const bool forming = m_.forming().contains(txt_);
  banner_->setVisible(forming);
  body_->setCurrentWidget(!items.isEmpty() || forming ? scroll_ : empty_);
  rebuild_->setVisible(!marksOf(txt_).isEmpty());
  more_->setVisible(!items.isEmpty() && !forming);

  QHash<QString, int> attached;
  for (const Attachment& a : attachments(txt_))
    if (a.task) ++attached[*a.task];

  const QStringList order = groupOrder(items);
  const TextSet flipped = m_.flipped();
  QSet<QString> kept;
  for (int g = 0; g < order.size(); ++g) {
    const QString& name = order[g];
    QList<const MeetItem*> members;
    for (const MeetItem& item : items)
      if (groupName(item) == name) members << &item;
    const bool open = !flipped.contains(foldKey(stem_, name));
    Group& grp = group(name);
    grp.head->set(name, int(members.size()), open, 0);
    if (groupRows_->indexOf(grp.box) != g) groupRows_->insertWidget(g, grp.box);
    grp.box->show();
    if (!open) continue;
    for (int i = 0; i < members.size(); ++i) {
      const MeetItem& item = *members[i];
      const int count = attached.value(item.id);
      ItemCard* card = cards_.value(item.id);
      if (!card) {
        card = new ItemCard(m_, txt_, item, count, grp.box);
        cards_.insert(item.id, card);
        ++made_;
      } else if (card->item() != item || card->attachCount()->text() != QString::number(count)) {
        card->set(item, count);
      }
      // Moved only when out of place, so a card being edited keeps its focus.
      if (grp.rows->indexOf(card) != i + 1) grp.rows->insertWidget(i + 1, card);
      card->show();
      kept.insert(item.id);
    }
  }
  for (auto it = cards_.begin(); it != cards_.end();) {
    if (kept.contains(it.key())) {
      ++it;
      continue;
    }
    // Out of the layout at once; deleted later, as its own menu may be what
    // changed the file.
    ItemCard* card = *it;
    card->hide();
    if (QLayout* rows = card->parentWidget()->layout()) rows->removeWidget(card);
    card->deleteLater();
    it = cards_.erase(it);
  }
  for (auto it = groups_.begin(); it != groups_.end();) {
    if (order.contains(it.key())) {
      ++it;
      continue;
    }
    it->box->hide();
    groupRows_->removeWidget(it->box);
    it->box->deleteLater();
    it = groups_.erase(it);
  }
  order_ = order;
  refreshBusy();
}

void TasksView::refreshBusy() {
  addSpinner_->setVisible(m_.formingItems().contains(txt_));
  for (ItemCard* card : std::as_const(cards_)) card->refreshBusy();
}

bool TasksView::showsList() const { return body_->currentWidget() == scroll_; }

QList<FoldHead*> TasksView::heads() const {
  QList<FoldHead*> out;
  for (const QString& name : order_)
    if (groups_.contains(name)) out << groups_.value(name).head;
  return out;
}

QList<ItemCard*> TasksView::cards() const {
  QList<ItemCard*> out;
  for (const QString& name : order_) {
    if (!groups_.contains(name)) continue;
    const Group grp = groups_.value(name);
    for (int i = 1; i < grp.rows->count(); ++i)
      if (auto* card = dynamic_cast<ItemCard*>(grp.rows->itemAt(i)->widget())) out << card;
  }
  return out;
}

void TasksView::setAddKind(const QString& kind) {
  kind_ = kind;
  if (!kinds_) return;
  for (int i = 0; i < markKinds.size(); ++i)
    if (markKinds[i].kind == kind) kinds_->button(i)->setChecked(true);
}

void TasksView::openAdd() {
  if (!add_) {
    auto* pop = new Popover(addButton_);
    pop->setContentsMargins(14, 14, 14, 14);
    auto* column = new QVBoxLayout(pop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* picker = new QHBoxLayout;
    picker->setSpacing(0);
    kinds_ = new QButtonGroup(pop);
    kinds_->setExclusive(true);
    for (int i = 0; i < markKinds.size(); ++i) {
      auto* b = segment(markKinds[i].title, pop);
      kinds_->addButton(b, i);
      picker->addWidget(b, 1);
    }
    connect(kinds_, &QButtonGroup::idClicked, this, [this](int i) { kind_ = markKinds.value(i).kind; });
    column->addLayout(picker);
    addText_ = new QPlainTextEdit(pop);
    addText_->setPlaceholderText(QStringLiteral("Що має бути в записі"));
    addText_->setFont(kitFont(13));
  addText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto fit = [this] {
      const QFontMetrics metrics(addText_->font());
      const int lines = std::clamp(int(addText_->document()->size().height()), 3, 6);
      addText_->setFixedHeight(lines * metrics.lineSpacing() + 2 * int(addText_->document()->documentMargin()) + 4);
    };
    connect(addText_, &QPlainTextEdit::textChanged, pop, fit);
    fit();
    column->addWidget(addText_);
    column->addWidget(new Action(QStringLiteral("Сформувати"), true, [this] { formNew(); }, pop), 0,
                      Qt::AlignLeft);
    pop->setFixedWidth(300);
    add_ = pop;
  }
  setAddKind(kind_);
  add_->popUp();
  addText_->setFocus();
}

void TasksView::formNew() {
  const QString text = addText_ ? addText_->toPlainText() : QString();
  const QString kind = kind_;
  if (addText_) addText_->clear();
  if (add_) add_->close();
  form(m_, txt_, kind, std::nullopt, text, QString(source::manual));
}

}  // namespace nork
