/*
 * Floats a mirrored camera picture in a small panel and remembers where the user leaves it. show()
 * opens the camera, builds panel and view, and feeds pictures to the view; hide() undoes this in
 * an order that saves the place while the panel still exists. The panel pointer doubles as the "is
 * showing" state that the other methods test. The place lives in the shared settings record:
 * savePos() writes it and frame() reads it back.
 */
#include "ui/bar/cam_bubble.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "flow/cam_place.h"
#include "flow/flow_cfg.h"
#include "platform/camera_feed.h"
#include "platform/window_hints.h"
#include "ui/bar/flow_panel.h"

namespace nork {

namespace {

constexpr int side = static_cast<int>(camSide);
constexpr double border = 2.5;

// The area excludes docks and system bars; without a screen it is empty, which savePos() guards
// against.
QRectF visibleArea() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? QRectF(screen->availableGeometry()) : QRectF();
}

}  // namespace

CamView::CamView(bool circle, QWidget* parent) : QWidget(parent), circle_(circle) {
  setFixedSize(side, side);
  setAttribute(Qt::WA_TranslucentBackground);
}

void CamView::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

QPainterPath CamView::outline() const {
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), radius(), radius());
  return path;
}

void CamView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPainterPath shape = outline();
  p.setClipPath(shape);
  p.fillRect(rect(), Qt::black);
  if (!picture_.isNull()) {
    // Filled, not fitted: the picture's middle covers the whole shape.
    const QSizeF covered = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    // The overflow is split evenly, so the offsets are zero or negative: a 4:3 picture in a square
    // of side s is 4s/3 wide and starts at -s/6.
    const QRectF target(QPointF((width() - covered.width()) / 2, (height() - covered.height()) / 2), covered);
    // As in a mirror: the user's right hand shows on the right.
    p.translate(width(), 0);
    // Together with the shift by the width this maps x to width - x; the flip alone would draw the
    // picture left of the view.
    p.scale(-1, 1);
    p.drawImage(target, picture_);
    p.resetTransform();
  }
  // The border is drawn unclipped so that the clip cannot roughen its outer edge.
  p.setClipping(false);
  QPen pen(QColor::fromRgbF(1, 1, 1, 0.8f), border);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // A pen is centred on its path, so moving in by half its width, 1.25, keeps the whole stroke
  // inside the view; the radius shrinks equally to stay concentric.
  const double inset = border / 2;
  p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius() - inset,
                    radius() - inset);
}

CamBubble::CamBubble(FlowCfg& cfg, QObject* parent)
    : QObject(parent), openCamera([] { return openDefaultCamera(2 * side); }), cfg_(cfg) {}

CamBubble::~CamBubble() {
  // The camera session ends before the view it delivers to is destroyed.
  session_.reset();
  delete panel;
}

QRect CamBubble::frame(const FlowCfg& cfg) {
  return camFrame(visibleArea(), cfg.camX, cfg.camY).toRect();
}

void CamBubble::show() {
  if (panel) return;
  // The camera is opened before any window is built, so a failure leaves nothing to take down and
  // a later call can try again.
  std::unique_ptr<CameraFeed> camera = openCamera ? openCamera() : nullptr;
  if (!camera) return;

  auto* view = new CamView(cfg_.camShape == QLatin1String("circle"));
  panel = new FlowPanel(QStringLiteral("Nork · камера"));
  panel->setObjectName(QStringLiteral("camBubble"));
  panel->setMovableByBackground(true);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  panel->setGeometry(frame(cfg_));
  // Without a compositor the corners would show black.
  if (!translucentWindows()) panel->setMask(QRegion(view->outline().toFillPolygon().toPolygon()));
  panel->showFront();
  // A drag of the bubble is kept as soon as the mouse is let go.
  if (QWindow* window = panel->windowHandle()) window->installEventFilter(this);

  session_ = std::move(camera);
  // The guarded pointer drops a picture that arrives after the view is gone.
  const QPointer<CamView> to(view);
  session_->start(view, [to](const QImage& picture) {
    if (to) to->setPicture(picture);
  });
}

void CamBubble::hide() {
  // Must come first, as it reads the panel's geometry. The panel itself is deleted on a later loop
  // turn, but the pointer is cleared at once so that show() can build a new one.
  savePos();
  session_.reset();
  if (panel) {
    panel->hide();
    panel->deleteLater();
  }
  panel = nullptr;
}

void CamBubble::savePos() {
  // With no screen the area would be empty and a meaningless place would overwrite the kept one.
  if (!panel || !QGuiApplication::primaryScreen()) return;
  const CamSpot spot = camSpot(visibleArea(), panel->geometry().topLeft());
  cfg_.camX = spot.x;
  cfg_.camY = spot.y;
  saveFlowCfg(cfg_);
}

std::optional<quint32> CamBubble::windowID() const {
  if (!panel) return std::nullopt;
  return static_cast<quint32>(panel->winId());
}

bool CamBubble::eventFilter(QObject* watched, QEvent* event) {
  if (panel && watched == panel->windowHandle() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    const QPointer<CamBubble> self(this);
    // Saving waits for the next loop turn, after the release has been handled. If the bubble was
    // hidden meanwhile, savePos() does nothing.
    QTimer::singleShot(0, this, [self] {
      if (self) self->savePos();
    });
  }
  // The event is only observed, so the panel still receives the release.
  return false;
}

}  // namespace nork
