// The bar's window at its edge of the screen, the snap to the nearest edge
// after a drag, and the panels that stand beside the bar.

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include "core/settings.h"
#include "flow/bar_place.h"
#include "platform/pointer_buttons.h"
#include "ui/bar/flow.h"
#include "ui/kit/boxes.h"

namespace nork {

namespace {

constexpr QSize barStartSize(60, 260);

QRect whole(const QRectF& r) {
  return r.toRect();
}

}  // namespace

void Flow::makePanel() {
  if (panel_) return;
  panel_ = new FlowPanel(QStringLiteral("Nork · панель"));
  panel_->setObjectName(QStringLiteral("flowBar"));
  panel_->setMovableByBackground(true);
  column(panel_, {});
  auto* empty = new QWidget;
  empty->setFixedSize(barStartSize);
  setBarView(empty);
  panel_->resize(barStartSize);

  if (cfg_.widget) {
    place();
    panel_->showFront();
  }
  // One thing at a time: a prompt of the program goes first. A first start
  // brings the keys panel with the tour's last step, not before the tour,
  // whose first step would put it away again at once.
  const QPointer<Flow> self(this);
  if (!cfg_.tour && !settings::barTour.value() && cfg_.widget)
    after_(2.0, this, [this, self] {
      needs_.whenFree([self] {
        if (self) self->startTour();
      });
    });
  else
    after_(0.5, this, [this, self] {
      needs_.whenFree([self] {
        if (self) self->showHelp();
      });
    });
  // Every left-button release in the bar ends a drag or a click: both snap.
  qApp->installEventFilter(this);
  panel_->installEventFilter(this);
}

void Flow::setBarView(QWidget* view) {
  if (!panel_ || !view) return;
  if (barView_) {
    panel_->layout()->removeWidget(barView_);
    barView_->hide();
    barView_->deleteLater();
  }
  barView_ = view;
  panel_->layout()->addWidget(view);
}

bool Flow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && panel_ && watched == panel_->windowHandle() &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    after_(0, this, [this] { snap(); });
  } else if (panel_ && watched == panel_.data() && event->type() == QEvent::LayoutRequest) {
    // The bar's content grew or shrank: back to its place at the new size.
    after_(0, this, [this] { place(); });
  }
  return false;
}

QScreen* Flow::barScreen() const {
  if (home_ && QGuiApplication::screens().contains(home_.data())) return home_;
  return QGuiApplication::primaryScreen();
}

QSize Flow::barFitting() const {
  return panel_ ? panel_->sizeHint() : QSize();
}

void Flow::place() {
  // Never under a held button: the drag's release snaps and places it.
  if (anyMouseButtonDown()) return;
  if (!panel_ || !barView_) return;
  const QScreen* screen = barScreen();
  if (!screen) return;
  panel_->setGeometry(whole(barFrame(screen->availableGeometry(), barFitting(), cfg_.edge, cfg_.at)));
  placedAt_ = panel_->pos();
  placeTip();
  placeHelp();
}

void Flow::snap() {
  if (!panel_) return;
  // A click may have changed the bar's mode and so its size: the frame is
  // read once the new layout is in, and a bar that was not dragged stays
  // where place() puts it at that size.
  if (panel_->layout()) panel_->layout()->activate();
  QRectF frame = panel_->geometry();
  if (const auto dropped = panel_->droppedAt()) frame.moveTopLeft(*dropped);
  QScreen* on = QGuiApplication::screenAt(frame.center().toPoint());
  home_ = on ? on : home_.data();
  const QScreen* screen = home_ ? home_.data() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Snapping the frame place() made would give back the stored edge and place,
  // but not to the last bit: a click would rewrite them each time.
  if (placedAt_ != frame.topLeft().toPoint()) {
    const BarSnap s = snapBar(screen->availableGeometry(), frame);
    cfg_.edge = s.edge;
    cfg_.at = s.at;
    saveFlowCfg(cfg_);
  }
  bar_.edge.set(cfg_.edge);
  bar_.at.set(cfg_.at);
  after_(0, this, [this] { place(); });
}

void Flow::placeTip() {
  if (!tipPanel_ || !tipPanel_->layout() || !panel_) return;
  std::optional<QRectF> visible;
  if (const QScreen* screen = panel_->screen() ? panel_->screen() : QGuiApplication::primaryScreen())
    visible = screen->availableGeometry();
  QRect frame = whole(tipFrame(panel_->geometry(), tipPanel_->sizeHint(), cfg_.edge, visible));
  // The tour's card stands beside the bar too: the toast goes above it, or
  // below it where the screen has no room above.
  if (tourPanel_ && tourPanel_->isVisible() && tourPanel_->geometry().intersects(frame)) {
    const QRect card = tourPanel_->geometry();
    const int top = visible ? int(visible->top()) : 0;
    if (card.top() - 10 - frame.height() >= top)
      frame.moveBottom(card.top() - 10 - 1);
    else
      frame.moveTop(card.bottom() + 1 + 10);
  }
  tipPanel_->setGeometry(frame);
}

void Flow::placeHelp() {
  placeNear(helpPanel_);
}

void Flow::placeNear(QWidget* other) {
  if (!other || !other->layout() || !panel_) return;
  const QScreen* screen = panel_->screen() ? panel_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  other->setGeometry(
      whole(nearFrame(panel_->geometry(), other->sizeHint(), cfg_.edge, screen->availableGeometry())));
}

}  // namespace nork
