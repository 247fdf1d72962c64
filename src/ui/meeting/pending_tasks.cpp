#include "ui/meeting/pending_tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/constants.h"
#include "core/kinds.h"
#include "core/log.h"
#include "model/model.h"
#include "tasks/parse_due.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

class TaskRow : public QWidget {
 public:
  explicit TaskRow(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), corner), faded(page, 0.6));
  }
};

}  // namespace

PendingTasks::PendingTasks(Model& m, const TranscriptPath& t, const QString& text, QWidget* parent)
    : QWidget(parent), m_(m), t_(t) {
  setObjectName(QStringLiteral("pendingTasks"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(16, 0, 16, 12);
  box->setSpacing(8);

  auto* heading = plainLabel(QStringLiteral("Задачі"), kitFont(13, QFont::Bold), navy, this);
  heading->setContentsMargins(0, 14, 0, 0);
  box->addWidget(heading);

  auto* input = new QHBoxLayout;
  input->setSpacing(8);
  field_ = new QLineEdit(text, this);
  field_->setPlaceholderText(QStringLiteral("Що зробити"));
  field_->setFont(kitFont(13));
  connect(field_, &QLineEdit::returnPressed, this, [this] { add(); });
  input->addWidget(field_, 1);
  input->addWidget(new Action(QStringLiteral("Додати"), true, [this] { add(); }, this));
  box->addLayout(input);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* inner = new QWidget;
  list_ = new QVBoxLayout(inner);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(6);
  list_->addStretch(1);
  scroll->setWidget(inner);
  inner->setAutoFillBackground(false);
  box->addWidget(scroll, 1);

  observe(&m_, {ModelField::tick}, this, [this] { refresh(); });
  refresh();
}

void PendingTasks::add() {
  const QString title = field_->text().trimmed();
  if (title.isEmpty()) return;
  MeetItem task(QString(kind::task), true, title, QString(), defaultWho, defaultDue(),
                QString(source::manual));
  task.done = false;
  task.status = QString(state::fresh);
  QList<MeetItem> items = m_.itemsOf(t_);
  items.append(task);
  // A write that failed keeps the typed text; the model has shown the failure.
  if (m_.saveItems(t_, items)) field_->clear();
  m_.tick.set(m_.tick() + 1);
}

void PendingTasks::removeItem(const QString& id) {
  QList<MeetItem> items = m_.itemsOf(t_);
  items.removeIf([&](const MeetItem& item) { return item.id == id; });
  ignoreFailure(m_.saveItems(t_, items), lcModel, "items file (importError shows it)");
  m_.tick.set(m_.tick() + 1);
}

QWidget* PendingTasks::makeRow(const MeetItem& item) {
  auto* row = new TaskRow(list_->parentWidget());
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(10, 10, 10, 10);
  line->setSpacing(8);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = plainLabel(item.title, kitFont(13, QFont::DemiBold), ink, row);
  title->setObjectName(QStringLiteral("title"));
  title->setWordWrap(true);
  texts->addWidget(title);
  auto* facts = new QHBoxLayout;
  facts->setSpacing(8);
  auto* whoPlace = new QWidget(row);
  whoPlace->setObjectName(QStringLiteral("who"));
  auto* whoBox = new QHBoxLayout(whoPlace);
  whoBox->setContentsMargins(0, 0, 0, 0);
  if (who_)
    if (QWidget* who = who_(m_, t_, item, whoPlace)) whoBox->addWidget(who);
  whoPlace->setVisible(who_ != nullptr);
  facts->addWidget(whoPlace);
  auto* due = plainLabel(item.due, kitFont(11), muted, row);
  due->setObjectName(QStringLiteral("due"));
  facts->addWidget(due);
  facts->addStretch(1);
  texts->addLayout(facts);
  line->addLayout(texts, 1);
  line->addSpacing(4);
  auto* remove = new QToolButton(row);
  remove->setObjectName(QStringLiteral("remove"));
  remove->setAutoRaise(true);
  const QPixmap cross = symbolPixmap(QStringLiteral("xmark"), 10, muted, devicePixelRatioF());
  if (cross.isNull()) {
    remove->setText(QStringLiteral("✕"));  // no icon theme: the same cross as a character
    remove->setFont(kitFont(10, QFont::DemiBold));
  } else {
    remove->setIcon(QIcon(cross));
    remove->setIconSize(QSize(10, 10));
  }
  remove->setToolTip(QStringLiteral("Прибрати"));
  remove->setCursor(Qt::PointingHandCursor);
  const QString id = item.id;
  connect(remove, &QToolButton::clicked, this, [this, id] { removeItem(id); });
  line->addWidget(remove, 0, Qt::AlignTop);
  return row;
}

void PendingTasks::refresh() {
  QList<MeetItem> tasks;
  for (const MeetItem& item : m_.itemsOf(t_))
    if (item.kind == kind::task) tasks.append(item);

  QStringList order;
  QMap<QString, MeetItem> now;
  for (const MeetItem& task : tasks) {
    if (now.contains(task.id)) continue;  // one row per id
    order << task.id;
    now.insert(task.id, task);
  }
  // Rows are kept by id; a row whose task changed is made anew.
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (!now.contains(it.key()) || !(now.value(it.key()) == shown_.value(it.key()))) {
      it.value()->hide();
      it.value()->deleteLater();
      shown_.remove(it.key());
      it = rows_.erase(it);
    } else {
      ++it;
    }
  }
  for (const QString& id : order) {
    QWidget* row = rows_.value(id);
    if (!row) {
      row = makeRow(now.value(id));
      rows_.insert(id, row);
      shown_.insert(id, now.value(id));
    } else {
      list_->removeWidget(row);
    }
  }
  for (int i = 0; i < order.size(); ++i) {
    list_->insertWidget(i, rows_.value(order[i]));
    rows_.value(order[i])->show();
  }
  order_ = order;
}

}  // namespace nork
