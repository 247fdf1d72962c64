// The bar's window at its edge of the screen, the snap to the nearest edge
// after a drag, and the panels that stand beside the bar.

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "flow/bar_place.h"
#include "platform/pointer_buttons.h"
#include "ui/bar/flow.h"

namespace nork {

namespace {

constexpr QSize barStartSize(60, 260);

QRect whole(const QRectF& r) {
  return r.toRect();
}

}  // namespace

void Flow::makePanel() {
  if (panel) return;
  panel = new FlowPanel(QStringLiteral("Nork · панель"));
  panel->setObjectName(QStringLiteral("flowBar"));
  panel->setMovableByBackground(true);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* empty = new QWidget;
  empty->setFixedSize(barStartSize);
  setBarView(empty);
  panel->resize(barStartSize);

  if (cfg.widget) {
    place();
    panel->showFront();
  }
  after_(0.5, this, [this] { showHelp(); });
  if (!cfg.tour && cfg.widget) after_(2.0, this, [this] { startTourAfterLogin(); });
  // Every left-button release in the bar ends a drag or a click: both snap.
  qApp->installEventFilter(this);
  panel->installEventFilter(this);
}

void Flow::setBarView(QWidget* view) {
  if (!panel || !view) return;
  if (barView_) {
    panel->layout()->removeWidget(barView_);
    barView_->hide();
    barView_->deleteLater();
  }
  barView_ = view;
  panel->layout()->addWidget(view);
}

bool Flow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && panel && watched == panel->windowHandle() &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    after_(0, this, [this] { snap(); });
  } else if (panel && watched == panel.data() && event->type() == QEvent::LayoutRequest) {
    // The bar's content grew or shrank: back to its place at the new size.
    after_(0, this, [this] { place(); });
  }
  return false;
}

QScreen* Flow::barScreen() const {
  if (homeScreen && QGuiApplication::screens().contains(homeScreen.data())) return homeScreen;
  return QGuiApplication::primaryScreen();
}

QSize Flow::barFitting() const {
  return panel ? panel->sizeHint() : QSize();
}

void Flow::place() {
  // Never under a held button: the drag's release snaps and places it.
  if (anyMouseButtonDown()) return;
  if (!panel || !barView_) return;
  const QScreen* screen = barScreen();
  if (!screen) return;
  panel->setGeometry(whole(barFrame(screen->availableGeometry(), barFitting(), cfg.edge, cfg.at)));
  placedAt_ = panel->pos();
  placeTip();
  placeHelp();
}

void Flow::snap() {
  if (!panel) return;
  // A click may have changed the bar's mode and so its size: the frame is
  // read once the new layout is in, and a bar that was not dragged stays
  // where place() puts it at that size.
  if (panel->layout()) panel->layout()->activate();
  QRectF frame = panel->geometry();
  if (const auto dropped = panel->droppedAt()) frame.moveTopLeft(*dropped);
  QScreen* on = QGuiApplication::screenAt(frame.center().toPoint());
  homeScreen = on ? on : homeScreen.data();
  const QScreen* screen = homeScreen ? homeScreen.data() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // Snapping the frame place() made would give back the stored edge and place,
  // but not to the last bit: a click would rewrite them each time.
  if (placedAt_ != frame.topLeft().toPoint()) {
    const BarSnap s = snapBar(screen->availableGeometry(), frame);
    cfg.edge = s.edge;
    cfg.at = s.at;
    saveFlowCfg(cfg);
  }
  bar.edge.set(cfg.edge);
  bar.at.set(cfg.at);
  after_(0, this, [this] { place(); });
}

void Flow::placeTip() {
  if (!tipPanel || !tipPanel->layout() || !panel) return;
  std::optional<QRectF> visible;
  if (const QScreen* screen = panel->screen() ? panel->screen() : QGuiApplication::primaryScreen())
    visible = screen->availableGeometry();
  QRect frame = whole(tipFrame(panel->geometry(), tipPanel->sizeHint(), cfg.edge, visible));
  // The tour's card stands beside the bar too: the toast goes above it, or
  // below it where the screen has no room above.
  if (tourPanel && tourPanel->isVisible() && tourPanel->geometry().intersects(frame)) {
    const QRect card = tourPanel->geometry();
    const int top = visible ? int(visible->top()) : 0;
    if (card.top() - 10 - frame.height() >= top)
      frame.moveBottom(card.top() - 10 - 1);
    else
      frame.moveTop(card.bottom() + 1 + 10);
  }
  tipPanel->setGeometry(frame);
}

void Flow::placeHelp() {
  placeNear(helpPanel);
}

void Flow::placeNear(QWidget* other) {
  if (!other || !other->layout() || !panel) return;
  const QScreen* screen = panel->screen() ? panel->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  other->setGeometry(
      whole(nearFrame(panel->geometry(), other->sizeHint(), cfg.edge, screen->availableGeometry())));
}

}  // namespace nork
