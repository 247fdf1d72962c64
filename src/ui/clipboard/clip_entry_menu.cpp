/*
 * Builds the popup for one clipboard entry: direct actions first, then a folder and a tag submenu
 * filled from the store, then deletion. Each item's handler keeps its own copy of the entry or of
 * its id, and a reference to the controller, which therefore has to outlive the menu. Titles and
 * ticks are fixed while building, so a later change shows only in a newly built menu.
 */
#include "ui/clipboard/clip_entry_menu.h"

#include <QMenu>

#include "clipboard/clip.h"

namespace nork {

namespace {

// A stored name shown as it is: a menu would take "&" for a shortcut mark.
QString asTitle(QString name) {
  // A name such as "R&D" goes in as "R&&D" and is drawn as "R&D".
  return name.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// One item per folder or tag of the store, ticked where the entry is, then
// the item that names a new one for this entry.
template <typename Group, typename Toggle>
void addGroup(QMenu* sub, Clip& clip, const QList<Group>& groups, const QStringList& holding,
              const QString& newTitle, const QString& kind, const QString& id, Toggle toggle) {
  for (const Group& g : groups) {
    // The tick is part of the title text, not a checked state of the action; blanks take its place
    // on the other rows.
    const QString mark = holding.contains(g.id) ? QStringLiteral("✓  ") : QStringLiteral("     ");
    QObject::connect(sub->addAction(mark + asTitle(g.name)), &QAction::triggered, sub,
                     [&clip, id, group = g.id, toggle] { (clip.*toggle)(id, group, std::nullopt); });
  }
  if (!groups.isEmpty()) sub->addSeparator();
  // `adding` is set last: the panel answers it by moving the keyboard to the name field, and by
  // then the name has to be empty and `assignTo` has to hold this entry.
  QObject::connect(sub->addAction(newTitle), &QAction::triggered, sub, [&clip, id, kind] {
    clip.newName.set(QString());
    clip.assignTo = id;
    clip.adding.set(kind);
  });
}

}  // namespace

QMenu* clipEntryMenu(Clip& clip, const ClipItem& item, QWidget* parent) {
  auto* menu = new QMenu(parent);
  const auto add = [&](const QString& title, auto action) {
    QObject::connect(menu->addAction(title), &QAction::triggered, menu, action);
  };
  add(QStringLiteral("Вставити"), [&clip, item] { clip.use(item, true); });
  add(QStringLiteral("Лише скопіювати"), [&clip, item] { clip.use(item, false); });
  add(QStringLiteral("Переглянути"), [&clip, item] { clip.preview.set(item); });
  if (item.kind == QStringLiteral("shot") || item.kind == QStringLiteral("image"))
    add(item.ocr ? QStringLiteral("Розпізнати текст ще раз  Ctrl+T")
                 : QStringLiteral("Розпізнати текст  Ctrl+T"),
        [&clip, item] { clip.recognize(item); });
  add(item.pinned ? QStringLiteral("Відкріпити") : QStringLiteral("Закріпити"),
      [&clip, id = item.id] { clip.pin(id); });
  menu->addSeparator();
  addGroup(menu->addMenu(QStringLiteral("Папка")), clip, clip.db().folders, item.folders,
           QStringLiteral("＋ Нова папка…"), QStringLiteral("folder"), item.id, &Clip::toggleFolder);
  addGroup(menu->addMenu(QStringLiteral("Теги")), clip, clip.db().tags, item.tags,
           QStringLiteral("＋ Новий тег…"), QStringLiteral("tag"), item.id, &Clip::toggleTag);
  menu->addSeparator();
  add(QStringLiteral("Видалити"), [&clip, id = item.id] { clip.remove(id); });
  return menu;
}

}  // namespace nork
