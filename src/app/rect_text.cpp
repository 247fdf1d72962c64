/*
 * Writes a rectangle as nested braces and reads such text back, returning nothing when the shape
 * or a number is unusable.
 */
#include "app/rect_text.h"

#include <QRegularExpression>
#include <cmath>

namespace nork {

QString rectText(const QRect& r) {
  return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

std::optional<QRect> rectFromText(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      R"(^\s*\{\s*\{\s*(-?[\d.]+)\s*,\s*(-?[\d.]+)\s*\}\s*,\s*\{\s*([\d.]+)\s*,\s*([\d.]+)\s*\}\s*\}\s*$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    v[i] = m.captured(i + 1).toDouble(&ok);
    if (!ok || !std::isfinite(v[i]) || std::abs(v[i]) > 1e6) return std::nullopt;
  }
  return QRect(int(std::lround(v[0])), int(std::lround(v[1])), int(std::lround(v[2])),
               int(std::lround(v[3])));
}

}  // namespace nork
