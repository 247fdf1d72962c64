/*
 * Cuts the JSON out of a reply that may have words around it.
 */
#include "ai/parse_items.h"

namespace nork {

std::optional<QByteArray> jsonSpan(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  qsizetype first = -1;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('[') || text[i] == QLatin1Char('{')) {
      first = i;
      break;
    }
  }
  if (first < 0) return std::nullopt;
  qsizetype last = -1;
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    if (text[i] == QLatin1Char(']') || text[i] == QLatin1Char('}')) {
      last = i;
      break;
    }
  }
  // Also covers a missing closing bracket, where `last` is still -1. In "Ok: [1, 2]." the span
  // runs from index 4 to 9, six characters.
  if (last < first) return std::nullopt;
  return text.mid(first, last - first + 1).toUtf8();
}

}  // namespace nork
