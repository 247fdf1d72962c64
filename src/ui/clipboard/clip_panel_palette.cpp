/*
 * Builds the panel's fixed colours as function-local statics, each made on first use and then
 * handed out by reference, while greys, whites and single tag colours are returned by value.
 */
#include "ui/clipboard/clip_panel_palette.h"

namespace nork::CC {

namespace {

QColor rgb(double r, double g, double b) {
  return QColor::fromRgbF(float(r), float(g), float(b));
}

}  // namespace

const QColor& bg() {
  static const QColor c = rgb(0.094, 0.094, 0.094);
  return c;
}
const QColor& surface() {
  static const QColor c = rgb(0.141, 0.141, 0.141);
  return c;
}
const QColor& button() {
  static const QColor c = rgb(0.192, 0.192, 0.192);
  return c;
}
const QColor& accent() {
  static const QColor c = rgb(0, 0.47, 0.83);
  return c;
}
const QColor& ring() {
  static const QColor c = rgb(0.3, 0.67, 0.99);
  return c;
}
const QColor& dim() {
  static const QColor c = rgb(0.616, 0.616, 0.616);
  return c;
}

const std::array<QColor, 8>& tags() {
  static const std::array<QColor, 8> list = {
      rgb(0.36, 0.62, 0.98), rgb(0.3, 0.78, 0.55), rgb(0.98, 0.72, 0.28), rgb(0.95, 0.42, 0.42),
      rgb(0.7, 0.5, 0.95),   rgb(0.3, 0.8, 0.85),  rgb(0.95, 0.5, 0.75),  rgb(0.85, 0.55, 0.25),
  };
  return list;
}

QColor tag(qint64 color) {
  const qint64 n = qint64(tags().size());
  // The remainder keeps the sign of the index, so adding n and reducing again brings negatives
  // into range. With n = 8, -1 stays -1, becomes 7 and stays 7; 10 becomes 2, then 10, then 2.
  return tags()[size_t(((color % n) + n) % n)];
}

QColor grey(double level) {
  return rgb(level, level, level);
}

QColor white(double alpha) {
  QColor c(Qt::white);
  c.setAlphaF(float(alpha));
  return c;
}

}  // namespace nork::CC
