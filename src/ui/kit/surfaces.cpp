/*
 * Paints glass, cards, shadows and faded edges with QPainter. A shadow is an antialiased shape
 * whose alpha is box-blurred, tinted and kept as a pixmap in one shared cache. lift() hangs a
 * LiftWatcher on the widget, which puts a LiftPainter on the parent; the watcher asks the parent
 * to repaint when the widget moves, and the painter draws the shadows between the parent's
 * background and its children. FadeEdges draws the source directly when a repaint misses its bands
 * and otherwise masks a picture of it. The cache and the counters are process-wide state for the
 * GUI thread.
 */
#include "ui/kit/surfaces.h"

#include <QCache>
#include <QCoreApplication>
#include <QEvent>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/constants.h"
#include "ui/kit/colors.h"
#include "ui/kit/shapes.h"

namespace nork {

// ---- glass

GlassAlphas glassAlphas(double strength) {
  // The default strength of 0.12 gives 0.19 at the top left and 0.066 at the bottom right; white()
  // clamps whatever leaves 0 to 1.
  return {strength + 0.07, strength * 0.55};
}

namespace {

QColor white(double alpha) {
  QColor c(Qt::white);
  c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return c;
}

QColor withAlpha(QColor c, double alpha) {
  c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
  return c;
}

}  // namespace

void paintGlass(QPainter& p, const QRectF& rect, double strength) {
  const GlassAlphas a = glassAlphas(strength);
  QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
  gradient.setColorAt(0, white(a.from));
  gradient.setColorAt(1, white(a.to));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(gradient);
  p.drawPath(continuousRect(rect, corner));
  innerStroke(p, rect, corner, white(glassBorderAlpha), 0.5);
  p.restore();
}

// ---- lift

std::array<Shadow, 2> liftShadows(int level) {
  struct Row {
    double opacity, blur, dy;
  };
  static constexpr Row table[3] = {{0.18, 8, 4}, {0.28, 24, 12}, {0.36, 36, 20}};
  // Level 5 takes the third row, while its tight shadow gets the opacity 0.1 + 0.03 * 5 = 0.25.
  // Level 2 pairs 0.16 with the second row.
  const Row& row = table[std::clamp(level, 1, 3) - 1];
  return {Shadow{withAlpha(ink, 0.1 + 0.03 * level), 2, 1},
          Shadow{withAlpha(colorHex(0x06101C), row.opacity), row.blur, row.dy}};
}

namespace {

int renders = 0;

// Widths of three box blurs whose sum approximates a Gaussian of `sigma`.
std::array<int, 3> boxWidths(double sigma) {
  const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
  int lower = int(std::floor(ideal));
  // Widths must be odd so that each box is centred on a pixel and the shadow does not drift
  // sideways.
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  // The number of passes that use the smaller width, chosen so the variances add up to about sigma
  // squared. For sigma 12 the ideal is 24.02, lower is 23, upper is 25 and m is 2, so the widths
  // are 23, 23 and 25: a variance of 140 against 144.
  const int m =
      int(std::lround((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4)));
  return {0 < m ? lower : upper, 1 < m ? lower : upper, 2 < m ? lower : upper};
}

// One box pass over rows (step 1) or columns (step = width) of an alpha plane.
void boxPass(std::vector<float>& plane, int lines, int length, int lineStep, int step, int radius) {
  // The line is copied first because the results overwrite the plane while the running sum still
  // needs the old values.
  std::vector<float> line(length);
  const float scale = 1.0f / float(2 * radius + 1);
  for (int l = 0; l < lines; ++l) {
    const int base = l * lineStep;
    for (int i = 0; i < length; ++i) line[i] = plane[base + i * step];
    float sum = 0;
    // The window around element 0. Positions off either end count as zero but the divisor stays
    // the full width, so the shadow thins out towards the image's edge.
    for (int i = -radius; i <= radius; ++i)
      if (i >= 0 && i < length) sum += line[i];
    for (int i = 0; i < length; ++i) {
      plane[base + i * step] = sum * scale;
      // Sliding the window drops one value and adds one, so the cost of a pass does not grow with
      // the radius.
      const int out = i - radius;
      const int in = i + radius + 1;
      if (out >= 0) sum -= line[out];
      if (in < length) sum += line[in];
    }
  }
}

// The blurred shadow of a rounded shape of `size`, padded so the blur fits,
// drawn in `color`. `pad` receives the padding in logical points.
QPixmap blurredShape(QSizeF size, double radius, const Shadow& shadow, double dpr, double* pad) {
  // The Gaussian's sigma is half the blur radius, and three sigmas of padding hold nearly all of
  // it. A blur of 24 gives sigma 12 and a pad of 38, so a 100 by 40 shape needs 176 by 116 points.
  const double sigma = shadow.blur / 2;
  *pad = std::ceil(3 * sigma) + 2;
  const QSize pixels = ((size + QSizeF(2 * *pad, 2 * *pad)) * dpr).toSize();
  QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the pixels are read below.
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(dpr, dpr);
    p.fillPath(continuousRect(QRectF(QPointF(*pad, *pad), size), radius), Qt::black);
  }
  const int w = pixels.width();
  const int h = pixels.height();
  std::vector<float> alpha(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
    for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = float(qAlpha(line[x]));
  }
  // The blur works on device pixels, hence sigma times dpr. Below this threshold it would hardly
  // show, and the antialiased edge is kept as it is.
  if (sigma * dpr > 0.3) {
    for (int box : boxWidths(sigma * dpr)) {
      const int r = (box - 1) / 2;
      // Rows first, then columns: a box blur is separable, so two one-dimensional passes equal one
      // square box.
      boxPass(alpha, h, w, w, 1, r);
      boxPass(alpha, w, h, 1, w, r);
    }
  }
  QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
  const QColor c = shadow.color;
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // The format is premultiplied, so each colour channel is scaled by the same alpha that is
      // stored; adding 0.5 rounds to the nearest integer.
      const float a = std::clamp(alpha[size_t(y) * w + x] / 255.0f, 0.0f, 1.0f) * c.alphaF();
      line[x] = qRgba(int(c.red() * a + 0.5f), int(c.green() * a + 0.5f), int(c.blue() * a + 0.5f),
                      int(255 * a + 0.5f));
    }
  }
  ++renders;
  QPixmap pixmap = QPixmap::fromImage(out);
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

struct CachedShadow {
  QPixmap pixmap;
  double pad = 0;
};

QCache<QString, CachedShadow>& shadowCache() {
  // The limit counts bytes, as paintShadow() passes each image's size at four bytes a pixel as its
  // cost.
  static QCache<QString, CachedShadow> cache(48 * 1024 * 1024);
  return cache;
}

}  // namespace

void paintShadow(QPainter& p, const QRectF& rect, double radius, const Shadow& shadow) {
  if (shadow.color.alpha() == 0 || rect.isEmpty()) return;
  const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
  // The key holds what changes the pixels. The position and dy only move the finished image, so
  // equal shapes anywhere share one entry.
  const QString key = QStringLiteral("%1x%2 r%3 b%4 %5 @%6")
                          .arg(rect.width())
                          .arg(rect.height())
                          .arg(radius)
                          .arg(shadow.blur)
                          .arg(shadow.color.name(QColor::HexArgb))
                          .arg(dpr);
  CachedShadow* cached = shadowCache().object(key);
  if (!cached) {
    auto* made = new CachedShadow;
    made->pixmap = blurredShape(rect.size(), radius, shadow, dpr, &made->pad);
    const qsizetype bytes = qsizetype(made->pixmap.width()) * made->pixmap.height() * 4;
    // QCache::insert() deletes an object at once when its cost exceeds the limit, so inserting
    // this one would leave `cached` dangling.
    if (bytes > shadowCache().maxCost()) {  // larger than the whole cache: paint once, keep nothing
      p.drawPixmap(rect.topLeft() + QPointF(-made->pad, shadow.dy - made->pad), made->pixmap);
      delete made;
      return;
    }
    // The cache owns the entry from here and may drop older ones to make room.
    shadowCache().insert(key, made, bytes);
    cached = made;
  }
  // Moves back by the padding so the shape lies under `rect`, then down by dy: with a pad of 38
  // and dy of 12 the image starts 38 to the left and 26 above.
  p.drawPixmap(rect.topLeft() + QPointF(-cached->pad, shadow.dy - cached->pad), cached->pixmap);
}

void paintLift(QPainter& p, const QRectF& rect, double radius, int level) {
  const std::array<Shadow, 2> shadows = liftShadows(level);
  // The soft shadow lies under the tight one.
  paintShadow(p, rect, radius, shadows[1]);
  paintShadow(p, rect, radius, shadows[0]);
}

int shadowRenders() {
  return renders;
}

namespace {

class LiftPainter;

// Watches one lifted widget and tells its parent where to repaint.
class LiftWatcher : public QObject {
 public:
  // A child of the widget, so it is deleted with it. The object name is what lift() and
  // LiftPainter look it up by, so the three places must agree.
  LiftWatcher(QWidget* widget, int level, double radius) : QObject(widget), widget_(widget) {
    setObjectName(QStringLiteral("nork-lift"));
    set(level, radius);
    widget->installEventFilter(this);
    attach();
  }
  void set(int level, double radius) {
    level_ = level;
    radius_ = radius;
    touch(widget_->geometry());
  }
  int level() const { return level_; }
  double radius() const { return radius_; }

  // The part of the parent the shadows of `geometry` can reach.
  QRect reach(const QRect& geometry) const {
    const Shadow soft = liftShadows(level_)[1];
    // 1.5 times the blur is the three sigmas that blurredShape() pads by, and the 4 covers its
    // extra margin. At level 2 this reaches 40 points out, and 52 below because of dy.
    const int out = int(std::ceil(1.5 * soft.blur)) + 4;
    return geometry.adjusted(-out, -out, out, out + int(std::ceil(soft.dy)));
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override;

 private:
  void attach();
  void touch(const QRect& geometry) {
    if (QWidget* parent = widget_->parentWidget()) parent->update(reach(geometry));
  }

  QWidget* widget_;
  int level_ = 2;
  double radius_ = 0;
  // The geometry last reported to the parent, kept so that the place a widget has left is
  // repainted too.
  QRect last_;
};

// Installed on a parent: paints its lifted children's shadows after its own
// background and before the children.
class LiftPainter : public QObject {
 public:
  explicit LiftPainter(QWidget* parent) : QObject(parent), parent_(parent) {
    setObjectName(QStringLiteral("nork-lift-painter"));
    parent->installEventFilter(this);
  }
  // Finds the parent's painter or makes it. Lifted siblings share one, since a second would draw
  // all their shadows again.
  static LiftPainter* on(QWidget* parent) {
    for (QObject* child : parent->children())
      if (child->objectName() == QLatin1String("nork-lift-painter")) return static_cast<LiftPainter*>(child);
    return new LiftPainter(parent);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    // sendEvent() below passes through this filter again; inside_ lets that inner event reach the
    // parent's own paintEvent().
    if (object != parent_ || event->type() != QEvent::Paint || inside_) return false;
    inside_ = true;
    QCoreApplication::sendEvent(parent_, event);
    inside_ = false;
    const QRegion region = static_cast<QPaintEvent*>(event)->region();
    QPainter p(parent_);
    p.setClipRegion(region);
    for (QObject* child : parent_->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      // isHidden() is false for a child whose parent is merely not shown yet, so rendering such a
      // parent off screen keeps the shadows. Child windows are not drawn inside the parent.
      if (!widget || widget->isHidden() || widget->isWindow()) continue;
      auto* watcher =
          widget->findChild<LiftWatcher*>(QStringLiteral("nork-lift"), Qt::FindDirectChildrenOnly);
      if (!watcher || !region.intersects(watcher->reach(widget->geometry()))) continue;
      paintLift(p, QRectF(widget->geometry()), watcher->radius(), watcher->level());
    }
    // The parent has already handled the event through sendEvent(), and passing it on would paint
    // the background over the shadows.
    return true;
  }

 private:
  QWidget* parent_;
  bool inside_ = false;
};

bool LiftWatcher::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
      attach();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      // Both the old and the new place are repainted. For a show or hide they may be the same, but
      // the shadow still has to appear or vanish.
      touch(last_);
      last_ = widget_->geometry();
      touch(last_);
      break;
    default:
      break;
  }
  return false;
}

// Without a parent nothing is installed; the ParentChange event brings control back here once the
// widget gets one.
void LiftWatcher::attach() {
  last_ = widget_->geometry();
  if (QWidget* parent = widget_->parentWidget()) {
    LiftPainter::on(parent);
    touch(last_);
  }
}

}  // namespace

void lift(QWidget* widget, int level, double radius) {
  // A second call changes the existing watcher, so a widget never gathers two through here.
  if (auto* watcher =
          widget->findChild<LiftWatcher*>(QStringLiteral("nork-lift"), Qt::FindDirectChildrenOnly)) {
    watcher->set(level, radius);
    return;
  }
  new LiftWatcher(widget, level, radius);
}

// ---- card

namespace {

class Hairline : public QWidget {
 public:
  Hairline(const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), color_);
  }

 private:
  QColor color_;
};

}  // namespace

QWidget* hairline(Qt::Orientation direction, QWidget* parent, double alpha) {
  auto* line = new Hairline(faded(ink, alpha), parent);
  if (direction == Qt::Vertical)
    line->setFixedWidth(1);
  else
    line->setFixedHeight(1);
  return line;
}

void paintCard(QPainter& p, const QRectF& rect) {
  const QPainterPath shape = continuousRect(rect, cardCorner);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The platform's frosted material has no blur to draw from here; a light
  // opaque tint stands in for it under the white veil, which also keeps the
  // card's own shadow from showing through it.
  p.fillPath(shape, colorHex(0xF4F6F9));
  p.fillPath(shape, white(0.8));
  innerStroke(p, rect, cardCorner, white(0.7), 0.5);
  p.restore();
}

Card::Card(QWidget* parent) : QWidget(parent) {
  // Works for a card built without a parent too, as the watcher waits for one.
  lift(this, 2, cardCorner);
}

void Card::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintCard(p, QRectF(rect()));
}

Glass::Glass(double strength, QWidget* parent) : QWidget(parent), strength_(strength) {}

void Glass::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintGlass(p, QRectF(rect()), strength_);
}

// ---- fading edges

double fadeAlpha(double y, double height, double top, double bottom) {
  // The checks for a positive band also avoid dividing by zero. With height 100 and bands of 20, y
  // = 5 gives 0.25 and y = 90 gives 0.5. Where the bands overlap, the top one decides.
  if (top > 0 && y < top) return std::clamp(y / top, 0.0, 1.0);
  if (bottom > 0 && y > height - bottom) return std::clamp((height - y) / bottom, 0.0, 1.0);
  return 1.0;
}

namespace {
int fadedPictures = 0;
}

FadeEdges::FadeEdges(double top, double bottom, QObject* parent)
    : QGraphicsEffect(parent), top_(top), bottom_(bottom) {}

int FadeEdges::pictures() {
  return fadedPictures;
}

void FadeEdges::draw(QPainter* painter) {
  // A repaint that keeps off both fading bands (a spinner's turn, a caret)
  // needs no picture of the whole source: it is drawn as it is. The part
  // repainted is the painter's own clip, else the one the window's repaint
  // set on its engine (in device pixels).
  QRectF exposed;
  if (painter->hasClipping())
    exposed = painter->clipBoundingRect();
  else if (const QPaintEngine* engine = painter->paintEngine(); engine && !engine->systemClip().isEmpty())
    exposed = painter->deviceTransform().inverted().mapRect(QRectF(engine->systemClip().boundingRect()));
  const QRectF middle = sourceBoundingRect(Qt::LogicalCoordinates).adjusted(0, top_, 0, -bottom_);
  // An empty `exposed` means the repainted part is unknown, so the full fade below is used.
  if (!exposed.isEmpty() && middle.contains(exposed)) {
    drawSource(painter);
    return;
  }
  QPoint offset;
  // NoPad keeps the picture's edges on the source's edges, so the bands measured from them fall in
  // the right place.
  const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
  if (source.isNull()) return;
  ++fadedPictures;
  // The mask needs an alpha channel to write to, which an opaque source's picture may lack.
  QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const double height = image.height() / image.devicePixelRatio();
  const double width = image.width() / image.devicePixelRatio();
  {
    QPainter mask(&image);
    // DestinationIn multiplies the picture by the mask's alpha and ignores its colour. Only the
    // two bands are filled, so the middle stays untouched.
    mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    if (top_ > 0) {
      QLinearGradient fade(0, 0, 0, top_);
      fade.setColorAt(0, Qt::transparent);
      fade.setColorAt(1, Qt::black);
      mask.fillRect(QRectF(0, 0, width, top_), fade);
    }
    if (bottom_ > 0) {
      QLinearGradient fade(0, height - bottom_, 0, height);
      fade.setColorAt(0, Qt::black);
      fade.setColorAt(1, Qt::transparent);
      mask.fillRect(QRectF(0, height - bottom_, width, bottom_), fade);
    }
  }
  painter->drawImage(offset, image);
}

// ---- remove badge

void paintRemoveBadge(QPainter& p, const QRectF& rect) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(rect, 3), alarm);
  // The cross at 7 points in the heaviest weight: two short thick strokes read
  // better at this size than any icon scaled down to it.
  const QPointF c = rect.center();
  // Two arms of 2.6 and the round caps of a 1.7 pen span 6.9 points along each stroke.
  const double arm = 2.6;
  p.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
  p.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
  p.restore();
}

}  // namespace nork
