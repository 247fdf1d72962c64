#include "ui/board/all_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "core/globals.h"
#include "core/kinds.h"
#include "model/model.h"
#include "ui/board/due_field.h"
#include "ui/board/state_menu.h"
#include "ui/board/who_field.h"
#include "ui/kit/colors.h"
#include "ui/kit/in_hub.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/text_button.h"
#include "ui/kit/wrapped_text.h"
#include "ui/meeting/task_merge.h"

namespace nork {

namespace {

// The title cell: a plain button whose whole rectangle takes the click.
class TitleCell : public QAbstractButton {
 public:
  explicit TitleCell(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }

 protected:
  void paintEvent(QPaintEvent*) override {}
};

void setColor(QLabel* label, const QColor& color) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
}

// A cell of a fixed width whose content stands at its leading edge.
QWidget* fixedCell(QWidget* content, int width, QWidget* parent) {
  auto* cell = new QWidget(parent);
  cell->setFixedWidth(width);
  auto* box = new QHBoxLayout(cell);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
  box->addStretch(1);
  return cell;
}

}  // namespace

AllRow::AllRow(Model& m, const TranscriptPath& t, const MeetItem& item, QWidget* parent)
    : QWidget(parent), m_(m), t_(t), item_(item) {
  setObjectName(QStringLiteral("allRow"));
  pick_ = new PickBox(m_, item_.id, this);

  titleCell_ = new TitleCell(this);
  titleCell_->setObjectName(QStringLiteral("titleCell"));
  title_ = plainLabel(QString(), kitFont(14, QFont::DemiBold), ink, titleCell_);
  title_->setWordWrap(true);
  title_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  title_->setAttribute(Qt::WA_TransparentForMouseEvents);
  inHub_ = new InHub(titleCell_);
  inHub_->setAttribute(Qt::WA_TransparentForMouseEvents);
  detail_ = new WrappedText(2, kitFont(12), ink2, titleCell_);
  detail_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* first = new QHBoxLayout;
  first->setSpacing(6);
  first->addWidget(title_, 1, Qt::AlignTop);
  first->addWidget(inHub_, 0, Qt::AlignTop);
  auto* stack = new QVBoxLayout(titleCell_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  stack->addLayout(first);
  stack->addWidget(detail_);
  connect(titleCell_, &QAbstractButton::clicked, this, [this] { m_.card.set(CardRef{t_, item_.id}); });

  who_ = new WhoField(m_, t_, item_, true, this);
  due_ = new DueField(m_, t_, item_, true, this);
  state_ = new StateMenu(m_, t_, item_, this);
  meeting_ = new TextButton(QString(), kitFont(12), navy, this);
  meeting_->setObjectName(QStringLiteral("meetingCell"));
  connect(meeting_, &QAbstractButton::clicked, this, [this] { openMeeting(); });
  meeting_->setMaximumWidth(meetingWidth);

  auto* box = new QHBoxLayout(this);
  box->setContentsMargins(padX, padY, padX, padY);
  box->setSpacing(spacing);
  box->addWidget(pick_, 0, Qt::AlignTop);
  box->addWidget(titleCell_, 1, Qt::AlignTop);
  box->addWidget(fixedCell(who_, whoWidth, this), 0, Qt::AlignTop);
  box->addWidget(fixedCell(due_, dueWidth, this), 0, Qt::AlignTop);
  box->addWidget(fixedCell(state_, stateWidth, this), 0, Qt::AlignTop);
  box->addWidget(fixedCell(meeting_, meetingWidth, this), 0, Qt::AlignTop);
  set(t, item);
}

void AllRow::set(const TranscriptPath& t, const MeetItem& item) {
  t_ = t;
  item_ = item;
  pick_->setId(item.id);
  title_->setText(item.title);
  setColor(title_, item.state() == state::done ? muted : ink);
  inHub_->setVisible(item.hubRow.has_value());
  detail_->setText(item.detail);
  detail_->setVisible(!item.detail.isEmpty());
  who_->set(item);
  due_->set(item);
  state_->set(item);
  const bool loose = t == globals().looseTasks;
  const QString meeting = loose ? QStringLiteral("Без зустрічі") : m_.name(t);
  meeting_->setText(QFontMetrics(meeting_->font()).elidedText(meeting, Qt::ElideRight, meetingWidth));
  meeting_->setToolTip(meeting.toHtmlEscaped());
  meeting_->setCursor(loose ? Qt::ArrowCursor : Qt::PointingHandCursor);
  // The layout is asked again for the height the new texts need.
  if (layout()) layout()->invalidate();
}

int AllRow::heightFor(const MeetItem& item, int width) const {
  // The field cells are one line each, whatever they hold.
  if (fields_ < 0) {
    fields_ = pick_->sizeHint().height();
    for (QWidget* w : {static_cast<QWidget*>(who_), static_cast<QWidget*>(due_),
                       static_cast<QWidget*>(state_), static_cast<QWidget*>(meeting_)})
      fields_ = std::max(fields_, w->sizeHint().height());
  }
  const int fields = fields_;
  const int cell = width - 2 * padX - pick_->sizeHint().width() - 5 * spacing - whoWidth - dueWidth -
                   stateWidth - meetingWidth;
  const int titleWidth = std::max(1, cell - (item.hubRow ? 6 + inHub_->sizeHint().width() : 0));
  const QFontMetrics fm(title_->font());
  int text = fm.boundingRect(QRect(0, 0, titleWidth, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, item.title)
                 .height();
  text = std::max(text, fm.height());
  if (item.hubRow) text = std::max(text, inHub_->sizeHint().height());
  if (!item.detail.isEmpty()) {
    const QFontMetricsF dm(detail_->font());
    text += 2 + int(std::ceil(wrappedLines(item.detail, detail_->font(), std::max(1, cell), 2).size() *
                              dm.lineSpacing()));
  }
  return 2 * padY + std::max(fields, text);
}

void AllRow::openMeeting() {
  if (t_ == globals().looseTasks) return;
  m_.selected.set(t_);
  m_.tab.set(MeetingTab::overview);
  m_.showAll.set(false);
  m_.showCal.set(false);
}

void AllRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRectF(0, height() - 1, width(), 1), faded(ink, 0.06));
}

}  // namespace nork
