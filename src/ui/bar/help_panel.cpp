// The panel of keys beside the bar: its rows, its card, and the only editor
// of the bindings, which answers the card's clicks: a click on a key cap gives
// the binding the next free key, on its description the next action; a cross
// removes it, "＋ Додати свою" adds one.

#include <QHash>
#include <algorithm>

#include "flow/dict_modes.h"
#include "flow/flow_keys.h"
#include "flow/flow_paths.h"
#include "hotkeys/hotkey_registry.h"
#include "ui/bar/flow.h"
#include "ui/bar/help_card.h"
#include "ui/kit/boxes.h"

namespace nork {

namespace {

const QString noFreeKey = QStringLiteral("Вільних клавіш більше немає");

// Sorted, so that stepping through the buttons and picking the first free one follow a fixed order
// whatever order flowMouse gives.
QStringList mouseIds() {
  QStringList ids;
  for (const FlowMouseButton& b : flowMouse()) ids << b.name;
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

// The order counts: bindKey steps through it and bindAdd takes the first free entry.
const QStringList& Flow::kbOrder() {
  // No "fn": X11 never reports that key, so a binding on it could not fire.
  static const QStringList order{"ctrl_opt",       "ctrl_cmd", "ctrl_cmd_opt", "ctrl_opt_shift",
                                 "ctrl_cmd_shift", "ropt",     "rcmd"};
  return order;
}

// The list serves twice: bindMode steps through it in this order, and helpCols takes its labels
// from it. An entry is told apart by mode and Enter together, as the first two share a mode.
QList<Flow::DictChoice> Flow::dictChoices() const {
  QList<DictChoice> list{{dictMode::plain, false, QStringLiteral("диктування")},
                         {dictMode::plain, true, QStringLiteral("диктування + Enter")}};
  for (const FlowStyle& s : cfg_.styles)
    list.append({dictMode::style(s.id), false, QStringLiteral("AI · ") + s.name});
  list.append({dictMode::command, false, QStringLiteral("команда над виділеним")});
  list.append({dictMode::task, false, QStringLiteral("швидка задача")});
  // The assistant's entry comes and goes with its script.
  if (brevusHere()) list.append({dictMode::brevus, false, QStringLiteral("Бревус")});
  return list;
}

// Turns the bindings into rows for the card, then adds the fixed rows for hot keys and hints.
HelpCols Flow::helpCols() const {
  QHash<QString, QString> labels;
  // Entries with Enter are left out because they share a mode with a plain one: inserted later,
  // theirs would replace its label, and the suffix added below would then appear twice.
  for (const DictChoice& c : dictChoices())
    if (!c.enter) labels.insert(c.dictMode, c.label);
  HelpCols cols;
  // Counts by index because the row has to carry the binding's place in cfg_.binds, not its place
  // in the column. With the keys ctrl_opt, opt and rcmd, the two rows shown carry 0 and 2.
  for (int i = 0; i < cfg_.binds.size(); ++i) {
    const FlowBind& b = cfg_.binds[i];
    const bool mouse = isFlowMouseName(b.key);
    // A binding passed over here stays in the settings, and its key still counts as taken in
    // bindKey and bindAdd.
    if ((!mouse && !isFlowKeyName(b.key)) || b.key == QLatin1String("opt")) continue;
    // A mode that is not among the present choices, such as a style since removed, is shown with
    // the plain dictation label.
    QString desc = labels.value(b.dictMode, QStringLiteral("диктування"));
    if (b.enter) desc += QStringLiteral(" + Enter");
    const QString how = flowHow(b);
    if (how == QLatin1String("toggle"))
      desc += QStringLiteral(" · натисни: старт / стоп");
    else if (how == QLatin1String("hold") && mouse)
      desc += QStringLiteral(" · затисни");
    QString key = flowKeyName(b.key).value_or(QString());
    // The column's heading already names the mouse, so the prefix is cut and the rest gets a
    // capital. The check for empty is needed because an empty string has no first character to
    // change.
    if (mouse) {
      key.remove(QStringLiteral("Миша: "));
      if (!key.isEmpty()) key[0] = key[0].toUpper();
    }
    (mouse ? cols.mouse : cols.keyboard).append({key, desc, i, std::nullopt});
  }
  // The card looks only at whether hot is set: that makes the cap clickable and leads to the
  // settings.
  const QString set = QStringLiteral("set");
  cols.keyboard.append(
      {HotKeys::label(QStringLiteral("shot")), QStringLiteral("скрін області"), std::nullopt, set});
  cols.keyboard.append({HotKeys::label(QStringLiteral("shotclip")), QStringLiteral("скрін одразу в буфер"),
                        std::nullopt, set});
  cols.keyboard.append(
      {HotKeys::label(QStringLiteral("clip")), QStringLiteral("буфер NORK"), std::nullopt, set});
  cols.keyboard.append(
      {QStringLiteral("Двічі"), QStringLiteral("без утримання, ще раз — стоп"), std::nullopt, std::nullopt});
  cols.keyboard.append({QStringLiteral("Esc"), QStringLiteral("скасувати"), std::nullopt, std::nullopt});
  // Keeps the mouse column from being blank; with neither bind nor hot the row cannot be clicked.
  if (cols.mouse.isEmpty())
    cols.mouse.append({QStringLiteral("—"), QStringLiteral("немає кнопок миші"), std::nullopt, std::nullopt});
  return cols;
}

// Moves the binding to the next free key of its own kind, wrapping round at the end. If it holds
// ctrl_opt and another holds ctrl_cmd, the free list starts with ctrl_opt and ctrl_cmd_opt, so it
// moves to ctrl_cmd_opt.
void Flow::bindKey(int i) {
  if (i < 0 || i >= cfg_.binds.size()) return;
  const QString own = cfg_.binds[i].key;
  const QStringList candidates = isFlowMouseName(own) ? mouseIds() : kbOrder();
  QStringList taken;
  // The binding's own key is not counted as taken, so it normally stays in the free list and marks
  // where to step on from.
  for (int k = 0; k < cfg_.binds.size(); ++k)
    if (k != i) taken << cfg_.binds[k].key;
  QStringList free;
  for (const QString& c : candidates)
    if (!taken.contains(c)) free << c;
  if (free.isEmpty()) {
    flash(noFreeKey, 2);
    return;
  }
  // A key that is not in the list gives -1, and the sum then picks the first free entry.
  const qsizetype j = free.indexOf(own);
  cfg_.binds[i].key = free.at((j + 1) % free.size());
  saveFlowCfg(cfg_);
  showHelp();
}

// Gives the binding the next entry of dictChoices, from the last back to the first. Plain
// dictation at 0 becomes dictation with Enter at 1. A mode no longer offered is not found, so j
// stays -1 and the binding starts again at 0.
void Flow::bindMode(int i) {
  if (i < 0 || i >= cfg_.binds.size()) return;
  const QList<DictChoice> list = dictChoices();
  FlowBind& b = cfg_.binds[i];
  qsizetype j = -1;
  for (qsizetype k = 0; k < list.size() && j < 0; ++k)
    if (list[k].dictMode == b.dictMode && list[k].enter == b.enter) j = k;
  const DictChoice& next = list.at((j + 1) % list.size());
  b.dictMode = next.dictMode;
  b.enter = next.enter;
  saveFlowCfg(cfg_);
  showHelp();
}

// Removing a binding moves each later one down by one, so the indexes held by the card on the
// screen are out of date. showHelp replaces that card with one built from the new list.
void Flow::bindDel(int i) {
  if (i < 0 || i >= cfg_.binds.size()) return;
  cfg_.binds.removeAt(i);
  saveFlowCfg(cfg_);
  showHelp();
}

void Flow::bindAdd(bool mouse) {
  QStringList taken;
  // Takes in the keys of all bindings, including those helpCols does not show, so a new binding
  // never doubles an existing key.
  for (const FlowBind& b : cfg_.binds) taken << b.key;
  const QStringList candidates = mouse ? mouseIds() : kbOrder();
  const auto free = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const QString& c) { return !taken.contains(c); });
  if (free == candidates.end()) {
    flash(noFreeKey, 2);
    return;
  }
  // A new binding starts as plain dictation without Enter; a mouse one also gets "auto" as its
  // fourth value, which a keyboard one leaves unset.
  cfg_.binds.append(FlowBind(*free, dictMode::plain, false,
                             mouse ? std::optional<QString>(QStringLiteral("auto")) : std::nullopt));
  saveFlowCfg(cfg_);
  showHelp();
}

// Makes a fresh card without a parent, for showHelp to put into its panel and for tourSnapshotTest
// to draw. The edit handlers end in showHelp, which replaces the very card whose click is still
// being handled.
QWidget* Flow::helpView() {
  auto* card = new HelpCard(helpCols());
  connect(card, &HelpCard::keyClicked, this, &Flow::bindKey);
  connect(card, &HelpCard::descClicked, this, &Flow::bindMode);
  connect(card, &HelpCard::removeClicked, this, &Flow::bindDel);
  connect(card, &HelpCard::addClicked, this, &Flow::bindAdd);
  connect(card, &HelpCard::hotKeyClicked, this, [this] { needs_.openSettings(); });
  connect(card, &HelpCard::tourClicked, this, [this] {
    if (!cfg_.widget) return;
    tourStep_ = 0;
    showTour();
  });
  connect(card, &HelpCard::foldClicked, this, [this] { act(QStringLiteral("help")); });
  return card;
}

// Brings the panel in line with the settings, and is called after each edit of a binding and by
// the tour's help step. With the panel switched off or no bar in use it only hides.
void Flow::showHelp() {
  if (cfg_.help == false || !cfg_.widget) {
    if (helpPanel_) helpPanel_->hide();
    return;
  }
  if (!helpPanel_) {
    helpPanel_ = new FlowPanel(QStringLiteral("Nork · клавіші"));
    helpPanel_->setObjectName(QStringLiteral("flowHelp"));
    column(helpPanel_, {})->setSizeConstraint(QLayout::SetFixedSize);
  }
  // Rebuilt whole, so the rows follow the settings as they are now.
  while (QLayoutItem* old = helpPanel_->layout()->takeAt(0)) {
    if (QWidget* w = old->widget()) {
      // Out of the panel at once; a button of it may still be in its click.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete old;
  }
  helpPanel_->layout()->addWidget(helpView());
  // The size is settled before placeHelp, so that the position is worked out for the new rows and
  // not for the old ones.
  helpPanel_->adjustSize();
  placeHelp();
  helpPanel_->showFront();
  raiseTip();
  // The panel may have grown over the tour card, so while a tour runs the card is placed again.
  if (tourStep_ >= 0) placeTour();
}

}  // namespace nork
