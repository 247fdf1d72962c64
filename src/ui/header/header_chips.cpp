/*
 * Provides the small rounded elements of a header: text, caption, symbol, person, menu and
 * suggestion chips. The chips that draw their own text compute their width in sizeHint() from the
 * same font and paddings that paintEvent() uses, so the two have to be changed together. The menu
 * chip refills its menu through a callback at each opening, and the suggestion chip passes the
 * clicks on its two buttons to the callbacks it was given.
 */
#include "ui/header/header_chips.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <cmath>

#include "core/constants.h"
#include "ui/kit/backdrops.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/text_button.h"

namespace nork {

namespace {

constexpr int chipHeight = 26;
constexpr double chipGlass = 0.09;

QFont chipFont() {
  return kitFont(12, QFont::DemiBold);
}

// Rounds up, so a text 40.2 wide gets 41 pixels and its last letter is not cut.
int textWidth(const QString& text, const QFont& font) {
  return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

}  // namespace

// ---- text chip

TextChip::TextChip(const QString& text, bool live, QWidget* parent)
    : QWidget(parent), text_(text), live_(live) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Lets the mouse through to the widget beneath, so a chip lying on a button does not swallow its
  // clicks.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The 16 and the 6 are the paddings of 8 and 3 on both sides that paintEvent() takes off again: a
// text 41 wide makes a chip 57 wide.
QSize TextChip::sizeHint() const {
  const QFontMetricsF metrics(chipFont());
  return {textWidth(text_, chipFont()) + 16, int(std::ceil(metrics.height())) + 6};
}

void TextChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor fill = live_ ? faded(navy, 0.09) : faded(Qt::white, 0.16);
  p.fillPath(continuousRect(QRectF(rect()), corner), fill);
  p.setFont(chipFont());
  p.setPen(live_ ? navy : QColor(Qt::white));
  p.drawText(QRectF(rect()).adjusted(8, 3, -8, -3), Qt::AlignCenter | Qt::TextSingleLine, text_);
}

// ---- caption

QLabel* headCaption(const QString& title, QWidget* parent) {
  QLabel* label = plainLabel(title, kitFont(11, QFont::DemiBold), faded(Qt::white, 0.6), parent);
  label->setFixedSize(66, chipHeight);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

// ---- glass chip

GlassChip::GlassChip(const QString& symbol, int symbolPixels, const QString& text, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), symbolPixels_(symbolPixels) {
  setText(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  hoverGlow(this);
}

// The 14 is a margin of 7 on each side, and the gap of 5 counts only between a symbol and a text.
// A symbol of 10 with a text 30 wide gives 14 + 10 + 5 + 30 = 59; painting starts that text at 22
// and leaves it 59 − 22 − 7 = 30.
QSize GlassChip::sizeHint() const {
  int w = 14;
  if (!symbol_.isEmpty()) w += symbolPixels_;
  if (!symbol_.isEmpty() && !text().isEmpty()) w += 5;
  if (!text().isEmpty()) w += textWidth(text(), chipFont());
  return {w, chipHeight};
}

void GlassChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlass(p, QRectF(rect()), chipGlass);
  double x = 7;
  if (!symbol_.isEmpty()) {
    const QPixmap icon = symbolPixmap(symbol_, symbolPixels_, Qt::white, devicePixelRatioF());
    p.drawPixmap(QPointF(x, (height() - symbolPixels_) / 2.0), icon);
    x += symbolPixels_ + 5;
  }
  if (!text().isEmpty()) {
    p.setFont(chipFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(x, 0, width() - x - 7, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text());
  }
}

GlassChip* plusChip(const QString& label, QWidget* parent) {
  return new GlassChip(QStringLiteral("plus"), 10, label, parent);
}

// ---- person chip

PersonChip::PersonChip(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* avatar = new Avatar(name, this);
  // Placed by hand, as the chip has no layout: 3 from the left and (26 − 20) / 2 = 3 from the top.
  avatar->setGeometry(3, (chipHeight - 20) / 2, 20, 20);
  setFixedHeight(chipHeight);
  hoverGlow(this);
}

// The first three terms add up to 29, where paintEvent() starts the name; the 8 is the margin
// after it.
QSize PersonChip::sizeHint() const {
  return {3 + 20 + 6 + textWidth(name_, chipFont()) + 8, chipHeight};
}

void PersonChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlass(p, QRectF(rect()), chipGlass);
  p.setFont(chipFont());
  p.setPen(Qt::white);
  p.drawText(QRectF(29, 0, width() - 29 - 8, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             name_);
}

// ---- menu chip

Pick::Pick(QWidget* label, Fill fill, QWidget* parent)
    : QAbstractButton(parent), label_(label), fill_(std::move(fill)), menu_(new QMenu(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  label_->setParent(this);
  // Without this the label would cover the button and take the clicks meant to open the menu.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  label_->move(0, 0);
  connect(this, &QAbstractButton::clicked, this, [this] { menu()->popup(mapToGlobal(QPoint(0, height()))); });
}

// Rebuilds the menu on each call, so actions and submenus from an earlier call must not be kept.
// clear() does not delete submenus, which are removed separately, and before the callback runs so
// that the new ones are not caught. deleteLater() leaves a submenu alive until the event in
// progress is done. Without a callback the menu is empty.
QMenu* Pick::menu() {
  menu_->clear();
  for (QMenu* sub : menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) sub->deleteLater();
  if (fill_) fill_(*menu_);
  return menu_;
}

// Each dimension is the larger of hint and minimum: a hint of 40 × 21 with the height fixed at 26
// gives 40 × 26.
QSize Pick::sizeHint() const {
  // A label of a fixed height (the tag chips) keeps it.
  return label_->sizeHint().expandedTo(label_->minimumSize());
}

// No layout manages the label, so it has to follow the button's size here.
void Pick::resizeEvent(QResizeEvent*) {
  label_->resize(size());
}

// ---- suggestion chip

IdeaChip::IdeaChip(const QString& symbol, const QString& text, std::function<void()> accept,
                   std::function<void()> drop, QWidget* parent)
    : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* yes = new TextButton(text, chipFont(), Qt::white, this);
  yes->setObjectName(QStringLiteral("accept"));
  yes->setSymbol(symbol, 10, 5);
  yes->setPadding(QMargins(8, 0, 4, 0));
  yes->setFixedHeight(chipHeight);
  // The symbol also chooses the wording: anything other than "tag" is described as adding a
  // participant.
  yes->setToolTip(symbol == QStringLiteral("tag") ? QStringLiteral("Додати тег")
                                                  : QStringLiteral("Додати учасника"));
  // The callback is moved into the connection and lives as long as it does; an empty one makes the
  // click do nothing.
  connect(yes, &QAbstractButton::clicked, this, [accept = std::move(accept)] {
    if (accept) accept();
  });
  row->addWidget(yes);
  accept_ = yes;

  auto* no = new TextButton(QString(), kitFont(8, QFont::Bold), faded(Qt::white, 0.7), this);
  no->setObjectName(QStringLiteral("drop"));
  no->setSymbol(QStringLiteral("xmark"), 8, 0);
  no->setAlignment(Qt::AlignCenter);
  no->setFixedSize(20, chipHeight);
  no->setToolTip(QStringLiteral("Прибрати пропозицію"));
  connect(no, &QAbstractButton::clicked, this, [drop = std::move(drop)] {
    if (drop) drop();
  });
  row->addWidget(no);
  drop_ = no;
  hoverGlow(this);
}

void IdeaChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(faded(Qt::white, 0.55), 1);
  pen.setDashPattern({4, 3});
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The inset of half a pixel keeps the whole width of the line inside the widget; on the bare
  // edge its outer half would be clipped.
  p.drawPath(continuousRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), corner));
}

}  // namespace nork
