/*
 * Breaks a text into a limited number of lines and paints them one under another. wrappedLines
 * does the breaking for both the height given to the layout and the painting, so the two agree as
 * long as width, font and line limit are the same. No lines are stored: each height question and
 * each repaint wraps the text again.
 */
#include "ui/kit/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace nork {

QStringList wrappedLines(QString text, const QFont& font, double width, int most) {
  // A line break counts as a space, so only the width decides where lines end.
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  QStringList lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // The last permitted line takes all the text left, not just its own share, so that elidedText
    // sees the overflow. With most = 1 this happens on the first pass.
    if (lines.size() == most - 1) {
      lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  if (lines.isEmpty()) lines << QString();
  return lines;
}

WrappedText::WrappedText(int most, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), most_(std::max(1, most)), color_(color) {
  setFont(font);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void WrappedText::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setToolTip(text);
  updateGeometry();
  update();
}

void WrappedText::setColor(const QColor& color) {
  color_ = color;
  update();
}

// Three lines of 15.2 give 45.6, rounded up to 46.
int WrappedText::heightForWidth(int width) const {
  const QFontMetricsF fm(font());
  return int(std::ceil(wrappedLines(text_, font(), width, most_).size() * fm.lineSpacing()));
}

QSize WrappedText::sizeHint() const {
  const QFontMetricsF fm(font());
  const int wide = int(std::ceil(fm.horizontalAdvance(text_))) + 1;
  return {wide, int(std::ceil(fm.lineSpacing()))};
}

QSize WrappedText::minimumSizeHint() const {
  const QFontMetricsF fm(font());
  return {int(std::ceil(fm.horizontalAdvance(QStringLiteral("…")))) + 1, int(std::ceil(fm.lineSpacing()))};
}

void WrappedText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(color_);
  const QFontMetricsF fm(font());
  double y = 0;
  for (const QString& line : lines()) {
    p.drawText(QRectF(0, y, width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               line);
    y += fm.lineSpacing();
  }
}

}  // namespace nork
