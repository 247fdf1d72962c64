// The write side of the controller: pinning, folders and tags, deleting,
// and cards dragged onto the sidebar.

#include <QMimeData>
#include <QStringDecoder>
#include <QUuid>

#include "clipboard/clip.h"

namespace nork {

namespace {

// The same form of id that recognized() gives its entries: upper case, no braces.
QString freshId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Adds or takes away one id of an entry's folders or tags; none flips it.
void setMember(QStringList& list, const QString& id, std::optional<bool> on) {
  const bool present = list.contains(id);
  const bool want = on.value_or(!present);
  if (want && !present) list.append(id);
  if (!want) list.removeAll(id);
}

}  // namespace

void Clip::pin(const QString& id) {
  const auto at =
      std::find_if(db().items.begin(), db().items.end(), [&](const ClipItem& i) { return i.id == id; });
  if (at == db().items.end()) return;
  // The position is kept instead of the iterator, because changing the list inside update() can
  // detach it and leave the iterator pointing at the old data.
  const qsizetype n = at - db().items.begin();
  db.update([&](ClipDB& d) { d.items[n].pinned = !d.items[n].pinned; });
  trim();
  save();
}

void Clip::toggleFolder(const QString& id, const QString& folder, std::optional<bool> on) {
  const auto at =
      std::find_if(db().items.begin(), db().items.end(), [&](const ClipItem& i) { return i.id == id; });
  if (at == db().items.end()) return;
  const qsizetype n = at - db().items.begin();
  db.update([&](ClipDB& d) { setMember(d.items[n].folders, folder, on); });
  trim();
  save();
}

void Clip::toggleTag(const QString& id, const QString& tag, std::optional<bool> on) {
  const auto at =
      std::find_if(db().items.begin(), db().items.end(), [&](const ClipItem& i) { return i.id == id; });
  if (at == db().items.end()) return;
  const qsizetype n = at - db().items.begin();
  db.update([&](ClipDB& d) { setMember(d.items[n].tags, tag, on); });
  trim();
  save();
}

// An unknown id removes nothing, yet the rest still runs.
void Clip::remove(const QString& id) {
  db.update([&](ClipDB& d) { d.items.removeIf([&](const ClipItem& i) { return i.id == id; }); });
  trim();
  save();
  // Has to follow the removal, since it measures the new list. With five cards and the last
  // selected, sel is 4; four remain, so it becomes 3. An empty list gives 0, not -1.
  sel.set(std::min(sel(), std::max(int(visible().size()) - 1, 0)));
}

// Keeps the entries for which isProtected() holds and puts the selection back at the top.
void Clip::clearLoose() {
  db.update([](ClipDB& d) { d.items.removeIf([](const ClipItem& i) { return !i.isProtected(); }); });
  trim();
  save();
  sel.set(0);
}

void Clip::create() {
  const QString name = newName().trimmed();
  if (!name.isEmpty()) {
    const QString id = freshId();
    if (adding() == QStringLiteral("folder")) {
      db.update([&](ClipDB& d) { d.folders.append({id, name}); });
      // With an entry waiting in assignTo, the new folder goes to that entry and the view stays
      // where it is; otherwise the view moves to the new folder.
      if (assignTo)
        toggleFolder(*assignTo, id, true);
      else
        filter.set({ClipFilter::folder, id});
    } else if (adding() == QStringLiteral("tag")) {
      // Taken before the tag is added, so the first tag gets colour 0, the second 1, and so on,
      // starting over after tagColors tags.
      const qint64 color = db().tags.size() % tagColors;
      db.update([&](ClipDB& d) { d.tags.append({id, name, color}); });
      if (assignTo)
        toggleTag(*assignTo, id, true);
      else
        filter.set({ClipFilter::tag, id});
    }
    save();
  }
  // Reached with a blank name too, which ends the naming with nothing created. assignTo must be
  // cleared, or the next new folder or tag would go to the same entry.
  adding.set(std::nullopt);
  newName.set({});
  assignTo.reset();
}

// The folder and every mention of its id go in one update, so no entry is left pointing at a
// folder that is gone.
void Clip::deleteFolder(const QString& id) {
  db.update([&](ClipDB& d) {
    d.folders.removeIf([&](const ClipFolder& f) { return f.id == id; });
    for (ClipItem& i : d.items) i.folders.removeAll(id);
  });
  // Without this the view would stay on a space that matches nothing and has an empty title.
  if (filter() == ClipFilter{ClipFilter::folder, id}) filter.set({});
  trim();
  save();
}

// Works as deleteFolder() does, for tags.
void Clip::deleteTag(const QString& id) {
  db.update([&](ClipDB& d) {
    d.tags.removeIf([&](const ClipTag& t) { return t.id == id; });
    for (ClipItem& i : d.items) i.tags.removeAll(id);
  });
  if (filter() == ClipFilter{ClipFilter::tag, id}) filter.set({});
  trim();
  save();
}

void Clip::recolor(const QString& id) {
  const auto at =
      std::find_if(db().tags.begin(), db().tags.end(), [&](const ClipTag& t) { return t.id == id; });
  if (at == db().tags.end()) return;
  const qsizetype n = at - db().tags.begin();
  // Steps to the next colour and wraps: from tagColors - 1 it returns to 0.
  db.update([&](ClipDB& d) { d.tags[n].color = (d.tags[n].color + 1) % tagColors; });
  save();
}

// Carries the text for any target that takes text, and the id under dragType for drop(). The
// object has no parent, so the caller has to pass it on or delete it.
QMimeData* Clip::drag(const ClipItem& item) {
  auto* data = new QMimeData;
  data->setText(item.text);
  data->setData(dragType, item.id.toUtf8());
  return data;
}

bool Clip::drop(const QMimeData* data, bool fromThisProcess, const std::optional<QString>& folder,
                const std::optional<QString>& tag) {
  // Only a card of this process carries an entry of this history.
  if (!data || !fromThisProcess || !data->hasFormat(dragType)) return false;
  const QByteArray bytes = data->data(dragType);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString id = utf8(bytes);
  // hasError() tells something only once the conversion above has run. An empty or malformed id
  // still counts as a handled drop, but changes nothing; so does an id no entry has, since the
  // toggles ignore it.
  if (bytes.isEmpty() || utf8.hasError()) return true;
  // A drop only adds; it never takes an entry out of a folder or tag.
  if (folder) toggleFolder(id, *folder, true);
  if (tag) toggleTag(id, *tag, true);
  return true;
}

}  // namespace nork
