/*
 * Fills a menu with an action for each group and each known person, ticked as the model stands at
 * that moment. The ticks are plain text worked out during the filling, so the menu is a snapshot
 * and has to be filled again to show a change. Every action calls back into the model, and the
 * last entry leads to a submenu that edits the groups themselves.
 */
#include "ui/header/people_menu.h"

#include <QFontMetrics>
#include <QMenu>
#include <QStyle>

#include "model/model.h"
#include "ui/window/place_menu.h"

namespace nork {

namespace {

QString checked(bool on, const QString& text) {
  return menuTitle(on ? QStringLiteral("✓ ") + text : text);
}

void fillGroupsSubmenu(QMenu& menu, Model& m, const TranscriptPath& t) {
  const QStringList groups = m.groupNames();
  for (const QString& group : groups) {
    QMenu& sub = *menu.addMenu(menuTitle(group));
    const QStringList members = m.members(group);
    // All known people are listed, members or not, so a press can add as well as remove. The
    // lambda copies the group and the person because it runs after the loop variables are gone;
    // the model is held by reference and must outlive the menu.
    for (const QString& person : m.knownPeople())
      sub.addAction(checked(members.contains(person), person), &sub,
                    [&m, group, person] { m.toggleMember(group, person); });
    sub.addSeparator();
    sub.addAction(menuTitle(QStringLiteral("Видалити групу «") + group + QStringLiteral("»")), &sub,
                  [&m, group] { m.deleteGroup(group); });
  }
  if (!groups.isEmpty()) menu.addSeparator();
  menu.addAction(QStringLiteral("Нова група з поточних учасників…"), &menu, [&m, t] { m.newGroup(t); });
}

// A section title, with the menu made wide enough for it: a menu is sized
// to its entries, and the style counts a section's title in none of them.
void addWholeSection(QMenu& menu, const QString& title) {
  menu.addSection(title);
  const QStyle* style = menu.style();
  const int frame = style->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, &menu) +
                    style->pixelMetric(QStyle::PM_MenuHMargin, nullptr, &menu);
  const int textMargin = 8;  // the style's own inset of the title, with room to spare
  // The inset counts on both sides: a title 150 wide with a frame of 5 asks for 150 + 2 * (5 + 8)
  // = 176.
  const int wanted = QFontMetrics(menu.font()).horizontalAdvance(title) + 2 * (frame + textMargin);
  menu.setMinimumWidth(std::max(menu.minimumWidth(), wanted));
}

}  // namespace

void fillPeopleMenu(QMenu& menu, Model& m, const TranscriptPath& t) {
  const QStringList people = m.placement(t).people;
  const QStringList groups = m.groupNames();
  if (!groups.isEmpty()) {
    addWholeSection(menu, QStringLiteral("Групи — позначити всіх"));
    for (const QString& group : groups) {
      const QString title = group + QStringLiteral(" (") + QString::number(m.members(group).size()) + ')';
      menu.addAction(checked(m.groupOn(t, group), title), &menu,
                     [&m, t, group] { m.toggleGroupOn(t, group); });
    }
    menu.addSeparator();
  }
  for (const QString& person : m.knownPeople())
    menu.addAction(checked(people.contains(person), person), &menu,
                   [&m, t, person] { m.togglePerson(t, person); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("Новий учасник…"), &menu, [&m, t] { m.addPerson(t); });
  fillGroupsSubmenu(*menu.addMenu(QStringLiteral("Групи…")), m, t);
}

}  // namespace nork
