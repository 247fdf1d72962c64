/*
 * Draws a clickable one-line group header and sizes it from the same measurements. pieces()
 * measures the arrow, title, count and badge from the current state; sizeHint() adds them up and
 * paintEvent() lays them out from left to right, so the two must use the same paddings and gaps. A
 * press only toggles the key in the model: the arrow changes when set() brings the new state.
 */
#include "ui/kit/fold_head.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "core/constants.h"
#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr double padX = 8;
constexpr double padY = 4;
constexpr double spacing = 5;

}  // namespace

// Each text travels with the font it was measured in, so painting cannot use another one.
struct FoldHead::Pieces {
  struct Text {
    QString text;
    QFont font;
    QColor color;
    QSizeF size;
  };
  QList<Text> texts;  // arrow, title, count
  QString badText;
  QFont badFont;
  QSizeF badSize;  // padded; empty without a counter
};

FoldHead::FoldHead(Model& m, const QString& key, const QString& title, int count, bool open, int bad,
                   QWidget* parent)
    : QAbstractButton(parent), m_(m), key_(key), title_(title), count_(count), open_(open), bad_(bad) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The fill is a child object of this widget, so the returned pointer need not be kept.
  hoverFill(this);
  set(title, count, open, bad);
  // The group is known by its key, so set() may change the title freely.
  connect(this, &QAbstractButton::clicked, this, [this] { m_.toggleFold(key_); });
}

void FoldHead::set(const QString& title, int count, bool open, int bad) {
  // Compared before the fields are overwritten. A change of `open` alone repaints without asking
  // for a new layout.
  const bool resized = title != title_ || count != count_ || (bad > 0) != (bad_ > 0) || bad != bad_;
  title_ = title;
  count_ = count;
  open_ = open;
  bad_ = bad;
  setToolTip(bad_ >= 1 ? QStringLiteral("Неправильно оформлених зустрічей: ") + QString::number(bad_)
                       : QString());
  // Folded or open, a screen reader says the group and its count.
  setAccessibleName(title_ + QStringLiteral(" · ") + QString::number(count_) +
                    (open_ ? QString() : QStringLiteral(" (згорнуто)")));
  if (resized) updateGeometry();
  update();
}

FoldHead::Pieces FoldHead::pieces() const {
  Pieces out;
  const auto text = [](const QString& s, const QFont& font, const QColor& color) {
    const QFontMetricsF metrics(font);
    return Pieces::Text{s, font, color, QSizeF(metrics.horizontalAdvance(s), metrics.height())};
  };
  out.texts << text(open_ ? QStringLiteral("▾") : QStringLiteral("▸"), kitFont(10), muted)
            << text(title_, kitFont(12, QFont::DemiBold), ink2)
            << text(QString::number(count_), kitFont(11), muted);
  if (bad_ >= 1) {
    out.badText = QString::number(bad_);
    out.badFont = kitFont(10, QFont::Bold);
    const QFontMetricsF metrics(out.badFont);
    // Adds 5 on each side and 1 above and below: a 6 by 12 number gets a 16 by 14 badge.
    out.badSize = QSizeF(metrics.horizontalAdvance(out.badText) + 10, metrics.height() + 2);
  }
  return out;
}

QSize FoldHead::sizeHint() const {
  const Pieces p = pieces();
  double w = 2 * padX;
  double h = 0;
  for (const auto& t : p.texts) {
    w += t.size.width();
    h = std::max(h, t.size.height());
  }
  // Texts 8, 60 and 7 wide give 16 + 75 + 2 * 5 = 101; a badge 16 wide brings that to 122.
  w += spacing * (p.texts.size() - 1);
  if (!p.badSize.isEmpty()) {
    w += spacing + p.badSize.width();
    h = std::max(h, p.badSize.height());
  }
  return QSize(int(std::ceil(w)), int(std::ceil(h + 2 * padY)));
}

QSize FoldHead::minimumSizeHint() const {
  return sizeHint();
}

void FoldHead::paintEvent(QPaintEvent*) {
  const Pieces pieces = this->pieces();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double mid = height() / 2.0;
  double x = padX;
  for (const auto& t : pieces.texts) {
    p.setFont(t.font);
    p.setPen(t.color);
    // The extra pixel is slack against rounding at the last letter; the advance to the next piece
    // leaves it out.
    p.drawText(QRectF(x, mid - t.size.height() / 2, t.size.width() + 1, t.size.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, t.text);
    x += t.size.width() + spacing;
  }
  // A default QSizeF has negative sides and counts as empty, so no badge is drawn without a
  // counter. x already includes the gap after the count.
  if (!pieces.badSize.isEmpty()) {
    const QRectF badge(QPointF(x, mid - pieces.badSize.height() / 2), pieces.badSize);
    p.fillPath(continuousRect(badge, corner), alarm);
    p.setFont(pieces.badFont);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, pieces.badText);
  }
}

}  // namespace nork
