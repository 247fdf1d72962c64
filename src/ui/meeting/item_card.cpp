/*
 * Builds the card of one meeting item and brings it up to date in place. The constructor creates
 * the lasting widgets once and ends with set(), which copies an item in and then shows, hides or
 * refills them; kind and formed state therefore change visibility, not construction. The detail
 * line is the exception: showDetail() replaces it when its text or its gap status changes.
 * Deleting and opening go straight to the model, while a note on a gap line and the hint popover
 * both end in reform(), which works on the copy set last.
 */
#include "ui/meeting/item_card.h"

#include <QCoro/QCoroTask>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <cmath>

#include "core/constants.h"
#include "core/kinds.h"
#include "core/timecode.h"
#include "library/marks.h"
#include "model/model.h"
#include "model/model_forming.h"
#include "tasks/parse_due.h"
#include "ui/board/due_field.h"
#include "ui/board/state_menu.h"
#include "ui/board/who_field.h"
#include "ui/kit/chip_layouts.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/growing_edit.h"
#include "ui/kit/in_hub.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"
#include "ui/kit/shapes.h"
#include "ui/kit/small_spinner.h"
#include "ui/kit/text_button.h"
#include "ui/kit/tip.h"
#include "ui/meeting/prose.h"
#include "ui/meeting/task_merge.h"

namespace nork {

QColor itemAccent(const QString& kind) {
  if (kind == nork::kind::task) return navy;
  if (kind == nork::kind::important) return orange;
  return colorHex(0x16917C);
}

namespace {

// A glyph of the head row as a plain button.
TextButton* glyph(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* b = new TextButton(text, font, color, parent);
  b->setPadding({2, 0, 1, 0});
  b->setAlignment(Qt::AlignHCenter);
  return b;
}

// The title: a wrapping label that takes the click.
class TitleButton : public QAbstractButton {
 public:
  explicit TitleButton(QWidget* parent) : QAbstractButton(parent) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    label = plainLabel(QString(), kitFont(14, QFont::DemiBold), ink, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    box->addWidget(label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  QLabel* label;

 protected:
  // QAbstractButton leaves paintEvent() pure virtual, so it must be defined; the child label draws
  // the words itself.
  void paintEvent(QPaintEvent*) override {}
};

void setColor(QLabel* label, const QColor& color) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  label->setPalette(pal);
}

}  // namespace

// Widgets join the head row in reading order: what stands before the stretch keeps to the left,
// while the spinner, "↻" and "✕" are pushed to the right edge. Qt's parent ownership frees them
// all, so the raw members need no destructor.
ItemCard::ItemCard(Model& m, const TranscriptPath& txt, const MeetItem& item, int attached, QWidget* parent)
    : QWidget(parent), m_(m), txt_(txt), item_(item) {
  setObjectName(QStringLiteral("itemCard"));
  rows_ = new QVBoxLayout(this);
  rows_->setContentsMargins(10, 10, 10, 10);
  rows_->setSpacing(5);

  auto* head = new QHBoxLayout;
  head->setSpacing(6);
  pick_ = new PickBox(m_, item_.id, this);
  head->addWidget(pick_);
  badge_ = new ChipLabel(this);
  badge_->setObjectName(QStringLiteral("badge"));
  head->addWidget(badge_);
  time_ = plainLabel(QString(), kitFont(12), muted, this);
  time_->setObjectName(QStringLiteral("time"));
  head->addWidget(time_);
  chat_ = plainLabel(QStringLiteral("з чату"), kitFont(11), muted, this);
  head->addWidget(chat_);
  inHub_ = new InHub(this);
  head->addWidget(inHub_);
  attach_ = new QWidget(this);
  auto* clip = new QHBoxLayout(attach_);
  clip->setContentsMargins(0, 0, 0, 0);
  clip->setSpacing(3);
  auto* icon = new QLabel(attach_);
  icon->setPixmap(symbolPixmap(QStringLiteral("paperclip"), 11, muted, devicePixelRatioF()));
  clip->addWidget(icon);
  attachCount_ = plainLabel(QString(), kitFont(11, QFont::DemiBold), muted, attach_);
  clip->addWidget(attachCount_);
  head->addWidget(attach_);
  head->addStretch(1);
  spinner_ = new SmallSpinner(this);
  head->addWidget(spinner_);
  auto* rework = glyph(QStringLiteral("↻"), kitFont(14, QFont::DemiBold), navy, this);
  setTip(rework, QStringLiteral("Переформувати"));
  connect(rework, &QAbstractButton::clicked, this, [this] { openRework(); });
  reworkButton_ = rework;
  head->addWidget(rework);
  delete_ = glyph(QStringLiteral("✕"), kitFont(12), muted, this);
  // The lambda reads item_ when clicked, so it acts on the copy last given to set(), not on the
  // one the card was built with.
  connect(delete_, &QAbstractButton::clicked, this, [this] { m_.deleteTask(txt_, item_); });
  head->addWidget(delete_);
  rows_->addLayout(head);

  auto* title = new TitleButton(this);
  title->setObjectName(QStringLiteral("title"));
  titleText_ = title->label;
  connect(title, &QAbstractButton::clicked, this, [this] {
    // The title of an item that is not formed yet does nothing when clicked; set() gives it the
    // plain arrow cursor to match.
    if (item_.formed) m_.card.set(CardRef{txt_, item_.id});
  });
  title_ = title;
  rows_->addWidget(title_);

  problem_ = plainLabel(QString(), kitFont(11), muted, this);
  problem_->setObjectName(QStringLiteral("problem"));
  rows_->addWidget(problem_);

  fields_ = new QWidget(this);
  fields_->setObjectName(QStringLiteral("fields"));
  auto* flow = new FlowRow(fields_, FlowRowParams{8, false});
  flow->setContentsMargins(0, 0, 0, 0);
  // The three editors are made for every item, formed or not, so that an item formed later only
  // needs set() to reveal them.
  who_ = new WhoField(m_, txt_, item_, false, fields_);
  due_ = new DueField(m_, txt_, item_, false, fields_);
  state_ = new StateMenu(m_, txt_, item_, fields_);
  flow->addWidget(who_);
  flow->addWidget(due_);
  flow->addWidget(state_);
  rows_->addWidget(fields_);

  set(item, attached);
}

// Safe to repeat with the same item. item_ is replaced first because showDetail() and
// refreshBusy() read it rather than the argument.
void ItemCard::set(const MeetItem& item, int attached) {
  item_ = item;
  const bool task = item_.kind == kind::task;
  pick_->setId(item_.id);
  pick_->setVisible(task && item_.formed);

  badge_->setText(markTitle(item_.kind));
  // The member is declared as a QLabel, but the constructor always makes a ChipLabel, and the cast
  // relies on that. An unformed item gets a muted badge whatever its kind.
  static_cast<ChipLabel*>(badge_)->setLook({kitFont(11, QFont::DemiBold), Qt::white,
                                            item_.formed ? itemAccent(item_.kind) : muted,
                                            QMargins(7, 2, 7, 2)});
  time_->setVisible(item_.t.has_value());
  // Without a time the old text stays in the hidden label, so visibility and not the text tells
  // whether there is one.
  if (item_.t) time_->setText(timecode(*item_.t));
  chat_->setVisible(item_.source == source::chat);
  inHub_->setVisible(item_.hubRow.has_value());
  attach_->setVisible(attached > 0);
  attachCount_->setText(QString::number(attached));

  if (titleText_->text() != item_.title) titleText_->setText(item_.title);
  setColor(titleText_, item_.formed ? ink : ink2);
  title_->setCursor(item_.formed ? Qt::PointingHandCursor : Qt::ArrowCursor);
  showDetail();

  problem_->setVisible(item_.problem.has_value());
  if (item_.problem) problem_->setText(QStringLiteral("Проблема: ") + *item_.problem);

  fields_->setVisible(item_.formed);
  // The editors receive the new copy even while their row is hidden, so they are current when it
  // appears.
  who_->set(item_);
  due_->set(item_);
  state_->set(item_);
  state_->setVisible(task);
  refreshBusy();
}

// Builds the detail as selectable text, or as a gap line that takes a note when a formed item's
// detail is a gap.
void ItemCard::showDetail() {
  const bool gap = item_.formed && isGap(item_.detail);
  // The prefix makes the gap status part of the comparison. A gap text "X" gives "text:X" while
  // the item is unformed and "gap:X" once it is formed, so the widget is rebuilt although the
  // words are the same.
  const QString shown = (gap ? QStringLiteral("gap:") : QStringLiteral("text:")) + item_.detail;
  // The second condition covers an empty detail, for which no widget exists and none is needed.
  if (shown == detailShown_ && (detail_ || item_.detail.isEmpty())) return;
  // Rebuilt only when the text itself changes, so an open note field stays.
  detailShown_ = shown;
  if (detail_) {
    // Gone from sight at once: the card may be drawn again before it is deleted.
    detail_->hide();
    rows_->removeWidget(detail_);
    detail_->deleteLater();
  }
  detail_ = nullptr;
  if (item_.detail.isEmpty()) return;
  // Made without a parent because the branches differ: gapLine() is handed the label, while the
  // plain branch adopts it.
  auto* text = plainLabel(item_.detail, kitFont(13), gap ? alarm : ink2, nullptr);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (gap) {
    detail_ = gapLine(
        item_.detail, text, [this](const QString& note) { reform(note); }, this);
  } else {
    text->setParent(this);
    detail_ = text;
  }
  detail_->setObjectName(QStringLiteral("detail"));
  // The head row is at 0 and the title at 1, so the detail goes in at 2 and pushes the problem and
  // the fields down.
  rows_->insertWidget(rows_->indexOf(title_) + 1, detail_);
}

void ItemCard::refreshBusy() {
  spinner_->setVisible(m_.formingItems().contains(item_.id));
}

void ItemCard::reform(const QString& hint) {
  nork::form(m_, txt_, item_.kind, item_, hint, QString(source::manual));
}

void ItemCard::openRework() {
  // Built on first use and then kept, which is why a typed hint is still there next time. If the
  // popover is destroyed, the QPointer turns null and both the popover and hint_ are made anew;
  // hint_ is only good as long as rework_ is.
  if (!rework_) {
    auto* pop = new Popover(reworkButton_);
    pop->setContentsMargins(14, 14, 14, 14);
    auto* column = new QVBoxLayout(pop);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        plainLabel(QStringLiteral("Що взяти до уваги"), kitFont(13, QFont::DemiBold), navy, pop));
    hint_ = new GrowingEdit(3, 6, pop);
    hint_->setPlaceholderText(QStringLiteral("Можна лишити порожнім"));
    hint_->setAccessibleName(hint_->placeholderText());
    hint_->setFont(kitFont(13));
    column->addWidget(hint_);
    column->addWidget(new Action(
                          QStringLiteral("Переформувати"), true,
                          [this] {
                            const QString hint = hint_->toPlainText();
                            rework_->close();
                            reform(hint);
                          },
                          pop),
                      0, Qt::AlignLeft);
    pop->setFixedWidth(300);
    rework_ = pop;
  }
  rework_->popUp();
  // Focus is asked for after popUp(), when the field is on screen and can take the keyboard.
  hint_->setFocus();
}

void ItemCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), faded(page, 0.6));
}

}  // namespace nork
