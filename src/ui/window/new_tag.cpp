/*
 * A small form that creates a tag from a typed name and one of the preset colours, and can put it
 * on a transcript at once. The dots report clicks to the form, which holds the chosen colour and
 * marks the matching dot. The button and the Return key both lead to the same creation step, which
 * ends by calling the done callback; in the popover that callback closes it.
 */
#include "ui/window/new_tag.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "core/constants.h"
#include "library/library_records.h"
#include "model/model.h"
#include "ui/kit/chips.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/popover.h"

namespace nork {

ColorDot::ColorDot(quint32 color, QWidget* parent) : QAbstractButton(parent), color_(color) {
  setFixedSize(20, 20);
  setCursor(Qt::PointingHandCursor);
}

// Choosing a colour calls this on every dot, so the early return limits repainting to the dots
// whose mark changes.
void ColorDot::setChosen(bool chosen) {
  if (chosen == chosen_) return;
  chosen_ = chosen;
  update();
}

void ColorDot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF circle = QRectF(rect());
  p.setPen(Qt::NoPen);
  p.setBrush(colorHex(color_));
  p.drawEllipse(circle);
  if (!chosen_) return;
  // The ring is stroked on the circle's edge, half of it inside.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(ink, 2));
  // The inset of 1 is half the pen's width of 2, so the whole ring stays inside the 20 by 20
  // widget and is not cut at its edge.
  p.drawEllipse(circle.adjusted(1, 1, -1, -1));
}

NewTag::NewTag(Model& m, const std::optional<TranscriptPath>& attach, std::function<void()> done,
               QWidget* parent)
    : QWidget(parent),
      m_(m),
      attach_(attach),
      done_(std::move(done)),
      name_(new QLineEdit(this)),
      color_(tagColors.first()) {
  setFixedWidth(240);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(8);

  auto* title = new QLabel(QStringLiteral("Новий тег"), this);
  title->setFont(kitFont(13, QFont::DemiBold));
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, navy);
  title->setPalette(palette);
  column->addWidget(title);

  name_->setPlaceholderText(QStringLiteral("Назва"));
  // A placeholder disappears once text is typed, so the name is also given to assistive tools.
  name_->setAccessibleName(name_->placeholderText());
  name_->setFont(kitFont(13));
  column->addWidget(name_);

  auto* dots = new QHBoxLayout;
  dots->setSpacing(6);
  for (const quint32 color : tagColors) {
    auto* dot = new ColorDot(color, this);
    dot->setChosen(color == color_);
    // The colour is captured by value because the loop variable is gone by the time of a click.
    connect(dot, &QAbstractButton::clicked, this, [this, color] { choose(color); });
    dots->addWidget(dot);
    dots_.append(dot);
  }
  dots->addStretch(1);
  column->addLayout(dots);

  auto* action = new Action(
      QStringLiteral("Створити"), true, [this] { create(); }, this);
  column->addWidget(action, 0, Qt::AlignLeft);
  connect(name_, &QLineEdit::returnPressed, this, [this] { create(); });
}

void NewTag::choose(quint32 color) {
  color_ = color;
  for (ColorDot* dot : std::as_const(dots_)) dot->setChosen(dot->color() == color);
}

// A name that is blank after trimming returns false before anything is stored, and the form stays
// open.
bool NewTag::create() {
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) return false;
  Tag tag;
  tag.name = name;
  tag.color = color_;
  // The tag enters the library before it is toggled on the transcript, since the toggle passes
  // only its id.
  m_.lib.update([&](Library& l) { l.tags.append(tag); });
  m_.saveLib();
  if (attach_) m_.toggleTag(*attach_, tag.id);
  // Runs last because it may close the window that holds this form; no member is used after it.
  if (done_) done_();
  return true;
}

// The popover deletes itself on closing and takes the form with it as its child, so the returned
// pointer must not be kept beyond that. The callback can hold the popover's bare pointer because
// the form never outlives it.
Popover* openNewTag(Model& m, QWidget* anchor, const std::optional<TranscriptPath>& attach) {
  auto* popover = new Popover(anchor);
  popover->setAttribute(Qt::WA_DeleteOnClose);
  popover->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(popover);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* form = new NewTag(
      m, attach, [popover] { popover->close(); }, popover);
  layout->addWidget(form);
  popover->popUp();
  form->nameField()->setFocus();
  return popover;
}

}  // namespace nork
