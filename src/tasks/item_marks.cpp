/*
 * Decodes recording marks from a JSON array: an element without a proper id, kind or t is refused,
 * while text may be absent.
 */
#include "tasks/item_marks.h"

#include "tasks/strict_json.h"

namespace nork {

std::optional<QList<ItemMark>> decodeItemMarks(const QByteArray& bytes) {
  return strict::decodeArray<ItemMark>(bytes, [](const QJsonObject& o) -> std::optional<ItemMark> {
    using namespace strict;
    ItemMark m;
    if (!reqString(o, "id", m.id) || !reqString(o, "kind", m.kind) || !reqDouble(o, "t", m.t) ||
        !optString(o, "text", m.text))
      return std::nullopt;
    return m;
  });
}

}  // namespace nork
