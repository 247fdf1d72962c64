/*
 * Supplies the parts the split's blocks are built from: a titled card, a tinted row, name chips
 * and a done line. The card and the row only lay out and paint, and their subclasses fill the
 * inner columns. PeopleChips carries the interaction: set() rebuilds the chips when the names
 * change and marks the current one, while a press only calls the choose callback. The mark moves
 * when the owner calls set() again with the new name.
 */
#include "ui/split/split_kit.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/constants.h"
#include "core/dialogs.h"
#include "model/model.h"
#include "ui/kit/chip_layouts.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/text_button.h"

namespace nork {

QStringList splitPeople(const QStringList& participants, const QStringList& known) {
  QStringList out = participants;
  // Participants keep their order and come first: A, B with known B, C gives A, B, C. Only the
  // known names are checked for repeats.
  for (const QString& name : known)
    if (!out.contains(name)) out << name;
  return out;
}

QStringList splitPeople(const Model& m, const QString& transcript) {
  return splitPeople(m.participants(transcript), m.knownPeople());
}

SplitBlock::SplitBlock(const QString& title, const QString& text, QWidget* parent) : Card(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  column->setAlignment(Qt::AlignTop);
  auto* head = new QVBoxLayout;
  head->setSpacing(2);
  title_ = plainLabel(title, kitFont(15, QFont::Bold), navy, this);
  text_ = plainLabel(text, kitFont(12), muted, this);
  text_->setWordWrap(true);
  head->addWidget(title_);
  head->addWidget(text_);
  column->addLayout(head);
  // Subclasses add to this inner column, so positions counted in it start below the heading.
  content_ = new QVBoxLayout;
  content_->setSpacing(10);
  column->addLayout(content_);
}

SplitRow::SplitRow(int spacing, QWidget* parent) : QWidget(parent) {
  box_ = new QVBoxLayout(this);
  box_->setContentsMargins(10, 10, 10, 10);
  box_->setSpacing(spacing);
  box_->setAlignment(Qt::AlignTop);
}

void SplitRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), faded(page, 0.6));
}

ChoiceChip::ChoiceChip(const QString& name, bool current, std::function<void()> action, QWidget* parent)
    : ChipButton(name, std::move(action), parent), current_(current) {
  // Makes Qt send the hover events that event() turns into repaints; without it the glow would not
  // follow the mouse.
  setAttribute(Qt::WA_Hover);
}

void ChoiceChip::setCurrent(bool current) {
  // PeopleChips::set() calls this on each chip every time, so an unchanged state costs no repaint.
  if (current == current_) return;
  current_ = current;
  update();
}

QSize ChoiceChip::sizeHint() const {
  // The width follows the text, while the height is fixed at 26 to line up with the button for
  // another person.
  return {ChipButton::sizeHint().width(), 26};
}

ChipLook ChoiceChip::look() const {
  // The hover glow is painted here: the page's faded edges are a graphics
  // effect already, and Qt draws an effect inside another one out of place.
  const bool glow = underMouse();
  // Four cases: the current chip is solid navy, lightened under the mouse; the others are a navy
  // tint of 0.08, or 0.14 under the mouse.
  const QColor back = current_ ? (glow ? navy.lighter(125) : navy) : faded(navy, glow ? 0.14 : 0.08);
  return {kitFont(12, QFont::DemiBold), current_ ? QColor(Qt::white) : navy, back, QMargins(10, 0, 10, 0)};
}

bool ChoiceChip::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
  // The base class still gets the hover events, as the repaint is only an addition.
  return ChipButton::event(event);
}

PeopleChips::PeopleChips(const QString& ask, std::function<void(const QString&)> choose, QWidget* parent)
    : QWidget(parent), ask_(ask), choose_(std::move(choose)) {
  // Installs itself as this widget's layout, which the layout() calls here and in set() rely on.
  new FlowRow(this, FlowRowParams{6, false});
  other_ = new TextButton(QStringLiteral("＋ Інший"), kitFont(12, QFont::DemiBold), navy, this);
  other_->setObjectName(QStringLiteral("other"));
  other_->setFixedHeight(26);
  connect(other_, &QAbstractButton::clicked, this, [this] {
    // If the dialog returns no name, nothing is chosen and the callback is not called.
    if (const std::optional<QString> name = askName(ask_, QString())) choose_(*name);
  });
  layout()->addWidget(other_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PeopleChips::set(const QStringList& people, const QString& current) {
  if (people != people_) {
    people_ = people;
    // The chip pressed may be what changed the people: it goes once its click is done.
    for (ChoiceChip* chip : chips_) {
      layout()->removeWidget(chip);
      // Deletion waits for the event loop, so the old chip is hidden at once to keep it from
      // showing among the new ones.
      chip->hide();
      chip->deleteLater();
    }
    chips_.clear();
    // Taken out and added again after the loop, so that it stays behind the last name.
    layout()->removeWidget(other_);
    for (const QString& name : people) {
      auto* chip = new ChoiceChip(
          name, false, [this, name] { choose_(name); }, this);
      layout()->addWidget(chip);
      // A child created after its parent is already visible stays hidden until shown.
      chip->show();
      chips_ << chip;
    }
    layout()->addWidget(other_);
  }
  // Runs even when the names are unchanged, since the current person may differ. An empty name, or
  // one not among the chips, leaves all of them unmarked.
  for (ChoiceChip* chip : chips_) chip->setCurrent(!current.isEmpty() && chip->text() == current);
}

// Gives the first chip with that text, or null, so the caller has to check.
ChoiceChip* PeopleChips::chip(const QString& name) const {
  for (ChoiceChip* chip : chips_)
    if (chip->text() == name) return chip;
  return nullptr;
}

QColor doneGreen() {
  return colorHex(0x15803D);
}

QWidget* doneLine(const QString& text, QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setObjectName(QStringLiteral("done"));
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* mark = new QLabel(line);
  mark->setPixmap(
      symbolPixmap(QStringLiteral("checkmark.circle.fill"), 14, doneGreen(), line->devicePixelRatioF()));
  row->addWidget(mark);
  row->addWidget(plainLabel(text, kitFont(13, QFont::DemiBold), doneGreen(), line));
  row->addStretch(1);
  return line;
}

}  // namespace nork
