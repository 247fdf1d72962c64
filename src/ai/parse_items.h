#pragma once

// The JSON inside the AI tool's free-text reply: from the first "[" or "{" to
// the last "]" or "}", decoded strictly as the record the job expects.

#include <QByteArray>
#include <QString>
#include <optional>
#include <type_traits>

namespace nork {

// The span from the first opening bracket to the last closing one, both
// included, as UTF-8; none when either is missing or they stand the wrong way
// round. The kinds of bracket are not matched.
std::optional<QByteArray> jsonSpan(const QString& text);

// `decode` takes the span's bytes and gives an optional record, as the
// decoders of the stored records do (decodeSectionRaws, …).
template <typename Decode>
auto parseItems(const QString& text, Decode decode) -> std::invoke_result_t<Decode, const QByteArray&> {
  const std::optional<QByteArray> span = jsonSpan(text);
  if (!span) return std::nullopt;
  return decode(*span);
}

}  // namespace nork
