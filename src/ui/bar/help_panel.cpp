// The panel of keys beside the bar, and the only editor of the bindings: a
// click on a key cap gives the binding the next free key, on its description
// the next action; a cross removes it, "＋ Додати свою" adds one.

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "flow/flow_keys.h"
#include "flow/flow_paths.h"
#include "hotkeys/hotkey_registry.h"
#include "ui/bar/bar_chips.h"
#include "ui/bar/bar_palette.h"
#include "ui/bar/flow.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

const QString noFreeKey = QStringLiteral("Вільних клавіш більше немає");

QStringList mouseIds() {
  QStringList ids;
  for (const FlowMouseButton& b : flowMouse()) ids << b.name;
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

const QStringList& Flow::kbOrder() {
  // No "fn": X11 never reports that key, so a binding on it could not fire.
  static const QStringList order{"ctrl_opt",       "ctrl_cmd", "ctrl_cmd_opt", "ctrl_opt_shift",
                                 "ctrl_cmd_shift", "ropt",     "rcmd"};
  return order;
}

QList<Flow::ModeChoice> Flow::modeList() const {
  QList<ModeChoice> list{{QStringLiteral("plain"), false, QStringLiteral("диктування")},
                         {QStringLiteral("plain"), true, QStringLiteral("диктування + Enter")}};
  for (const FlowStyle& s : cfg.styles)
    list.append({QStringLiteral("style:") + s.id, false, QStringLiteral("AI · ") + s.name});
  list.append({QStringLiteral("cmd"), false, QStringLiteral("команда над виділеним")});
  list.append({QStringLiteral("task"), false, QStringLiteral("швидка задача")});
  // The assistant's entry comes and goes with its script.
  if (brevusHere()) list.append({QStringLiteral("brevus"), false, QStringLiteral("Бревус")});
  return list;
}

Flow::HelpCols Flow::helpCols() const {
  QHash<QString, QString> labels;
  for (const ModeChoice& c : modeList())
    if (!c.enter) labels.insert(c.mode, c.label);
  HelpCols cols;
  for (int i = 0; i < cfg.binds.size(); ++i) {
    const FlowBind& b = cfg.binds[i];
    const bool mouse = isFlowMouseName(b.key);
    if ((!mouse && !isFlowKeyName(b.key)) || b.key == QLatin1String("opt")) continue;
    QString desc = labels.value(b.mode, QStringLiteral("диктування"));
    if (b.enter) desc += QStringLiteral(" + Enter");
    const QString how = flowHow(b);
    if (how == QLatin1String("toggle"))
      desc += QStringLiteral(" · натисни: старт / стоп");
    else if (how == QLatin1String("hold") && mouse)
      desc += QStringLiteral(" · затисни");
    QString key = flowKeyName(b.key).value_or(QString());
    if (mouse) {
      key.remove(QStringLiteral("Миша: "));
      if (!key.isEmpty()) key[0] = key[0].toUpper();
    }
    (mouse ? cols.mouse : cols.keyboard).append({key, desc, i, std::nullopt});
  }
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
  if (cols.mouse.isEmpty())
    cols.mouse.append({QStringLiteral("—"), QStringLiteral("немає кнопок миші"), std::nullopt, std::nullopt});
  return cols;
}

void Flow::bindKey(int i) {
  if (i < 0 || i >= cfg.binds.size()) return;
  const QString own = cfg.binds[i].key;
  const QStringList candidates = isFlowMouseName(own) ? mouseIds() : kbOrder();
  QStringList taken;
  for (int k = 0; k < cfg.binds.size(); ++k)
    if (k != i) taken << cfg.binds[k].key;
  QStringList free;
  for (const QString& c : candidates)
    if (!taken.contains(c)) free << c;
  if (free.isEmpty()) {
    flash(noFreeKey, 2);
    return;
  }
  const qsizetype j = free.indexOf(own);
  cfg.binds[i].key = free.at((j + 1) % free.size());
  saveFlowCfg(cfg);
  showHelp();
}

void Flow::bindMode(int i) {
  if (i < 0 || i >= cfg.binds.size()) return;
  const QList<ModeChoice> list = modeList();
  FlowBind& b = cfg.binds[i];
  qsizetype j = -1;
  for (qsizetype k = 0; k < list.size() && j < 0; ++k)
    if (list[k].mode == b.mode && list[k].enter == b.enter) j = k;
  const ModeChoice& next = list.at((j + 1) % list.size());
  b.mode = next.mode;
  b.enter = next.enter;
  saveFlowCfg(cfg);
  showHelp();
}

void Flow::bindDel(int i) {
  if (i < 0 || i >= cfg.binds.size()) return;
  cfg.binds.removeAt(i);
  saveFlowCfg(cfg);
  showHelp();
}

void Flow::bindAdd(bool mouse) {
  QStringList taken;
  for (const FlowBind& b : cfg.binds) taken << b.key;
  const QStringList candidates = mouse ? mouseIds() : kbOrder();
  const auto free = std::find_if(candidates.begin(), candidates.end(),
                                 [&](const QString& c) { return !taken.contains(c); });
  if (free == candidates.end()) {
    flash(noFreeKey, 2);
    return;
  }
  cfg.binds.append(FlowBind(*free, QStringLiteral("plain"), false,
                            mouse ? std::optional<QString>(QStringLiteral("auto")) : std::nullopt));
  saveFlowCfg(cfg);
  showHelp();
}

namespace {

QWidget* helpColumn(Flow& flow, const QString& title, const QList<Flow::HelpRow>& rows, bool mouse) {
  auto* column = new QWidget;
  column->setObjectName(mouse ? QStringLiteral("helpMouse") : QStringLiteral("helpKeyboard"));
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(7);
  v->addWidget(plainLabel(title, kitFont(11, QFont::Bold), BP::white(0.6), column));
  const QPointer<Flow> self(&flow);
  for (const Flow::HelpRow& row : rows) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    const bool editable = row.bind.has_value();
    auto* cap = new BarChip(row.key, kitFont(12, QFont::Bold), Qt::white);
    cap->setObjectName(QStringLiteral("helpKey"));
    cap->setPadding(QMargins(8, 4, 8, 4));
    cap->setMinWidth(130);
    cap->setFill(BP::chipGround(), 7);
    cap->setBorder(BP::white(editable || row.hot ? 0.18 : 0), 0.8);
    cap->setEnabled(editable || row.hot.has_value());
    if (editable)
      cap->setToolTip(QStringLiteral("Клікніть — інша клавіша"));
    else if (row.hot)
      cap->setToolTip(QStringLiteral("Змінити в Налаштуваннях"));
    QObject::connect(cap, &QAbstractButton::clicked, [self, bind = row.bind, hot = row.hot.has_value()] {
      if (!self) return;
      if (bind)
        self->bindKey(*bind);
      else if (hot && self->openSettings)
        self->openSettings();
    });
    line->addWidget(cap);

    auto* desc = new BarChip(row.desc, kitFont(12.5), BP::white(0.9));
    desc->setObjectName(QStringLiteral("helpDesc"));
    desc->setEnabled(editable);
    if (editable) {
      desc->setTrailingSymbol(QStringLiteral("chevron.up.chevron.down"), 8, BP::white(0.5));
      desc->setToolTip(QStringLiteral("Клікніть — інша дія"));
      QObject::connect(desc, &QAbstractButton::clicked, [self, i = *row.bind] {
        if (self) self->bindMode(i);
      });
    }
    line->addWidget(desc);
    if (editable) {
      auto* cross = new BarChip(QString(), kitFont(9, QFont::Bold), BP::white(0.45));
      cross->setObjectName(QStringLiteral("helpDel"));
      cross->setTrailingSymbol(QStringLiteral("xmark"), 9, BP::white(0.45));
      cross->setToolTip(QStringLiteral("Прибрати цю клавішу"));
      QObject::connect(cross, &QAbstractButton::clicked, [self, i = *row.bind] {
        if (self) self->bindDel(i);
      });
      line->addWidget(cross);
    }
    line->addStretch(1);
    v->addLayout(line);
  }
  v->addSpacing(2);
  auto* add = new BarChip(QStringLiteral("＋ Додати свою"), kitFont(12, QFont::DemiBold),
                          BP::link());
  add->setObjectName(QStringLiteral("helpAdd"));
  QObject::connect(add, &QAbstractButton::clicked, [self, mouse] {
    if (self) self->bindAdd(mouse);
  });
  v->addWidget(add);
  v->addStretch(1);
  return column;
}

}  // namespace

QWidget* Flow::helpView() {
  auto* card = new BarCard(BP::cardGround(0.96), BP::white(0.14), 1, 16);
  card->setObjectName(QStringLiteral("helpView"));
  auto* v = new QVBoxLayout(card);
  v->setContentsMargins(14, 14, 14, 14);
  v->setSpacing(7);
  v->setSizeConstraint(QLayout::SetFixedSize);
  v->addWidget(plainLabel(QStringLiteral("Клавіші"), kitFont(14, QFont::Bold), Qt::white, card));
  v->addSpacing(3);
  const HelpCols cols = helpCols();
  auto* columns = new QHBoxLayout;
  columns->setSpacing(22);
  columns->addWidget(helpColumn(*this, QStringLiteral("КЛАВІАТУРА · затисни й говори"), cols.keyboard, false),
                     0, Qt::AlignTop);
  columns->addWidget(helpColumn(*this, QStringLiteral("МИШКА · натисни раз або затисни"), cols.mouse, true),
                     0, Qt::AlignTop);
  v->addLayout(columns);
  v->addSpacing(4);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(8);
  bottom->addWidget(plainLabel(QStringLiteral("Клік по клавіші — інша клавіша, по опису — інша дія"),
                               kitFont(11), BP::white(0.6), card));
  bottom->addSpacing(16);
  bottom->addStretch(1);
  const QPointer<Flow> self(this);
  const auto button = [&](const QString& text, const QColor& fill) {
    auto* b = new BarChip(text, kitFont(12, QFont::Bold), Qt::white);
    b->setPadding(QMargins(12, 5, 12, 5));
    b->setFill(fill, 7);
    bottom->addWidget(b);
    return b;
  };
  auto* learn = button(QStringLiteral("🎓 Навчання"), BP::white(0.1));
  learn->setObjectName(QStringLiteral("helpTour"));
  QObject::connect(learn, &QAbstractButton::clicked, [self] {
    if (!self || !self->cfg.widget) return;
    self->tourStep = 0;
    self->showTour();
  });
  auto* fold = button(QStringLiteral("Згорнути"), BP::actionGround());
  fold->setObjectName(QStringLiteral("helpFold"));
  QObject::connect(fold, &QAbstractButton::clicked, [self] {
    if (self) self->act(QStringLiteral("help"));
  });
  v->addLayout(bottom);
  return card;
}

void Flow::showHelp() {
  if (cfg.help == false || !cfg.widget) {
    if (helpPanel) helpPanel->hide();
    return;
  }
  if (!helpPanel) {
    helpPanel = new FlowPanel(QStringLiteral("Nork · клавіші"));
    helpPanel->setObjectName(QStringLiteral("flowHelp"));
    auto* layout = new QVBoxLayout(helpPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
  }
  // Rebuilt whole, so the rows follow the settings as they are now.
  while (QLayoutItem* old = helpPanel->layout()->takeAt(0)) {
    if (QWidget* w = old->widget()) {
      // Out of the panel at once; a button of it may still be in its click.
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete old;
  }
  helpPanel->layout()->addWidget(helpView());
  helpPanel->adjustSize();
  placeHelp();
  helpPanel->showFront();
  if (tourStep >= 0) placeTour();
}

}  // namespace nork
