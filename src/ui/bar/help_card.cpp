/*
 * Builds the card of keys from ready-made rows and turns clicks on it into signals, without
 * changing a binding itself. The constructor makes two columns through keysColumn, which calls
 * keyLine for each row, and adds the bottom buttons through footButton. A row's bind index is
 * fixed into its click handlers when the row is built and comes back as the signal's argument. The
 * card therefore holds good only as long as the bindings keep their order, and the owner has to
 * build a new one after a change.
 */
#include "ui/bar/help_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/bar/bar_palette.h"
#include "ui/kit/boxes.h"
#include "ui/kit/look.h"
#include "ui/kit/tip.h"

namespace nork {

HelpCard::HelpCard(const HelpCols& cols, QWidget* parent)
    : BarCard(BP::cardGround(0.96), BP::white(0.14), 1, 16, parent) {
  setObjectName(QStringLiteral("helpView"));
  // Made in reading order, which is also the order of the keyboard's focus.
  QLabel* title = plainLabel(QStringLiteral("Клавіші"), kitFont(14, QFont::Bold), BP::white(), this);
  QWidget* keyboard = keysColumn(QStringLiteral("КЛАВІАТУРА · затисни й говори"), cols.keyboard, false);
  QWidget* mouse = keysColumn(QStringLiteral("МИШКА · натисни раз або затисни"), cols.mouse, true);
  QLabel* hint = plainLabel(QStringLiteral("Клік по клавіші — інша клавіша, по опису — інша дія"),
                            kitFont(11), BP::white(0.6), this);
  BarChip* tour = footButton(QStringLiteral("🎓 Навчання"), BP::white(0.1), QStringLiteral("helpTour"),
                             &HelpCard::tourClicked);
  BarChip* fold = footButton(QStringLiteral("Згорнути"), BP::actionGround(), QStringLiteral("helpFold"),
                             &HelpCard::foldClicked);
  // Both columns are aligned to the top, so the shorter one does not drift to the middle beside
  // the longer.
  QVBoxLayout* v = column(this,
                          {title, Space{3}, row({{keyboard, 0, Qt::AlignTop}, {mouse, 0, Qt::AlignTop}}, 22),
                           Space{4}, row({hint, Space{16}, Stretch{}, tour, fold}, 8)},
                          7, QMargins(14, 14, 14, 14));
  // The card takes exactly the size its content asks for, so its holder can adjust to it.
  v->setSizeConstraint(QLayout::SetFixedSize);
}

// The box and its chips start without a parent and get one when they are put into a layout. The
// mouse flag picks the object name and comes back in addClicked, so the owner knows which kind of
// binding to add.
QWidget* HelpCard::keysColumn(const QString& title, const QList<HelpRow>& rows, bool mouse) {
  auto* box = new QWidget;
  box->setObjectName(mouse ? QStringLiteral("helpMouse") : QStringLiteral("helpKeyboard"));
  QVBoxLayout* v = column(box, {plainLabel(title, kitFont(11, QFont::Bold), BP::white(0.6), box)}, 7);
  for (const HelpRow& r : rows) v->addLayout(keyLine(r));
  auto* add = new BarChip(QStringLiteral("＋ Додати свою"), kitFont(12, QFont::DemiBold), BP::link());
  add->setObjectName(QStringLiteral("helpAdd"));
  connect(add, &QAbstractButton::clicked, this, [this, mouse] { Q_EMIT addClicked(mouse); });
  v->addSpacing(2);
  v->addWidget(add);
  v->addStretch(1);
  return box;
}

// Makes one of three kinds of row. With a bind index the cap, the description and a cross all
// answer clicks; with only hot set the cap alone does; with neither both chips are disabled and
// the row just informs.
QHBoxLayout* HelpCard::keyLine(const HelpRow& r) {
  // Asks whether there is an index, not what it is, because 0 is the first binding and just as
  // editable.
  const bool editable = r.bind.has_value();
  auto* cap = new BarChip(r.key, kitFont(12, QFont::Bold), BP::white());
  cap->setObjectName(QStringLiteral("helpKey"));
  cap->setPadding(QMargins(8, 4, 8, 4));
  cap->setMinWidth(130);
  cap->setFill(BP::chipGround(), 7);
  cap->setBorder(BP::white(editable || r.hot ? 0.18 : 0), 0.8);
  cap->setEnabled(editable || r.hot.has_value());
  if (editable) {
    cap->setToolTip(QStringLiteral("Клікніть — інша клавіша"));
    // The index is copied into the handler, so it does not depend on the row, which is gone once
    // the card is built.
    connect(cap, &QAbstractButton::clicked, this, [this, i = *r.bind] { Q_EMIT keyClicked(i); });
  } else if (r.hot) {
    cap->setToolTip(QStringLiteral("Змінити в Налаштуваннях"));
    connect(cap, &QAbstractButton::clicked, this, &HelpCard::hotKeyClicked);
  }

  auto* desc = new BarChip(r.desc, kitFont(12.5), BP::white(0.9));
  desc->setObjectName(QStringLiteral("helpDesc"));
  desc->setEnabled(editable);
  QHBoxLayout* line = row({cap, desc}, 8);
  if (editable) {
    desc->setTrailingSymbol(QStringLiteral("chevron.up.chevron.down"), 8, BP::white(0.5));
    desc->setToolTip(QStringLiteral("Клікніть — інша дія"));
    connect(desc, &QAbstractButton::clicked, this, [this, i = *r.bind] { Q_EMIT descClicked(i); });

    auto* cross = new BarChip(QString(), kitFont(9, QFont::Bold), BP::white(0.45));
    cross->setObjectName(QStringLiteral("helpDel"));
    cross->setTrailingSymbol(QStringLiteral("xmark"), 9, BP::white(0.45));
    setTip(cross, QStringLiteral("Прибрати цю клавішу"));
    connect(cross, &QAbstractButton::clicked, this, [this, i = *r.bind] { Q_EMIT removeClicked(i); });
    line->addWidget(cross);
  }
  line->addStretch(1);
  return line;
}

// Takes the signal as a member pointer and connects the chip's click straight to it; the checked
// flag of the click is dropped because these signals have no arguments.
BarChip* HelpCard::footButton(const QString& text, const QColor& fill, const QString& name,
                              void (HelpCard::*clicked)()) {
  auto* b = new BarChip(text, kitFont(12, QFont::Bold), BP::white());
  b->setObjectName(name);
  b->setPadding(QMargins(12, 5, 12, 5));
  b->setFill(fill, 7);
  connect(b, &QAbstractButton::clicked, this, clicked);
  return b;
}

}  // namespace nork
