/*
 * Names the colours of the bar in one place, each built by rgb from channels between 0 and 1.
 * Functions with an alpha parameter let the caller choose the opacity; the others have it fixed.
 */
#include "ui/bar/bar_palette.h"

#include <algorithm>

namespace nork::BP {

namespace {

QColor rgb(double r, double g, double b, double a = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

}  // namespace

// Alpha is clamped here, so 1.3 gives full white. The other colours pass theirs on unchanged, and
// their callers must stay between 0 and 1.
QColor white(double alpha) {
  return rgb(1, 1, 1, std::clamp(alpha, 0.0, 1.0));
}

QColor black(double alpha) {
  return rgb(0, 0, 0, alpha);
}

// Slightly see-through, at 94 percent opacity.
QColor barGround() {
  return rgb(0.08, 0.09, 0.12, 0.94);
}

QColor recordTile() {
  return rgb(0.86, 0.22, 0.30, 0.9);
}

QColor litRing() {
  return rgb(0.36, 0.66, 1.0);
}

QColor litGlow(double alpha) {
  return rgb(0.3, 0.6, 1.0, alpha);
}

QColor orbCentre() {
  return rgb(0.10, 0.18, 0.32);
}

QColor orbEdge() {
  return rgb(0.02, 0.04, 0.08);
}

QColor orbGlow(double alpha) {
  return rgb(0.2, 0.5, 1.0, alpha);
}

QColor orbHalo(double alpha) {
  return rgb(0.45, 0.70, 1.0, alpha);
}

QColor callRing(double alpha) {
  return rgb(1, 0, 0, alpha);
}

QColor cardGround(double alpha) {
  return rgb(0.05, 0.1, 0.18, alpha);
}

QColor editorGround() {
  return rgb(0.09, 0.15, 0.24);
}

QColor chipGround() {
  return rgb(0.13, 0.2, 0.29);
}

QColor actionGround() {
  return rgb(0.12, 0.35, 0.53);
}

QColor accent(double alpha) {
  return rgb(0.16, 0.47, 0.96, alpha);
}

QColor link() {
  return rgb(0.55, 0.75, 1.0);
}

QColor unavailable() {
  return rgb(0.75, 0.75, 0.75);
}

}  // namespace nork::BP
