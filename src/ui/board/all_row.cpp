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

// Where the title's lines and the hub mark go in a title line `width` wide:
// the title wraps in what the mark leaves, the mark stands 6 after the
// title's text on its first baseline.
struct TitlePlaces {
  QRect title;
  QPoint mark;
  int height = 0;
};

constexpr int markGap = 6;

TitlePlaces titlePlaces(const QFont& font, const QString& title, int width, QSize mark) {
  const QFontMetrics fm(font);
  const int room = std::max(1, width - (mark.isValid() ? markGap + mark.width() : 0));
  const QRect text = fm.boundingRect(QRect(0, 0, room, 1 << 20), Qt::AlignLeft | Qt::TextWordWrap, title);
  TitlePlaces out;
  out.title = QRect(0, 0, room, std::max(text.height(), fm.height()));
  out.height = out.title.height();
  if (mark.isValid()) {
    // The mark's text sits 2 below its top edge (its padding).
    const int markBaseline = inHubLook().padding.top() + QFontMetrics(inHubLook().font).ascent();
    int y = fm.ascent() - markBaseline;
    if (y < 0) {
      out.title.translate(0, -y);
      y = 0;
    }
    out.mark = QPoint(std::min(text.width(), room) + markGap, y);
    out.height = std::max(out.title.bottom() + 1, y + mark.height());
  }
  return out;
}

// The title's first line: the title wrapping over as many lines as it needs
// and, beside its text, the hub mark. Laid out by hand: a box layout stretches
// the title over the whole cell and keeps its height from an earlier text
// while the row is a hidden stamp.
class TitleLine : public QWidget {
 public:
  TitleLine(QLabel* title, InHub* mark, QWidget* parent) : QWidget(parent), title_(title), mark_(mark) {
    title_->setParent(this);
    mark_->setParent(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  QSize markSize() const { return mark_->isVisibleTo(this) ? mark_->sizeHint() : QSize(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    return titlePlaces(title_->font(), title_->text(), width, markSize()).height;
  }
  QSize sizeHint() const override { return {200, heightForWidth(200)}; }
  QSize minimumSizeHint() const override { return {40, QFontMetrics(title_->font()).height()}; }
  // After a new text or mark: the places and the height asked again.
  void relayout() {
    updateGeometry();
    place();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  void place() {
    const TitlePlaces at = titlePlaces(title_->font(), title_->text(), width(), markSize());
    title_->setGeometry(at.title);
    mark_->setGeometry(QRect(at.mark, mark_->sizeHint()));
  }

  QLabel* title_;
  InHub* mark_;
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
  titleLine_ = new TitleLine(title_, inHub_, titleCell_);
  titleLine_->setAttribute(Qt::WA_TransparentForMouseEvents);
  detail_ = new WrappedText(2, kitFont(12), ink2, titleCell_);
  detail_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* stack = new QVBoxLayout(titleCell_);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(2);
  stack->addWidget(titleLine_);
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
  titleCell_->setAccessibleName(item.title);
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
  // The layouts are asked again for the heights the new texts need. A hidden
  // stamp's children tell no layout of their change, so each is told here.
  static_cast<TitleLine*>(titleLine_)->relayout();
  titleCell_->layout()->invalidate();
  titleCell_->updateGeometry();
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
  int text =
      titlePlaces(title_->font(), item.title, std::max(1, cell), item.hubRow ? inHub_->sizeHint() : QSize())
          .height;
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
