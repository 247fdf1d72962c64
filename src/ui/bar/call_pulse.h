#pragma once

// The call's marks over the bar's orb: CallPulse, the breathing glow and three
// expanding rings of a live offer to record the call, which fades out a minute
// after the offer and gives way for good to CallRing, the quiet ring of a call
// shown without an offer. Neither takes the mouse.

#include <QDateTime>
#include <QWidget>
#include <functional>

class QPainter;
class QTimer;

namespace nork {

// The pulse's strength `t` seconds after the offer: fades in over 0.6 s and
// out between 50 and 60 s.
double callPulseStrength(double t);

// One of the three rings (i = 0, 1, 2) `t` seconds after the offer.
struct CallPulseRing {
  double phase;    // in [0, 1): where the ring is in its 2.7 s cycle
  double width;    // line width
  double scale;    // of its 22 × 22 frame
  double opacity;  // with the strength applied
  double degrees;  // turn about its centre
};
CallPulseRing callPulseRing(double t, int i);

// The glow's centre opacity `t` seconds after the offer.
double callPulseGlow(double t);

// Draws a pulse of `t` seconds, centred in `box`.
void paintCallPulse(QPainter& painter, const QRectF& box, double t);
// Draws the quiet ring for a frame; it reaches 3.5 beyond the frame.
void paintCallRing(QPainter& painter, const QRectF& frame);

class BarModel;

// The mark the orb shows for the bar's call: nothing without a call or while a
// meeting records, a fresh CallPulse for every new offer, else CallRing.
class CallMark : public QWidget {
  Q_OBJECT
 public:
  explicit CallMark(BarModel& bar, QWidget* parent = nullptr);
  // The mark showing now; null when none does.
  QWidget* shown() const { return shown_; }

 private:
  void follow();

  BarModel& bar_;
  QWidget* shown_ = nullptr;
};

class CallRing : public QWidget {
  Q_OBJECT
 public:
  // Sized 7 larger than the frame it marks, so the ring's overhang shows.
  explicit CallRing(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class CallPulse : public QWidget {
  Q_OBJECT
 public:
  // A new offer makes a new pulse. `now` is the clock; tests hand in theirs.
  explicit CallPulse(
      const QDateTime& since, QWidget* parent = nullptr,
      std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); });

  QDateTime since() const { return since_; }
  // Past the minute: the quiet ring shows and nothing animates any more.
  bool done() const { return done_; }
  bool animating() const;
  // Takes the clock's time: redraws, or goes quiet once the minute is over.
  void tick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  double elapsed() const;

  QDateTime since_;
  std::function<QDateTime()> now_;
  bool done_ = false;
  QTimer* frames_ = nullptr;
};

}  // namespace nork
