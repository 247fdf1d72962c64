#pragma once

// The surfaces of the shared look: glass chips, cards, lift shadows and fading
// list edges, as painter helpers and the small widgets built on them.

#include <QColor>
#include <QGraphicsEffect>
#include <QRectF>
#include <QWidget>
#include <array>

class QPainter;

namespace nork {

// ---- glass

// The two opacities of white in a glass gradient of `strength`, top-left to
// bottom-right.
struct GlassAlphas {
  double from;
  double to;
};
GlassAlphas glassAlphas(double strength = 0.12);
inline constexpr double glassBorderAlpha = 0.22;

// A glass chip in `rect`: the gradient, a 0.5-point white border, radius corner.
void paintGlass(QPainter& p, const QRectF& rect, double strength = 0.12);

// ---- lift

// One drop shadow: colour with its opacity, blur radius, vertical offset.
struct Shadow {
  QColor color;
  double blur = 0;
  double dy = 0;
  bool operator==(const Shadow&) const = default;
};

// The two shadows of `level`, inner (tight, dark edge) first. Levels outside 1…3
// take the nearest row of the table for the soft shadow; the tight one follows
// the level itself.
std::array<Shadow, 2> liftShadows(int level);

// Paints one shadow of a shape `rect` with `radius`, from the same cache.
void paintShadow(QPainter& p, const QRectF& rect, double radius, const Shadow& shadow);

// Paints the shadows of a shape `rect` with `radius` lifted at `level`. The
// blurred images come from a cache keyed by size, so repainting a list of
// cards blurs nothing again.
void paintLift(QPainter& p, const QRectF& rect, double radius, int level);

// How many blurred shadow images were made so far (each size once).
int shadowRenders();

// Gives `widget` the shadows of `level` under its rounded shape of `radius`.
// The shadows fall outside the widget, so its parent paints them, under all its
// children, after its own background; they follow the widget as it moves,
// resizes, shows and hides, and as it changes parent.
void lift(QWidget* widget, int level, double radius);

// ---- card

// The card surface in `rect` (no shadow): a material stand-in, white at 0.8,
// clipped to radius cardCorner, a white border at 0.7.
void paintCard(QPainter& p, const QRectF& rect);

// A rule one point thick across its parent's layout, in ink at `alpha`
// (0.07 between a card's parts).
QWidget* hairline(Qt::Orientation direction, QWidget* parent, double alpha = 0.07);

// A content block on the card surface, lifted at level 2.
class Card : public QWidget {
 public:
  explicit Card(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A block on a glass chip of the given strength.
class Glass : public QWidget {
 public:
  explicit Glass(double strength = 0.12, QWidget* parent = nullptr);
  double strength() const { return strength_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double strength_;
};

// ---- fading edges

// Opacity of the fade mask at height y of a view `height` high: 0 at the very
// top rising to 1 over `top`, 1 in the middle, falling to 0 over `bottom`.
double fadeAlpha(double y, double height, double top, double bottom);

// Fades the widget it is set on to transparent over `top` points at its top
// edge and `bottom` points at its bottom edge (set it on a scroll area's
// viewport to fade a list).
class FadeEdges : public QGraphicsEffect {
 public:
  FadeEdges(double top, double bottom, QObject* parent = nullptr);

  // How many times a whole picture of the source was faded so far.
  static int pictures();

 protected:
  void draw(QPainter* painter) override;

 private:
  double top_;
  double bottom_;
};

// ---- remove badge

// The red badge with a white cross, 14 × 14, radius 3, in `rect`.
void paintRemoveBadge(QPainter& p, const QRectF& rect);

}  // namespace nork
