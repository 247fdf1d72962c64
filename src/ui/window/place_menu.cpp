/*
 * Fills menus from the model's library and one meeting's placement, giving each entry a handler
 * that calls back into the model. The handlers hold the model by reference and the path, name or
 * id by value, so the model must outlive the menu, while the placement read here is needed only
 * during filling. The menu is the receiver of its entries' handlers, which therefore end with it.
 */
#include "ui/window/place_menu.h"

#include <QMenu>
#include <algorithm>

#include "library/day_groups.h"
#include "library/library_records.h"
#include "model/model.h"

namespace nork {

namespace {

constexpr qsizetype linkLimit = 40;

QString checked(bool on, const QString& text) {
  return menuTitle(on ? QStringLiteral("✓ ") + text : text);
}

void addTagEntries(QMenu& menu, Model& m, const TranscriptPath& t, const Placement& placement) {
  for (const Tag& tag : m.lib().tags) {
    // The handler keeps its own copy of the id, since the library's tag may have changed or gone
    // by the time the entry is chosen.
    const QString id = tag.id;
    menu.addAction(checked(placement.tags.contains(id), tag.name), &menu,
                   [&m, t, id] { m.toggleTag(t, id); });
  }
}

}  // namespace

QString menuTitle(const QString& text) {
  QString out = text;
  // "R&D" becomes "R&&D", which Qt shows as "R&D".
  return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QStringList linkCandidates(const QStringList& items, const TranscriptPath& t) {
  QStringList out;
  for (const QString& item : items)
    if (item != t) out.append(item);
  // Meetings with equal stems keep the order they had in the list.
  std::stable_sort(out.begin(), out.end(),
                   [](const QString& a, const QString& b) { return stemOf(a) > stemOf(b); });
  // Cutting comes after sorting, so it is the oldest stems that drop out.
  if (out.size() > linkLimit) out.resize(linkLimit);
  return out;
}

void fillLinkItems(QMenu& menu, Model& m, const TranscriptPath& t) {
  // A placement without a list of links counts as linking nothing.
  const QStringList linked = m.placement(t).linked.value_or(QStringList());
  for (const QString& other : linkCandidates(m.items(), t)) {
    const QString title = m.name(other) + QStringLiteral(" · ") + rowParts(other).when.left(5);
    // Links are compared by file name, while toggleLinked takes both full paths.
    menu.addAction(checked(linked.contains(fileNameOf(other)), title), &menu,
                   [&m, t, other] { m.toggleLinked(t, other); });
  }
}

void fillFolderItems(QMenu& menu, Model& m, const TranscriptPath& t) {
  const Placement placement = m.placement(t);
  for (const Folder& folder : m.lib().folders) {
    const QString id = folder.id;
    menu.addAction(checked(placement.folders.contains(id), folder.name), &menu,
                   [&m, t, id] { m.toggleFolder(t, id); });
  }
  // put and newFolder take the bare file name, unlike toggleFolder, which takes the path.
  const TranscriptName name = fileNameOf(t);
  if (!placement.folders.isEmpty())
    menu.addAction(QStringLiteral("Прибрати з усіх папок"), &menu, [&m, name] { m.put(name, std::nullopt); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("Нова папка…"), &menu, [&m, name] { m.newFolder(name); });
}

void fillTagItems(QMenu& menu, Model& m, const TranscriptPath& t, std::function<void()> adding) {
  addTagEntries(menu, m, t, m.placement(t));
  menu.addSeparator();
  menu.addAction(QStringLiteral("Новий тег…"), &menu, [adding = std::move(adding)] {
    // With an empty callback the entry is still listed but does nothing.
    if (adding) adding();
  });
}

void fillPlaceMenu(QMenu& menu, Model& m, const TranscriptPath& t) {
  fillFolderItems(*menu.addMenu(QStringLiteral("Папки")), m, t);
  QMenu& tags = *menu.addMenu(QStringLiteral("Теги"));
  // Without tags the submenu would be empty, so it holds one disabled hint instead.
  if (m.lib().tags.isEmpty()) {
    tags.addAction(QStringLiteral("Створіть тег кнопкою ＋ зліва"))->setEnabled(false);
    return;
  }
  addTagEntries(tags, m, t, m.placement(t));
}

}  // namespace nork
