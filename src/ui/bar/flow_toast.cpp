// The program's toast: one line of text beside the bar that goes by itself;
// it never takes the focus and lets clicks through.

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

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

  // Runs `then` once, when the text is next painted.
  void onNextPaint(std::function<void()> then) { painted_ = std::move(then); }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0.04f, 0.08f, 0.14f, 0.95f));
    p.drawPath(shape());
    p.end();
    QLabel::paintEvent(e);
    if (auto then = std::exchange(painted_, nullptr)) then();
  }

  void resizeEvent(QResizeEvent* e) override {
    QLabel::resizeEvent(e);
    if (auto* panel = qobject_cast<FlowPanel*>(window()))
      panel->keepShape(QRegion(shape().toFillPolygon().toPolygon()).translated(mapTo(panel, QPoint(0, 0))));
  }

 private:
  std::function<void()> painted_;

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
  timeTip(shown, text, seconds);
  // Its time counts again from its text's first paint: on a busy machine that
  // comes seconds after the show, and a notice that gave way before it was
  // painted was never read.
  static_cast<ToastBody*>(tipText_)->onNextPaint([this, shown, text, seconds] {
    if (shown == tipShown_) timeTip(shown, text, seconds);
  });
}

void Flow::raiseTip() {
  if (tipPanel_ && tipPanel_->isVisible()) tipPanel_->raise();
}

void Flow::timeTip(int shown, const QString& text, double seconds) {
  // Timers armed for the show before are void.
  const int timed = ++tipTimed_;
  after_(std::min(seconds, tipHoldSeconds), this, [this, shown, timed] {
    if (shown != tipShown_ || timed != tipTimed_) return;
    tipFirm_ = false;
    if (!tipQueue_.isEmpty()) {
      const QueuedTip next = tipQueue_.takeFirst();
      showTip(next.text, next.seconds, true);
    }
  });
  after_(seconds, this, [this, shown, text, timed] {
    // A newer text owns the toast now; the same text again ends at the earlier
    // time, but a show timed again at its paint ends at the later one.
    if (bar_.tip() != text || (shown == tipShown_ && timed != tipTimed_)) return;
    bar_.tip.set(QString());
    if (tipPanel_) tipPanel_->hide();
  });
}

}  // namespace nork
