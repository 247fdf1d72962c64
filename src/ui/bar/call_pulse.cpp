/*
 * Draws the mark of a call over the bar's orb and decides which mark fits the bar model's state.
 * Strength, ring shape and glow are pure functions of the seconds since the offer, so a late or
 * dropped frame never shifts the motion. CallMark swaps its one child widget when the model
 * announces a relevant change. CallPulse drives its own repaints with a timer while visible and,
 * once its time is over, paints the quiet ring itself instead of being replaced.
 */
#include "ui/bar/call_pulse.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "flow/bar_model.h"
#include "ui/bar/bar_tiles.h"

namespace nork {

namespace {

constexpr double fadeIn = 0.6;
constexpr double life = 60;
constexpr double fadeOut = 10;
constexpr double cycle = 2.7;
constexpr double ringFrame = 22;
constexpr double glowFrame = 48;
constexpr double overhang = 3.5;

QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

// A circle stroked inside `frame` with colours spread round its centre.
void strokeRing(QPainter& painter, const QRectF& frame, double width, const QList<QColor>& colours) {
  // Stops are spread over size - 1 gaps, so at least two colours are needed: three land at 0, 0.5
  // and 1. Equal first and last colours close the circle without a seam.
  QConicalGradient gradient(frame.center(), 0);
  for (qsizetype i = 0; i < colours.size(); ++i)
    gradient.setColorAt(double(i) / double(colours.size() - 1), colours[i]);
  painter.setPen(QPen(QBrush(gradient), width));
  painter.setBrush(Qt::NoBrush);
  const double in = width / 2;
  painter.drawEllipse(frame.adjusted(in, in, -in, -in));
}

}  // namespace

// The product of two clamped ramps: 0.3 s gives 0.5, 55 s gives 0.5 again, and times before the
// offer or past 60 s give 0.
double callPulseStrength(double t) {
  return std::clamp(t / fadeIn, 0.0, 1.0) * std::clamp((life - t) / fadeOut, 0.0, 1.0);
}

CallPulseRing callPulseRing(double t, int i) {
  // Shifting by 0.9 s, a third of the cycle, keeps the three rings evenly spaced. A negative `t`
  // leaves fmod negative, hence the wrap below.
  double p = std::fmod(t + 0.9 * i, cycle);
  if (p < 0) p += cycle;
  p /= cycle;
  // Halfway through the cycle (p = 0.5) the width is 2.0 and the scale 1.575; the ring thins and
  // fades as it grows.
  return {p, (1 - p) * 2.8 + 0.6, 1 + 1.15 * p, callPulseStrength(t) * std::pow(1 - p, 1.4), 90 * t};
}

double callPulseGlow(double t) {
  return callPulseStrength(t) * 0.8 * (0.5 + 0.5 * std::sin(2.4 * t));
}

void paintCallPulse(QPainter& painter, const QRectF& box, double t) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = box.center();
  QRadialGradient glow(centre, glowFrame / 2);
  glow.setColorAt(0, rgb(0.45, 0.75, 1.0, callPulseGlow(t)));
  glow.setColorAt(1, rgb(0.45, 0.75, 1.0, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(centre, glowFrame / 2, glowFrame / 2);

  static const QList<QColor> stops{rgb(0.62, 0.88, 1.0), rgb(0.30, 0.62, 1.0), rgb(0.62, 0.88, 1.0)};
  for (int i = 0; i < 3; ++i) {
    const CallPulseRing ring = callPulseRing(t, i);
    if (ring.opacity <= 0) continue;
    painter.save();
    painter.translate(centre);
    painter.rotate(ring.degrees);
    // Scaling widens the pen too. At the largest scale, 2.15, the outer radius is 11 × 2.15 =
    // 23.65, just inside the 24 that half the widget allows.
    painter.scale(ring.scale, ring.scale);
    painter.setOpacity(ring.opacity);
    strokeRing(painter, QRectF(-ringFrame / 2, -ringFrame / 2, ringFrame, ringFrame), ring.width, stops);
    painter.restore();
  }
  painter.restore();
}

void paintCallRing(QPainter& painter, const QRectF& frame) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(0.45);
  strokeRing(painter, frame.adjusted(-overhang, -overhang, overhang, overhang), 1.2, brevusColors());
  painter.restore();
}

CallMark::CallMark(BarModel& bar, QWidget* parent) : QWidget(parent), bar_(bar) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(int(glowFrame), int(glowFrame));
  connect(&bar_, &BarModel::changed, this, [this](BarField field) {
    if (field == BarField::call || field == BarField::callPulse || field == BarField::recOn) follow();
  });
  follow();
}

void CallMark::follow() {
  QWidget* want = nullptr;
  const auto* pulse = qobject_cast<CallPulse*>(shown_);
  if (!bar_.call() || bar_.recOn()) {
    want = nullptr;
  } else if (const auto since = bar_.callPulse()) {
    // The same offer keeps its widget, even one already gone quiet; only a different offer time
    // starts a new pulse.
    if (pulse && pulse->since() == *since) return;
    want = new CallPulse(*since, this);
  } else {
    if (qobject_cast<CallRing*>(shown_)) return;
    want = new CallRing(this);
  }
  delete shown_;
  shown_ = want;
  // A child made after its parent became visible stays hidden until shown explicitly.
  if (shown_) shown_->show();
}

CallRing::CallRing(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(int(glowFrame), int(glowFrame));
}

void CallRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The inset cancels the overhang that paintCallRing adds: 48 shrinks to 41 and grows back to 48,
  // so the ring ends at the widget's edge.
  paintCallRing(painter, QRectF(rect()).adjusted(overhang, overhang, -overhang, -overhang));
}

CallPulse::CallPulse(const QDateTime& since, QWidget* parent, std::function<QDateTime()> now)
    : QWidget(parent), since_(since), now_(std::move(now)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(int(glowFrame), int(glowFrame));
  frames_ = new QTimer(this);
  frames_->setInterval(25);
  connect(frames_, &QTimer::timeout, this, &CallPulse::tick);
  // An offer already a minute old starts out quiet and never runs the timer.
  done_ = elapsed() >= life;
}

double CallPulse::elapsed() const {
  return double(since_.msecsTo(now_())) / 1000.0;
}

bool CallPulse::animating() const {
  return frames_->isActive();
}

void CallPulse::tick() {
  // `done_` is never cleared, so a clock set back cannot revive the pulse.
  if (!done_ && elapsed() >= life) {
    done_ = true;
    frames_->stop();
  }
  update();
}

void CallPulse::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (done_)
    paintCallRing(painter, QRectF(rect()).adjusted(overhang, overhang, -overhang, -overhang));
  else
    paintCallPulse(painter, rect(), elapsed());
}

void CallPulse::showEvent(QShowEvent*) {
  // Time goes on while hidden, so the clock is read first: the minute may have passed, and then
  // the timer must stay off.
  tick();
  if (!done_) frames_->start();
}

void CallPulse::hideEvent(QHideEvent*) {
  frames_->stop();
}

}  // namespace nork
