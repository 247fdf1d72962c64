/*
 * Draws three buttons over a white highlight that slides to the lit one. A click only sets the
 * model's tab; the observed change then runs refresh(), which updates titles and colours and has
 * placeHighlight() move the highlight. A tab changed elsewhere therefore takes the same path.
 * shown_ remembers the segment last lit and decides between a slide and a jump.
 */
#include "ui/meeting/view_switch.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <cmath>

#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"

namespace nork {

namespace {

// One index serves this array, segments() and buttons_, so their order and length have to change
// together, along with the bound of 3 in lit().
constexpr MeetingTab tabs[] = {MeetingTab::overview, MeetingTab::transcript, MeetingTab::split};

class SegmentButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;
  bool lit = false;

  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    // Leaves 16 pixels on either side of the title: an advance of 61.3 rounds up to 62 and gives a
    // width of 94.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 32, 28);
  }
  // Never narrower than the title: it is never cut or wrapped.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setFont(font());
    // The lit title lies on the white highlight and needs a dark colour; the others lie on the
    // glass.
    p.setPen(lit ? navy : faded(Qt::white, 0.85));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
  }
};

class Highlight : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), 3), Qt::white);
  }
};

}  // namespace

QString ViewSwitch::splitTitle(int issues) {
  // Zero and below give the bare title; 3 gives "Розділення · 3".
  if (issues < 1) return QStringLiteral("Розділення");
  return QStringLiteral("Розділення · ") + QString::number(issues);
}

ViewSwitch::ViewSwitch(Model& m, QWidget* parent) : QWidget(parent), m_(m) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(3, 3, 3, 3);
  row->setSpacing(2);
  // Kept out of the layout, so the animation is free to set its geometry.
  highlight_ = new Highlight(this);
  highlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
  highlight_->hide();
  slide_ = new QPropertyAnimation(highlight_, "geometry", this);
  slide_->setDuration(180);
  slide_->setEasingCurve(QEasingCurve::OutQuad);
  for (MeetingTab tab : tabs) {
    auto* b = new SegmentButton(this);
    b->setFont(kitFont(13, QFont::DemiBold));
    b->setCursor(Qt::PointingHandCursor);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(b, &QAbstractButton::clicked, this, [this, tab] { m_.tab.set(tab); });
    row->addWidget(b);
    buttons_ << b;
  }
  observe(&m_, {ModelField::tab, ModelField::selected, ModelField::tick, ModelField::items}, this,
          [this] { refresh(); });
  refresh();
}

QList<ViewSwitch::Segment> ViewSwitch::segments() const {
  const std::optional<QString> open = m_.selected();
  // With no meeting selected the count is 0 and the title carries no number.
  const int issues = open ? m_.issueCounter(*open) : 0;
  return {{QStringLiteral("Огляд"), MeetingTab::overview},
          {QStringLiteral("Транскрибація"), MeetingTab::transcript},
          {splitTitle(issues), MeetingTab::split}};
}

int ViewSwitch::lit() const {
  for (int i = 0; i < 3; ++i)
    if (m_.tab() == tabs[i]) return i;
  return -1;
}

void ViewSwitch::refresh() {
  const QList<Segment> all = segments();
  const int on = lit();
  for (int i = 0; i < buttons_.size(); ++i) {
    auto* b = static_cast<SegmentButton*>(buttons_[i]);
    if (b->text() != all[i].title) {
      b->setText(all[i].title);
      // A new title, such as one with another issue count, changes the size hint, and the layout
      // has to be told.
      b->updateGeometry();
    }
    b->lit = i == on;
    b->update();
  }
  // Slides only between two different lit segments while visible: 0 to 2 slides, -1 to 1 jumps. It
  // has to be worked out before shown_ is overwritten.
  const bool animate = shown_ >= 0 && on >= 0 && on != shown_ && isVisible();
  shown_ = on;
  placeHighlight(animate);
}

void ViewSwitch::placeHighlight(bool animate) {
  if (shown_ < 0) {
    slide_->stop();
    highlight_->hide();
    return;
  }
  const QRect target = buttons_[shown_]->geometry();
  highlight_->show();
  highlight_->lower();
  if (animate) {
    slide_->stop();
    // Starts from where the highlight is now, so a click in the middle of a slide turns it without
    // a jump back.
    slide_->setStartValue(highlight_->geometry());
    slide_->setEndValue(target);
    slide_->start();
  } else if (slide_->state() != QAbstractAnimation::Running) {
    highlight_->setGeometry(target);
  }
}

void ViewSwitch::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The running slide heads for a rectangle of the old size. It is stopped first, because
  // placeHighlight(false) leaves a running animation alone.
  slide_->stop();
  placeHighlight(false);
}

void ViewSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintGlass(p, QRectF(rect()), 0.07);
}

}  // namespace nork
