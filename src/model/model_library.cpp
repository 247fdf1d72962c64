// Folders, tags, kinds, links, the meeting-list filter and fold state.

#include <algorithm>

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/meeting_id.h"
#include "library/library_ops.h"
#include "model/model.h"

namespace nork {

namespace {
// Placements are keyed by file name, not by path; the whole entry is replaced, so callers pass an
// edited copy of the current one.
void storePlacement(Model& m, const QString& transcript, const Placement& placement) {
  m.lib.update([&](Library& l) { l.items.insert(fileNameOf(transcript), placement); });
}
}  // namespace

void Model::newFolder(const std::optional<QString>& fileInto) {
  const auto name = askName(QStringLiteral("Нова папка"), QString());
  if (!name) return;
  Folder folder;
  folder.name = *name;
  lib.update([&](Library& l) { l.folders.append(folder); });
  saveLib();
  // The folder is saved first, then filed into by its id; `fileInto` is used as the placement key
  // exactly as given.
  if (fileInto) put(*fileInto, folder.id);
}

void Model::renameFolder(const Folder& folder) {
  const auto name = askName(QStringLiteral("Назва папки"), folder.name);
  if (!name) return;
  const auto& folders = lib().folders;
  const auto at =
      std::find_if(folders.cbegin(), folders.cend(), [&](const Folder& f) { return f.id == folder.id; });
  if (at == folders.cend()) return;
  // An index is kept rather than the iterator, because changing a shared Qt list may detach it and
  // leave iterators pointing at the old data.
  const qsizetype index = at - folders.cbegin();
  lib.update([&](Library& l) { l.folders[index].name = *name; });
  saveLib();
}

void Model::deleteFolder(const Folder& folder) {
  lib.update([&](Library& l) { forgetFolder(l, folder.id); });
  // An open folder that no longer exists would keep filtering the meeting list, so the filter is
  // dropped with it.
  if (openFolder() == folder.id) openFolder.set(std::nullopt);
  saveLib();
}

// Adds to a folder rather than toggling: an id already present is left alone, and no id at all
// takes the entry out of every folder.
void Model::put(const QString& key, const std::optional<QString>& folderId) {
  Placement placement = lib().items.value(key);
  if (!folderId)
    placement.folders.clear();
  else if (!placement.folders.contains(*folderId))
    placement.folders.append(*folderId);
  lib.update([&](Library& l) { l.items.insert(key, placement); });
  saveLib();
}

void Model::toggleFolder(const QString& transcript, const QString& folderId) {
  Placement placement = this->placement(transcript);
  toggleIn(placement.folders, folderId);
  storePlacement(*this, transcript, placement);
  saveLib();
}

void Model::toggleTag(const QString& transcript, const QString& tagId) {
  Placement placement = this->placement(transcript);
  toggleIn(placement.tags, tagId);
  storePlacement(*this, transcript, placement);
  saveLib();
}

void Model::deleteTag(const Tag& tag) {
  lib.update([&](Library& l) { forgetTag(l, tag.id); });
  // The deleted tag also leaves the active filter, which is updated only if it held that tag.
  if (openTags().contains(tag.id)) openTags.update([&](TextSet& s) { s.remove(tag.id); });
  saveLib();
}

QStringList Model::allKinds() const {
  return nork::allKinds(lib());
}

void Model::setKind(const QString& transcript, const QString& kind) {
  Placement placement = this->placement(transcript);
  placement.kind = kind;
  // Looked up before the update, so a kind that allKinds does not yet offer is appended once, in
  // the same change as the placement.
  const bool known = allKinds().contains(kind);
  lib.update([&](Library& l) {
    l.items.insert(fileNameOf(transcript), placement);
    if (!known) {
      if (!l.kinds) l.kinds = QStringList();
      l.kinds->append(kind);
    }
  });
  saveLib();
}

// The link is recorded on `transcript` alone; the placement of `other` is not touched.
void Model::toggleLinked(const QString& transcript, const QString& other) {
  Placement placement = this->placement(transcript);
  QStringList links = placement.linked.value_or(QStringList());
  const QString key = fileNameOf(other);
  if (removeEvery(links, key)) {
    // Removing the last link stores no list at all instead of an empty one.
    placement.linked = links.isEmpty() ? std::nullopt : std::optional(links);
  } else {
    links.append(key);
    placement.linked = links;
  }
  storePlacement(*this, transcript, placement);
  saveLib();
}

QStringList Model::visible() {
  QStringList out;
  for (const QString& t : items()) {
    // The issue count is passed as a callback, so it is worked out only if the filter asks for it;
    // without a counter it is 0.
    if (passesFilter(placement(t), openFolder(), openTags(),
                     [&] { return issueCounter ? issueCounter(t) : 0; }))
      out.append(t);
  }
  return out;
}

bool Model::unsplit(const QString& transcript) {
  return issueCounter && issueCounter(transcript) > 0;
}

// `flipped` holds only departures from the default: a key in it reads as closed when the default
// is open, and as open when the default is closed. Changing a default therefore inverts what
// stored keys mean.
bool Model::isOpen(const QString& key, bool byDefault) const {
  return flipped().contains(key) != byDefault;
}

void Model::toggleFold(const QString& key) {
  flipped.update([&](TextSet& keys) {
    if (!keys.remove(key)) keys.insert(key);
  });
}

}  // namespace nork
