#pragma once

// Pure edits of the library: filing meetings into folders and tags, kinds,
// links and the meeting-list filter. The shared state applies them and saves.

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "library/library_records.h"

namespace nork {

// Removes every element equal to `value`, keeping the order of the others;
// true when one was there.
bool removeEvery(QStringList& list, const QString& value);

// Removes every occurrence when present, appends otherwise.
void toggleIn(QStringList& list, const QString& value);

// Drops the folder (or tag) from the library and its id from every placement;
// the placements themselves stay.
void forgetFolder(Library& lib, const QString& id);
void forgetTag(Library& lib, const QString& id);

// The built-in kinds followed by the library's own, duplicates kept.
QStringList allKinds(const Library& lib);

// The placement's kind, else the hub's kind for the meeting, else a kind read
// from the names of its folders; never empty.
QString meetKind(const Placement& placement, const std::optional<QString>& hubKind, const Library& lib);

// Whether a meeting passes the open folder and every open tag; the built-in
// unsplit tag asks for open task-split issues instead of a tag.
bool passesFilter(const Placement& placement, const std::optional<QString>& openFolder,
                  const QSet<QString>& openTags, const std::function<int()>& issues);

}  // namespace nork
