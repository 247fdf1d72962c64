// The program's toast: one line of text beside the bar that goes by itself;
// it never takes the focus and lets clicks through.

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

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
  // A notice that came a moment ago keeps the screen for a while: a newer
  // one waits its turn rather than wiping it unread.
  if (tipFirm_ && !bar_.tip().isEmpty() && bar_.tip() != text) {
    if (std::none_of(tipQueue_.cbegin(), tipQueue_.cend(),
                     [&](const QueuedTip& t) { return t.text == text; }))
      tipQueue_.append({text, seconds});
    return;
  }
  showTip(text, seconds);
}

void Flow::showTip(const QString& text, double seconds) {
  bar_.tip.set(text);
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
      showTip(next.text, next.seconds);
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
