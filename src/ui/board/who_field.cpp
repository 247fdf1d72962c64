/*
 * Shows an item's assignee as a label and edits it through a menu. The label draws from its own
 * copy, item_, which only set() replaces; choose() and clear() write to the model and leave that
 * copy alone, so the owner must call set() for the label to follow.
 */
#include "ui/board/who_field.h"

#include <QMenu>

#include "core/dialogs.h"
#include "core/kinds.h"
#include "model/model.h"
#include "tasks/parse_due.h"
#include "ui/kit/colors.h"

namespace nork {

QString whoText(const MeetItem& item, bool isShort) {
  if (!item.who.isEmpty()) return isShort ? item.who : QStringLiteral("Відповідальний: ") + item.who;
  return isShort ? QStringLiteral("＋ Призначити") : QStringLiteral("＋ Відповідальний");
}

QColor whoColor(const MeetItem& item) {
  // Tested first: a vague name is not empty and would otherwise get the plain ink2.
  if (item.kind == kind::task && unclearWho(item)) return alarm;
  return item.who.isEmpty() ? navy : ink2;
}

WhoField::WhoField(Model& m, const TranscriptPath& t, const MeetItem& item, bool isShort, QWidget* parent)
    : FieldLabel(parent), m_(m), t_(t), short_(isShort) {
  setObjectName(QStringLiteral("who"));
  set(item);
  connect(this, &QAbstractButton::clicked, this, [this] { menu()->popup(mapToGlobal(QPoint(0, height()))); });
}

void WhoField::set(const MeetItem& item) {
  item_ = item;
  display(whoText(item_, short_), whoColor(item_));
}

QMenu* WhoField::menu() {
  if (!menu_) menu_ = new QMenu(this);
  // Refilled each time. The actions read item_.id when triggered, so a choice goes to the item set
  // last.
  menu_->clear();
  const QStringList here = m_.participants(t_);
  for (const QString& name : here) menu_->addAction(name, this, [this, name] { choose(name); });
  menu_->addSeparator();
  // Participants already stand above the divider, so they are left out here.
  for (const QString& name : m_.lib().people.value_or(QStringList{}))
    if (!here.contains(name)) menu_->addAction(name, this, [this, name] { choose(name); });
  menu_->addAction(QStringLiteral("Інший…"), this, [this] { chooseOther(); });
  if (!item_.who.isEmpty()) menu_->addAction(QStringLiteral("Прибрати"), this, [this] { clear(); });
  return menu_;
}

void WhoField::choose(const QString& name) {
  m_.updateItem(t_, item_.id, QStringLiteral("Відповідальний: ") + name, true,
                [&](MeetItem& it) { it.who = name; });
}

void WhoField::chooseOther() {
  const auto name = askName(QStringLiteral("Відповідальний"), item_.who);
  // Without a name from the dialog the item stays untouched.
  if (!name) return;
  m_.remember(*name);
  choose(*name);
}

void WhoField::clear() {
  m_.updateItem(t_, item_.id, QStringLiteral("Відповідального прибрано"), true,
                [](MeetItem& it) { it.who.clear(); });
}

}  // namespace nork
