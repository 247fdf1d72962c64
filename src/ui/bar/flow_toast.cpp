// The program's toast: one line of text beside the bar that goes by itself;
// it never takes the focus and lets clicks through.

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <optional>

#include "ui/bar/flow.h"
#include "ui/kit/boxes.h"

namespace nork {

namespace {

class ToastBody final : public QLabel {
 public:
  ToastBody() {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setContentsMargins(12, 7, 12, 7);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setStyleSheet(QStringLiteral("color: white;"));
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.04f, 0.08f, 0.14f, 0.95f));
    p.drawPath(shape());
    p.end();
    QLabel::paintEvent(e);
  }

  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    if (auto* panel = qobject_cast<FlowPanel*>(window()))
      panel->keepShape(QRegion(shape().toFillPolygon().toPolygon()).translated(mapTo(panel, QPoint(0, 0))));
  }

 private:
  QPainterPath shape() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    return path;
  }
};

}  // namespace

void Flow::flash(const QString& text, double seconds) {
  // The bar's own word on what the user just did replaces the shown one at
  // once; a notice of the program still fresh there comes back after it.
  if (tipFirm_ && tipNotice_ && bar_.tip() != text) queueTip(bar_.tip(), tipSeconds_, true);
  showTip(text, seconds, false);
}

namespace {

// The text before a closing "<digits>%", or none.
std::optional<QStringView> beforeFigure(QStringView text) {
  if (!text.endsWith(u'%')) return std::nullopt;
  qsizetype i = text.size() - 1;
  while (i > 0 && text[i - 1].isDigit()) --i;
  if (i == text.size() - 1) return std::nullopt;
  return text.left(i);
}

}  // namespace

bool sameProgress(QStringView older, QStringView newer) {
  const auto a = beforeFigure(older);
  const auto b = beforeFigure(newer);
  return a && b && *a == *b;
}

void Flow::notice(const QString& text, double seconds) {
  // A toast that came a moment ago keeps the screen for a while: a notice
  // waits its turn rather than wiping it unread. A progress figure only
  // brings the shown one up to date.
  if (tipFirm_ && !bar_.tip().isEmpty() && bar_.tip() != text && !sameProgress(bar_.tip(), text)) {
    queueTip(text, seconds, false);
    return;
  }
  showTip(text, seconds, true);
}

void Flow::queueTip(const QString& text, double seconds, bool first) {
  if (std::any_of(tipQueue_.cbegin(), tipQueue_.cend(), [&](const QueuedTip& t) { return t.text == text; }))
    return;
  // A waiting figure of the same progress is stale: the newer one takes its turn.
  for (QueuedTip& waiting : tipQueue_)
    if (sameProgress(waiting.text, text)) {
      waiting = {text, seconds};
      return;
    }
  if (first)
    tipQueue_.prepend({text, seconds});
  else
    tipQueue_.append({text, seconds});
}

void Flow::showTip(const QString& text, double seconds, bool notice) {
  bar_.tip.set(text);
  tipNotice_ = notice;
  tipSeconds_ = seconds;
  if (!tipPanel_) {
    tipPanel_ = new FlowPanel(QStringLiteral("Nork · сповіщення"));
    tipPanel_->setObjectName(QStringLiteral("flowToast"));
    tipPanel_->setIgnoresMouse(true);
    tipText_ = new ToastBody;
    row(tipPanel_, {tipText_})->setSizeConstraint(QLayout::SetFixedSize);
  }
  tipText_->setText(text);
  tipPanel_->adjustSize();
  placeTip();
  tipPanel_->showFront();
  const int shown = ++tipShown_;
  tipFirm_ = true;
  after_(std::min(seconds, tipHoldSeconds), this, [this, shown] {
    if (shown != tipShown_) return;
    tipFirm_ = false;
    if (!tipQueue_.isEmpty()) {
      const QueuedTip next = tipQueue_.takeFirst();
      showTip(next.text, next.seconds, true);
    }
  });
  after_(seconds, this, [this, text] {
    // A newer text owns the toast now; the same text again ends at the earlier time.
    if (bar_.tip() != text) return;
    bar_.tip.set(QString());
    if (tipPanel_) tipPanel_->hide();
  });
}

}  // namespace nork
