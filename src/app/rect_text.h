#pragma once

#include <QRect>
#include <QString>
#include <optional>

namespace nork {

// A window frame as stored text: "{{x, y}, {w, h}}".
QString rectText(const QRect& r);
std::optional<QRect> rectFromText(const QString& text);

}  // namespace nork
