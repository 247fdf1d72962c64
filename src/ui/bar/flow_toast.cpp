// The program's toast: one line of text beside the bar that goes by itself;
// it never takes the focus and lets clicks through.

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/bar/flow.h"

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
  bar.tip.set(text);
  if (!tipPanel) {
    tipPanel = new FlowPanel(QStringLiteral("Nork · сповіщення"));
    tipPanel->setObjectName(QStringLiteral("flowToast"));
    tipPanel->setIgnoresMouse(true);
    auto* layout = new QHBoxLayout(tipPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    tipText_ = new ToastBody;
    layout->addWidget(tipText_);
  }
  tipText_->setText(text);
  tipPanel->adjustSize();
  placeTip();
  tipPanel->showFront();
  after_(seconds, this, [this, text] {
    // A newer text owns the toast now; the same text again ends at the earlier time.
    if (bar.tip() != text) return;
    bar.tip.set(QString());
    if (tipPanel) tipPanel->hide();
  });
}

}  // namespace nork
