// The call's marks over the orb: the pulse's strength and rings over its
// minute, its switch to the quiet ring, and its frames only while shown.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>

#include "flow/bar_model.h"
#include "ui/bar/call_pulse.h"

namespace nork {
namespace {

TEST(CallPulse, StrengthFadesInAndOutOverTheMinute) {
  const std::vector<std::pair<double, double>> cases{{0, 0},  {0.3, 0.5}, {0.6, 1}, {30, 1},
                                                     {50, 1}, {55, 0.5},  {60, 0},  {75, 0}};
  for (const auto& [t, k] : cases) EXPECT_NEAR(callPulseStrength(t), k, 1e-9) << t;
}

TEST(CallPulse, RingsAreSpreadOverTheirCycleAndFadeAsTheyGrow) {
  // One moment: the three rings a third of the cycle apart, the first just
  // starting at its full width, size and strength; the later ones thinner,
  // larger and fainter, each within its range.
  const double t = 4 * 2.7 + 1e-7;
  const CallPulseRing first = callPulseRing(t, 0);
  EXPECT_NEAR(first.phase, 0, 1e-6);
  EXPECT_NEAR(first.width, 3.4, 1e-5);
  EXPECT_NEAR(first.scale, 1, 1e-5);
  EXPECT_NEAR(first.opacity, 1, 1e-5);
  CallPulseRing before = first;
  for (int i = 1; i < 3; ++i) {
    const CallPulseRing ring = callPulseRing(t, i);
    EXPECT_NEAR(ring.phase, i / 3.0, 1e-6) << i;
    EXPECT_LT(ring.width, before.width) << i;
    EXPECT_GT(ring.width, 0.6) << i;
    EXPECT_GT(ring.scale, before.scale) << i;
    EXPECT_LT(ring.scale, 2.15) << i;
    EXPECT_LT(ring.opacity, before.opacity) << i;
    EXPECT_GT(ring.opacity, 0) << i;
    before = ring;
  }
  // Half way through the fade-in the rings are half as strong.
  EXPECT_NEAR(callPulseRing(0.3, 0).opacity, 0.5 * std::pow(1 - 0.3 / 2.7, 1.4), 1e-9);
  // Near the end of its cycle a ring is thinnest, 2.15 times its size and gone.
  const CallPulseRing last = callPulseRing(2.7 - 1e-9, 0);
  EXPECT_NEAR(last.width, 0.6, 1e-6);
  EXPECT_NEAR(last.scale, 2.15, 1e-6);
  EXPECT_NEAR(last.opacity, 0, 1e-6);
  EXPECT_NEAR(callPulseRing(2, 0).degrees, 180, 1e-9);
  EXPECT_EQ(callPulseGlow(0), 0);
}

// Pixels that are not clear.
int painted(QWidget& view) {
  const QImage image = view.grab().toImage();
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
  return n;
}

TEST(CallPulse, AnimatesOnlyWhileShownAndGivesWayToTheRingAfterAMinute) {
  const QDateTime since(QDate(2026, 12, 15), QTime(10, 0));
  QDateTime now = since.addSecs(5);
  CallPulse pulse(since, nullptr, [&now] { return now; });
  EXPECT_TRUE(pulse.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_FALSE(pulse.done());
  EXPECT_FALSE(pulse.animating());
  pulse.show();
  EXPECT_TRUE(pulse.animating());
  EXPECT_GT(painted(pulse), 100);
  pulse.hide();
  EXPECT_FALSE(pulse.animating());
  pulse.show();
  now = since.addSecs(60);
  pulse.tick();
  EXPECT_TRUE(pulse.done());
  EXPECT_FALSE(pulse.animating());
  EXPECT_GT(painted(pulse), 20) << "the quiet ring shows";

  // An old offer is quiet from the start.
  CallPulse late(since, nullptr, [&now] { return now.addSecs(1); });
  late.show();
  EXPECT_TRUE(late.done());
  EXPECT_FALSE(late.animating());

  CallRing ring;
  EXPECT_GT(painted(ring), 20);
}

TEST(CallPulse, MarkFollowsTheBarsCallOfferAndRecording) {
  BarModel bar;
  CallMark mark(bar);
  const auto kind = [&mark] {
    if (!mark.shown()) return QStringLiteral("none");
    if (auto* pulse = qobject_cast<CallPulse*>(mark.shown())) return "pulse " + pulse->since().toString("ss");
    return QStringLiteral("ring");
  };
  const QDateTime first = QDateTime::currentDateTime().addSecs(-2), second = first.addSecs(1);
  struct Step {
    std::function<void()> change;
    QString shows;
  };
  const std::vector<Step> steps{
      {[] {}, "none"},
      {[&] { bar.call.set(QStringLiteral("браузері")); }, "ring"},
      {[&] { bar.callPulse.set(first); }, "pulse " + first.toString("ss")},
      {[&] { bar.callPulse.set(second); }, "pulse " + second.toString("ss")},
      {[&] { bar.recOn.set(true); }, "none"},
      {[&] { bar.recOn.set(false); }, "pulse " + second.toString("ss")},
      {[&] { bar.callPulse.set(std::nullopt); }, "ring"},
      {[&] { bar.call.set(std::nullopt); }, "none"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].change();
    EXPECT_EQ(kind(), steps[i].shows) << "step " << i;
  }
}

}  // namespace
}  // namespace nork
