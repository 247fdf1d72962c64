/*
 * Edits and queries a Library in memory. Placements refer to folders and tags by id, so dropping
 * one also sweeps its id out of every placement, while the kind and filter queries only read those
 * lists.
 */
#include "library/library_ops.h"

#include <algorithm>

#include "core/constants.h"

namespace nork {

bool removeEvery(QStringList& list, const QString& value) {
  return list.removeAll(value) > 0;
}

void toggleIn(QStringList& list, const QString& value) {
  // The list [a, b, a] toggled with a becomes [b], and toggled again [b, a].
  if (!removeEvery(list, value)) list.append(value);
}

void forgetFolder(Library& lib, const QString& id) {
  lib.folders.removeIf([&](const Folder& f) { return f.id == id; });
  for (Placement& p : lib.items) removeEvery(p.folders, id);
}

void forgetTag(Library& lib, const QString& id) {
  lib.tags.removeIf([&](const Tag& t) { return t.id == id; });
  for (Placement& p : lib.items) removeEvery(p.tags, id);
}

QStringList allKinds(const Library& lib) {
  return MEET_KINDS + lib.kinds.value_or(QStringList());
}

QString meetKind(const Placement& placement, const std::optional<QString>& hubKind, const Library& lib) {
  if (placement.kind && !placement.kind->isEmpty()) return *placement.kind;
  if (hubKind && !hubKind->isEmpty()) return *hubKind;
  // An id without a matching folder adds no name. Names are lowered because contains() is
  // case-sensitive and the words below are lower case.
  QStringList names;
  for (const QString& id : placement.folders) {
    for (const Folder& f : lib.folders) {
      if (f.id == id) {
        names.append(f.name.toLower());
        break;
      }
    }
  }
  const auto any = [&](const QString& word) {
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& n) { return n.contains(word); });
  };
  // This word is tried on all names first, so it wins whatever the order of the folders.
  if (any(QStringLiteral("синхрон"))) return QStringLiteral("Синхрон");
  if (any(QStringLiteral("виїзд"))) return QStringLiteral("Виїзд");
  return QStringLiteral("Нарада");
}

bool passesFilter(const Placement& placement, const std::optional<QString>& openFolder,
                  const QSet<QString>& openTags, const std::function<int()>& issues) {
  if (openFolder && !placement.folders.contains(*openFolder)) return false;
  for (const QString& tag : openTags) {
    if (tag == unsplitTag.id) {
      // The count is asked for only here, so other filters never pay for it.
      if (issues() <= 0) return false;
    } else if (!placement.tags.contains(tag)) {
      return false;
    }
  }
  return true;
}

}  // namespace nork
