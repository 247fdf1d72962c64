/*
 * Builds the shared palette from 0xRRGGBB numbers and writes colours as style sheet text.
 */
#include "ui/kit/colors.h"

namespace nork {

QColor faded(QColor c, double alpha) {
  c.setAlphaF(float(alpha));
  return c;
}

QString cssColor(const QColor& c) {
  // alpha() has 8 bits, so an opacity that rounds to 255 is written without its alpha. navy at
  // 0.05 becomes "rgba(23, 69, 106, 0.05)".
  if (c.alpha() == 255) return c.name();
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(QString::number(c.alphaF(), 'g', 3));
}

QColor colorHex(quint32 hex) {
  return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
}

// Filled by calls at start-up, so static initialisers in other source files must not rely on
// these.
const QColor navy = colorHex(0x17456A);
const QColor navy2 = colorHex(0x1F5A88);
const QColor page = colorHex(0xEEF3F8);
const QColor ink = colorHex(0x0F172A);
const QColor ink2 = colorHex(0x475569);
const QColor muted = colorHex(0x64748B);
const QColor alarm = colorHex(0xDC2626);
const QColor amber = colorHex(0xD97706);
const QColor green = colorHex(0x15803D);
const QColor orange = colorHex(0xD9822B);
const QColor brown = colorHex(0x8A5A14);

}  // namespace nork
