/*
 * Paints and lays out the head of a foldable block from two hand-drawn buttons, one to fold and
 * one to add. FoldButton holds only what set() last gave it: a press changes nothing in it until
 * the owner answers the click by calling set() again. The size hints and paintEvent read the same
 * stored title and note, so the space asked for and the text drawn stay in step. BlockHead
 * connects no signals; it hands out both buttons so its owner can.
 */
#include "ui/window/block_head.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/tip.h"

namespace nork {

namespace {

constexpr int chevron = 9;
constexpr double spacing = 4;

QFont titleFont() {
  return kitFont(12, QFont::DemiBold);
}
QFont noteFont() {
  return kitFont(12);
}

}  // namespace

FoldButton::FoldButton(const QString& title, QWidget* parent) : QAbstractButton(parent), title_(title) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  set(false, {});
}

void FoldButton::set(bool folded, const QString& note) {
  // Only the note can change the width, since the title is fixed and both chevrons take the same
  // room; a fold alone needs a repaint but no new layout.
  const bool resized = note != note_;
  folded_ = folded;
  note_ = note;
  setTip(this, folded ? QStringLiteral("Розгорнути") : QStringLiteral("Згорнути"));
  if (resized) updateGeometry();
  update();
}

// The note is left out, so a layout may squeeze it away while the title keeps its full width.
QSize FoldButton::minimumSizeHint() const {
  const QFontMetricsF title(titleFont());
  return QSize(int(std::ceil(chevron + spacing + title.horizontalAdvance(title_))) + 1,
               int(std::ceil(title.height())) + 4);
}

QSize FoldButton::sizeHint() const {
  const QFontMetricsF title(titleFont());
  double w = chevron + spacing + title.horizontalAdvance(title_);
  if (!note_.isEmpty()) w += spacing + QFontMetricsF(noteFont()).horizontalAdvance(note_);
  return QSize(int(std::ceil(w)) + 1, int(std::ceil(title.height())) + 4);
}

void FoldButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double mid = height() / 2.0;
  const QPixmap arrow =
      symbolPixmap(folded_ ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"), chevron, muted,
                   devicePixelRatioF());
  p.drawPixmap(QPointF(0, mid - chevron / 2.0), arrow);
  double x = chevron + spacing;
  p.setPen(muted);
  // A long folder name is cut short rather than widening the sidebar.
  const auto text = [&](const QString& s, const QFont& font) {
    // Each call draws at x and moves it on, so the title has to go first. It starts at 9 + 4 = 13,
    // and the note follows 4 after the title's end.
    const QFontMetricsF metrics(font);
    p.setFont(font);
    // A long title can push x past the right edge; the floor of 0 keeps the room left for the note
    // from going negative.
    const QString shown = metrics.elidedText(s, Qt::ElideRight, std::max(0.0, width() - x));
    const double w = metrics.horizontalAdvance(shown);
    p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    x += w + spacing;
  };
  text(title_, titleFont());
  if (!note_.isEmpty()) text(note_, noteFont());
}

PlusButton::PlusButton(const QString& help, QWidget* parent) : QAbstractButton(parent) {
  setText(QStringLiteral("＋"));
  setTip(this, help);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The full-width plus is one em wide. Few desktop fonts carry its glyph, so
// it is drawn as the sign itself: arms of 0.6 em in a semibold stroke.
QSize PlusButton::sizeHint() const {
  const QFontMetricsF metrics(kitFont(14, QFont::DemiBold));
  return QSize(14 + 2, int(std::ceil(metrics.height())));
}

void PlusButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(navy, 1.6, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = QRectF(rect()).center();
  // Half the sign's length: 14 * 0.3 = 4.2 to each side of the centre, 8.4 in all.
  const double arm = 14 * 0.3;
  p.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
}

BlockHead::BlockHead(const QString& title, const QString& plusHelp, QWidget* parent)
    : QWidget(parent), fold_(new FoldButton(title, this)), plus_(new PlusButton(plusHelp, this)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 0, 6, 0);
  row->addWidget(fold_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(plus_, 0, Qt::AlignVCenter);
}

}  // namespace nork
