/*
 * Lays out, paints and answers the bar as one widget whose tiles are plain rectangles, not child
 * widgets. layoutOf is the single source of geometry: painting, hover, clicks, tooltips, the
 * window's shape and the size hint all read it, so they agree on where things are. Model changes
 * and the frame timer both end in tick, which repaints, moves the call mark, renews the shape and
 * decides whether more frames are needed. Two clocks, one for the pop-in and one for the fade-out,
 * tell painting how far a transition has come; starting one invalidates the other.
 */
#include "ui/bar/bar_view.h"

#include <QConicalGradient>
#include <QDateTime>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "platform/window_hints.h"
#include "ui/bar/bar_palette.h"
#include "ui/bar/call_pulse.h"
#include "ui/bar/flow_panel.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

constexpr QSizeF tileSize(52, 38);
constexpr double orbSide = 22;
// Room for the capsule's shadow: its widest ring reaches 4 past the shell and is shifted 3 down.
constexpr double margin = 10;
constexpr double gap = 2;
// Time for one element to pop in; each waits a further 0.03 s per index before it starts.
constexpr double popSeconds = 0.36;
constexpr double fadeSeconds = 0.1;

// Seconds since the start of 2001, the clock the wave and the orb run on.
double frameTime() {
  return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;
}

// A soft shadow: rings of fading colour around `path`.
void softShadow(QPainter& p, const QPainterPath& path, QColor color, double radius, QPointF offset) {
  // A pen of width 0 would still draw a one-pixel line in Qt, so no radius has to mean no drawing.
  if (radius <= 0) return;
  p.save();
  p.translate(offset);
  p.setBrush(Qt::NoBrush);
  const int steps = 4;
  // Widest first, each with a fifth of the colour's alpha: radius 8 gives pens of 8, 6, 4 and 2,
  // which overlap and darken towards the path. Half of each stroke falls inside the path, so
  // callers fill the shape afterwards.
  for (int k = steps; k >= 1; --k) {
    QColor c = color;
    c.setAlphaF(color.alphaF() / float(steps + 1));
    p.setPen(QPen(c, radius * k / steps, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
  }
  p.restore();
}

// The clamp lets callers pass times before the start or long after the end. Halfway in time is
// 0.875 of the way.
double easeOut(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return 1 - (1 - x) * (1 - x) * (1 - x);
}

}  // namespace

// The model is held by reference and must outlive the view. The closing tick sets the first shape
// and mark; frames start only once the view is shown.
BarView::BarView(BarModel& m, QList<BarTile> tiles, QWidget* parent)
    : QWidget(parent),
      m_(m),
      frames_(new QTimer(this)),
      mark_(new CallMark(m, this)),
      tiles_(std::move(tiles)) {
  setObjectName(QStringLiteral("barView"));
  // The mark only shows; clicks go to the orb under it.
  mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  // Hover needs moves with no button held, which Qt sends only with tracking on.
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Thirty pictures a second are plenty for the orb and the level wave.
  frames_->setInterval(33);
  connect(frames_, &QTimer::timeout, this, &BarView::tick);
  connect(&m_, &BarModel::changed, this, &BarView::changed);
  tick();
}

// The pick list shows its tiles even when the bar is not open. A wave mode does not: a closed bar
// then shows just the spinning orb.
bool BarView::full() const {
  return m_.open() || m_.mode() == barScreen::pick;
}

QSizeF BarView::shellSize(bool full) const {
  return layoutOf(full).shell.size();
}

QSize BarView::sizeHint() const {
  // The open bar's size always, so the frame stays put as it opens and closes.
  const QSizeF s = shellSize(true);
  return QSize(int(std::ceil(s.width() + 2 * margin)), int(std::ceil(s.height() + 2 * margin)));
}

BarView::Layout BarView::arrangement() const {
  return layoutOf(full());
}

// A closed layout asks for the open one twice, for its size and for the orb's place. The open
// branch must never ask for the closed one, or the two would call each other without end.
BarView::Layout BarView::layoutOf(bool full) const {
  const bool vertical = m_.vertical();
  Layout out;
  // The orb's cell is 34 open and 28 closed around the same disc of 22.
  const double orbBox = orbSide + 2 * (full ? 6 : 3);
  const QSizeF sep = vertical ? QSizeF(30, 5) : QSizeF(5, 30);
  // Sizes along the bar, in order, with the orb's place kept as -1.
  QList<QSizeF> sizes;
  // Runs parallel to `sizes`: append to both together, as the placing loop below reads them by one
  // index.
  QList<int> what;  // index into items, -1 orb, -2 wave
  const bool orbFirst = barOrbFirst(m_.at());
  if (orbFirst) {
    sizes << QSizeF(orbBox, orbBox);
    what << -1;
  }
  if (full) {
    if (barWaveMode(m_.mode())) {
      sizes << waveSize(vertical);
      what << -2;
    } else {
      out.items = barItems(m_, tiles_);
      for (qsizetype i = 0; i < out.items.size(); ++i) {
        sizes << (out.items[i].separator() ? sep : tileSize);
        what << int(i);
      }
    }
  }
  if (!orbFirst) {
    sizes << QSizeF(orbBox, orbBox);
    what << -1;
  }

  const double inner = full ? 4 : 0;
  double along = 0, across = 0;
  for (const QSizeF& s : sizes) {
    along += vertical ? s.height() : s.width();
    across = std::max(across, vertical ? s.width() : s.height());
  }
  // A wave bar lying flat: 34 for the orb, 170 for the wave, one gap of 2 and 8 of padding make
  // 214 by 48, so sizeHint gives 234 by 68.
  along += gap * double(sizes.size() - 1) + 2 * inner;
  across += 2 * inner;
  const QSizeF shell = vertical ? QSizeF(across, along) : QSizeF(along, across);

  // The visible shell keeps to its anchor inside the open bar's frame.
  const QSizeF frame = full ? shell : shellSize(true);
  const Qt::Alignment a = barAnchor(m_.edge(), m_.at());
  double x = margin, y = margin;
  if (a.testFlag(Qt::AlignRight))
    x += frame.width() - shell.width();
  else if (a.testFlag(Qt::AlignHCenter))
    x += (frame.width() - shell.width()) / 2;
  if (a.testFlag(Qt::AlignBottom))
    y += frame.height() - shell.height();
  else if (a.testFlag(Qt::AlignVCenter))
    y += (frame.height() - shell.height()) / 2;
  out.shell = QRectF(QPointF(x, y), shell);

  // One rectangle for each item, separators included, so index i means the same element in both
  // lists.
  out.rects.resize(out.items.size());
  double pos = (vertical ? y : x) + inner;
  for (qsizetype k = 0; k < sizes.size(); ++k) {
    const QSizeF s = sizes[k];
    // Centres each element across the bar, as the orb, tiles and separators differ in breadth.
    const double off =
        ((vertical ? shell.width() : shell.height()) - (vertical ? s.width() : s.height())) / 2;
    QRectF r =
        vertical ? QRectF(x + off, pos, s.width(), s.height()) : QRectF(pos, y + off, s.width(), s.height());
    pos += (vertical ? s.height() : s.width()) + gap;
    if (what[k] == -1)
      out.orb = r.adjusted(orbBox / 2 - orbSide / 2, orbBox / 2 - orbSide / 2, -(orbBox / 2 - orbSide / 2),
                           -(orbBox / 2 - orbSide / 2));
    else if (what[k] == -2)
      out.wave = r;
    else {
      // The cell of 5 by 30 shrinks to a rule of 1 by 26.
      if (out.items[what[k]].separator()) r = r.adjusted(2, 2, -2, -2);
      out.rects[what[k]] = r;
    }
  }
  if (!full) {
    // The closed orb stands where the open bar has it, so opening the bar
    // under the pointer leaves the orb under it and a click there opens
    // rather than hits a tile.
    const QPointF by = layoutOf(true).orb.center() - out.orb.center();
    // Shell and orb move together, so hover and the orb's picture still match.
    out.shell.translate(by);
    out.orb.translate(by);
  }
  return out;
}

// Must name whatever changes with time: tick stops the timer as soon as this is false, and a
// motion left out would freeze.
bool BarView::moving() const {
  // An item of index 6 starts 0.18 s late and ends at 0.54 s. A larger index would need a longer
  // allowance here.
  if (popClock_.isValid() && popClock_.elapsed() < 1000 * (popSeconds + 0.03 * 6)) return true;
  if (closeClock_.isValid() && closeClock_.elapsed() < 1000 * fadeSeconds) return true;
  if (barWaveMode(m_.mode()) || m_.recOn() || m_.scrOn()) return true;  // the orb spins
  if (full())
    for (const BarItem& item : barItems(m_, tiles_))
      if (item.lit || item.pulse) return true;  // the rings breathe
  return false;
}

// The mark is a child widget that no layout places, so it has to be moved whenever the orb may
// have moved.
void BarView::placeMark() {
  const QPointF centre = arrangement().orb.center();
  mark_->move((centre - QPointF(mark_->width(), mark_->height()) / 2).toPoint());
}

void BarView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placeMark();
  keepMask();
}

// Gives the panel the region the bar fills now, in the panel's coordinates. Outside a FlowPanel
// there is nothing to shape.
void BarView::keepMask() {
  auto* panel = qobject_cast<FlowPanel*>(window());
  if (!panel) return;
  // The open capsule stays until the fade is over; the orb's small shape would cut the fading face
  // off.
  const bool fading = closeClock_.isValid() && closeClock_.elapsed() < 1000 * fadeSeconds;
  QRegion wanted;
  if (full() || fading) {
    QPainterPath capsule;
    capsule.addRoundedRect(layoutOf(true).shell, 14, 14);
    wanted = QRegion(capsule.toFillPolygon().toPolygon());
  } else {
    // Three more on each side makes 28, the closed orb's whole cell, rounded outwards to whole
    // pixels.
    const QRectF orb = arrangement().orb.adjusted(-3, -3, 3, 3);
    wanted = QRegion(orb.toAlignedRect(), QRegion::Ellipse);
    // The mark's widget is always there; only a pulse or ring in it draws,
    // and round.
    if (mark_->shown()) wanted += QRegion(mark_->geometry(), QRegion::Ellipse);
  }
  wanted.translate(mapTo(panel, QPoint(0, 0)));
  panel->keepShape(wanted);
}

void BarView::tick() {
  // Repainting before the test draws the finished state once more on the tick that stops the
  // timer.
  update();
  placeMark();
  keepMask();
  // A hidden bar draws nothing, so it needs no frames either.
  if (isVisible() && moving()) {
    // start() on a running timer would begin its interval again, so frequent model changes must
    // not call it.
    if (!frames_->isActive()) frames_->start();
  } else {
    frames_->stop();
  }
}

void BarView::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Ticks made while hidden start no timer, so a motion already under way is picked up here.
  tick();
}

void BarView::hideEvent(QHideEvent* e) {
  QWidget::hideEvent(e);
  frames_->stop();
}

// A mode change in an open bar pops the new face in as well, while one that leaves the bar closed
// starts neither clock.
void BarView::changed(BarField field) {
  if (field == BarField::open || field == BarField::mode) {
    if (full()) {
      popClock_.start();
      closeClock_.invalidate();
    } else if (field == BarField::open) {
      // Only a change of `open` fades. With the pop clock invalid, paintEvent takes the pop-in as
      // finished and fades the face at its full size.
      closeClock_.start();
      popClock_.invalidate();
    }
    // The id belonged to the old face; the next pointer move finds the new one.
    hot_.clear();
  }
  // A call adds a tile, a recording takes it away and cameras add two picks, so the size hint
  // changes. The new hint brings the panel a layout request, on which Flow places the bar again.
  // The place along the edge is left out: it only moves the orb to the other end.
  if (field == BarField::open || field == BarField::mode || field == BarField::call ||
      field == BarField::cams || field == BarField::edge || field == BarField::recOn)
    updateGeometry();
  tick();
}

// Tells the model only when the pointer crosses the border, not on each move, and repaints only
// when another tile becomes hot.
void BarView::pointer(QPointF at) {
  const Layout l = arrangement();
  const bool inside = l.shell.contains(at) || l.orb.contains(at);
  if (inside != inside_) {
    inside_ = inside;
    m_.hover(inside);
  }
  QString hot;
  for (qsizetype i = 0; i < l.items.size(); ++i)
    if (!l.items[i].separator() && l.rects[i].contains(at)) hot = l.items[i].id;
  if (hot != hot_) {
    hot_ = hot;
    update();
  }
}

void BarView::mouseMoveEvent(QMouseEvent* e) {
  pointer(e->position());
}

void BarView::leaveEvent(QEvent*) {
  // The shell begins at the margin, so this point lies outside everything and clears both the
  // hover and the hot tile.
  pointer(QPointF(-1, -1));
}

void BarView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The end of a drag of the bar is no click on what it ends over.
  if (const auto* panel = qobject_cast<const FlowPanel*>(window()); panel && panel->dragged()) return;
  const QPointF at = e->position();
  const Layout l = arrangement();
  const auto send = [this](const QString& id) {
    if (m_.act) m_.act(id);
  };
  const QPointF c = l.orb.center();
  // The orb is tested first and as a circle of radius 11; the corners of its square do not count.
  if (std::hypot(at.x() - c.x(), at.y() - c.y()) <= orbSide / 2) {
    if (barWaveMode(m_.mode()))
      send(QStringLiteral("listen"));
    else
      m_.open.set(true);
    return;
  }
  // Outside the wave modes this rectangle is empty and contains no point.
  if (l.wave.contains(at)) {
    send(QStringLiteral("listen"));
    return;
  }
  // `l` is a copy, so the action may change the model and its tiles without touching this loop.
  for (qsizetype i = 0; i < l.items.size(); ++i)
    if (!l.items[i].separator() && l.rects[i].contains(at)) {
      send(l.items[i].id);
      return;
    }
}

// Tiles are not widgets with tooltips of their own, so the text is looked up by position. Over a
// gap or a rule it is empty, and a tip still showing is put away.
bool BarView::event(QEvent* e) {
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    const Layout l = arrangement();
    QString tip;
    if (l.orb.contains(help->pos())) tip = orbTip(m_.call());
    for (qsizetype i = 0; i < l.items.size(); ++i)
      if (!l.items[i].separator() && l.rects[i].contains(help->pos())) tip = l.items[i].tip;
    if (tip.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), tip, this);
    return true;
  }
  return QWidget::event(e);
}

void BarView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double t = frameTime();
  const bool isFull = full();
  // A closing bar fades its open face out before it shrinks to the orb.
  const bool fading = !isFull && closeClock_.isValid() && closeClock_.elapsed() < 1000 * fadeSeconds;
  // During the fade the model is already closed, so the open face has to be asked for by name.
  const Layout l = fading ? layoutOf(true) : arrangement();
  const double fade = fading ? 1 - closeClock_.elapsed() / (1000 * fadeSeconds) : 1;
  // No valid clock means the pop-in is long over, hence a time far past its end.
  const double popped = popClock_.isValid() ? popClock_.elapsed() / 1000.0 : 1e9;

  if (isFull || fading) paintCapsule(p, l.shell, fade * (isFull ? easeOut(popped / popSeconds) : 1));
  const Qt::Alignment unit = barUnit(m_.vertical(), barOrbFirst(m_.at()));
  for (qsizetype i = 0; i < l.items.size(); ++i) {
    // Index 5 at 0.33 s has run 0.18 of its 0.36 s: half the time, so opacity is 0.875 and scale
    // 0.925.
    const double x = easeOut((popped - 0.03 * l.items[i].index) / popSeconds);
    const double opacity = fade * (isFull ? x : 1);
    if (opacity <= 0) continue;
    const double grow = isFull ? 0.4 + 0.6 * x : 1;
    QRectF r = l.rects[i];
    p.save();
    // Each element grows out of the orb's side of the bar.
    const QPointF pivot(unit & Qt::AlignLeft    ? r.left()
                        : unit & Qt::AlignRight ? r.right()
                                                : r.center().x(),
                        unit & Qt::AlignTop      ? r.top()
                        : unit & Qt::AlignBottom ? r.bottom()
                                                 : r.center().y());
    // Together the three steps scale about the pivot. barUnit names one side only, so on the other
    // axis the pivot is the element's middle.
    p.translate(pivot);
    p.scale(grow, grow);
    p.translate(-pivot);
    if (l.items[i].separator()) {
      p.setOpacity(opacity);
      p.fillRect(r, BP::white(0.1));
    } else {
      paintTile(p, l.items[i], r, hot_ == l.items[i].id, opacity, t);
    }
    p.restore();
  }
  if (!l.wave.isEmpty()) {
    p.save();
    p.setOpacity(fade * easeOut(popped / popSeconds));
    paintWave(p, l.wave, t);
    p.restore();
  }
  // Drawn last and never faded: the orb is common to both faces and lies over the capsule.
  paintOrb(p, l.orb, t);
}

void BarView::paintCapsule(QPainter& p, const QRectF& r, double opacity) const {
  if (opacity <= 0) return;
  p.save();
  p.setOpacity(opacity);
  QPainterPath path;
  path.addRoundedRect(r, 14, 14);
  // The shadow goes first so that the ground is painted over its inner half.
  softShadow(p, path, BP::black(0.3), 8, QPointF(0, 3));
  p.setPen(Qt::NoPen);
  p.setBrush(BP::barGround());
  p.drawPath(path);
  QPainterPath edge;
  // Inset by half the pen's 0.8, the line stays inside the shape, and the corner radius shrinks by
  // the same 0.4.
  edge.addRoundedRect(r.adjusted(0.4, 0.4, -0.4, -0.4), 13.6, 13.6);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(BP::white(0.1), 0.8));
  p.drawPath(edge);
  p.restore();
}

void BarView::paintTile(QPainter& p, const BarItem& item, const QRectF& box, bool hot, double opacity,
                        double t) const {
  p.save();
  p.setOpacity(opacity);
  // The scale is about the tile's centre and covers its picture, caption and ring; the layout's
  // rectangle, which clicks use, stays as it was.
  if (item.lit) {
    const QPointF c = box.center();
    p.translate(c);
    p.scale(1.08, 1.08);
    p.translate(-c);
  }
  QPainterPath shape;
  shape.addRoundedRect(box, 9, 9);
  p.setPen(Qt::NoPen);
  // A running recording's ground wins over the hover wash.
  if (item.on)
    p.fillPath(shape, BP::recordTile());
  else if (hot)
    p.fillPath(shape, BP::white(0.1));
  if (hot && !item.on) {
    QPainterPath edge;
    edge.addRoundedRect(box.adjusted(0.4, 0.4, -0.4, -0.4), 8.6, 8.6);
    p.strokePath(edge, QPen(BP::white(0.22), 0.8));
  }

  const QColor ink = BP::white(hot || item.on ? 1 : 0.72);
  const QFont font = kitFont(8.5, QFont::Medium);
  const double labelHeight = QFontMetricsF(font).height();
  // Centres picture, gap and caption as one block: a caption 11 high in a tile of 38 puts the
  // picture 5 below the top.
  const double top = box.top() + (box.height() - 15 - 2 - labelHeight) / 2;
  const QRectF picture(box.center().x() - 7.5, top, 15, 15);
  const double dpr = p.device()->devicePixelRatioF();
  // An item's own icon takes the symbol's place. The symbol is made at the device's pixel ratio,
  // so its source rectangle is in pixels: 30 by 30 at a ratio of 2.
  if (!item.icon.isNull())
    item.icon.paint(&p, picture.toRect());
  else
    p.drawPixmap(picture, symbolPixmap(item.sym, 15, ink, dpr), QRectF(QPointF(0, 0), QSizeF(15, 15) * dpr));
  p.setFont(font);
  p.setPen(ink);
  // The caption takes its whole width, spilling past the tile when it must.
  const QRectF caption(box.left() - 20, top + 17, box.width() + 40, labelHeight);
  p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, item.label);

  // The rings breathe: back and forth, eased, endlessly.
  const auto breath = [t](double period) {
    // Goes from 0 to 1 in one period and back in the next: with 1.6 the call ring takes 3.2 s for
    // a full breath.
    return 0.5 - 0.5 * std::cos(M_PI * std::fmod(t, 2 * period) / period);
  };
  QPainterPath ring;
  if (item.pulse) {
    ring.addRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
    p.strokePath(ring, QPen(BP::callRing(0.25 + 0.6 * breath(1.6)), 2));
  }
  if (item.lit) {
    const double on = breath(0.9);
    QPainterPath lit;
    lit.addRoundedRect(box.adjusted(1.1, 1.1, -1.1, -1.1), 7.9, 7.9);
    // The glow swells with the breath, from radius 3 to 9 and from alpha 0.35 to 0.95.
    softShadow(p, lit, BP::litGlow(0.35 + 0.6 * on), 3 + 6 * on, QPointF());
    p.strokePath(lit, QPen(BP::litRing(), 2.2));
  }
  p.restore();
}

void BarView::paintWave(QPainter& p, const QRectF& r, double t) const {
  const bool vertical = m_.vertical();
  const bool listen = m_.mode() == barScreen::listen;
  const int n = waveBars(vertical);
  p.save();
  // From here on, coordinates start at the wave's own corner, as waveBarRect expects.
  p.translate(r.topLeft());
  p.setPen(Qt::NoPen);
  for (int i = 0; i < n; ++i) {
    const double v = waveFactor(listen, t, i, n, m_.level());
    QPainterPath bar;
    bar.addRoundedRect(waveBarRect(vertical, r.size(), i, v), 1.5, 1.5);
    // Longer bars are brighter: a factor of 0 gives alpha 0.56, and 0.4 or more gives full white.
    p.fillPath(bar, BP::white(0.45 + 0.55 * std::min(2 * v + 0.2, 1.0)));
  }
  // The dot ends at 16 in an upright bar and at 18 in a flat one, before the first wave bar at 22
  // or 24.
  const QRectF dot = vertical ? QRectF(r.width() / 2 - 5, 6, 10, 10) : QRectF(8, r.height() / 2 - 5, 10, 10);
  p.setBrush(!listen ? QColor(Qt::gray) : m_.hands() ? QColor(Qt::green) : QColor(Qt::red));
  p.drawEllipse(dot);
  if (listen) {
    // Worked out afresh on each frame from the start time, so a late or skipped frame cannot make
    // the count drift.
    const double seconds = double(m_.since().msecsTo(QDateTime::currentDateTime())) / 1000.0;
    p.setFont(kitFont(11, QFont::Bold));
    p.setPen(Qt::white);
    const QRectF area(QPointF(0, 0), r.size());
    p.drawText(vertical ? area.adjusted(0, 0, 0, -6) : area.adjusted(0, 0, -6, 0),
               vertical ? (Qt::AlignHCenter | Qt::AlignBottom) : (Qt::AlignRight | Qt::AlignVCenter),
               waveElapsed(seconds));
  }
  p.restore();
}

// Paints from back to front: glow, disc, halo, colour ring, shine. Each later layer covers part of
// the one before, so the order matters.
void BarView::paintOrb(QPainter& p, const QRectF& r, double t) const {
  const bool active = barWaveMode(m_.mode());
  const bool animating = active || m_.recOn() || m_.scrOn();
  const double spin = orbSpin(animating, active, t);
  const double g = orbGlow(m_.mode(), m_.level());
  const QPointF c = r.center();
  p.save();
  QPainterPath circle;
  circle.addEllipse(r);
  softShadow(p, circle, BP::orbGlow(animating ? 0.7 : 0.35), animating ? 5 : 3, QPointF());
  QRadialGradient disc(c, 11);
  disc.setColorAt(0, BP::orbCentre());
  disc.setColorAt(1, BP::orbEdge());
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(r);
  // The halo follows the voice, from 4.5 in silence to 8.5 at full level, still inside the disc's
  // radius of 11.
  const double glowRadius = 4.5 + 4 * g;
  QRadialGradient glow(c, glowRadius);
  glow.setColorAt(0, BP::orbHalo(animating ? 0.75 + 0.25 * g : 0.5));
  glow.setColorAt(1, BP::orbHalo(0));
  p.setBrush(glow);
  p.drawEllipse(c, glowRadius, glowRadius);

  // Counter-clockwise angles in Qt: a clockwise spin runs them backwards.
  QConicalGradient ring(c, -spin);
  const QList<QColor>& colors = brevusColors();
  // Five colours land on 0, 0.25, 0.5, 0.75 and 1; the division needs a list of at least two.
  for (qsizetype i = 0; i < colors.size(); ++i)
    ring.setColorAt(double(i) / double(colors.size() - 1), colors[i]);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QBrush(ring), 2.2));
  p.drawEllipse(r.adjusted(1.1, 1.1, -1.1, -1.1));
  if (animating) {
    // A thin inner arc, brightest a third of the way round and clear from two thirds on; an orb at
    // rest has none.
    QConicalGradient shine(c, 1.6 * spin);
    shine.setColorAt(0, BP::white(0));
    shine.setColorAt(1.0 / 3, BP::white(0.85));
    shine.setColorAt(2.0 / 3, BP::white(0));
    shine.setColorAt(1, BP::white(0));
    p.setPen(QPen(QBrush(shine), 1));
    p.drawEllipse(r.adjusted(4.5, 4.5, -4.5, -4.5));
  }
  p.restore();
}

}  // namespace nork
