/*
 * Paints the annotation marks of a screenshot and keeps the tool names and the palette.
 * drawShotMarks saves the painter, turns antialiasing on and hands each mark to drawMark, which
 * subtracts the offset from the points and builds a path or a text for the mark's tool. Pen,
 * marker, line and arrow shaft go through strokeOrDot, so a pen click without a drag still leaves
 * something visible.
 */
#include "screenshot/shot_marks.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <array>
#include <cmath>

namespace nork {

namespace {

// Both name lookups read this table. A new tool needs a row here and a larger array size, or
// toolName gives an empty string for it.
constexpr std::array<std::pair<ShotTool, const char*>, 7> kNames{{
    {ShotTool::none, "none"},
    {ShotTool::pen, "pen"},
    {ShotTool::line, "line"},
    {ShotTool::arrow, "arrow"},
    {ShotTool::rect, "rect"},
    {ShotTool::marker, "marker"},
    {ShotTool::text, "text"},
}};

QPen strokePen(const QColor& color, qreal width, Qt::PenCapStyle cap, Qt::PenJoinStyle join) {
  QPen pen(color, width, Qt::SolidLine, cap, join);
  // Read only for miter joins: a sharp corner may run further out than with Qt's default limit of
  // 2 before it is cut off.
  pen.setMiterLimit(10);
  return pen;
}

// Needs at least one point, which drawMark checks. A single point gives a path of length 0, which
// strokeOrDot turns into a dot.
QPainterPath polyline(const QList<QPointF>& pts, QPointF offset) {
  QPainterPath path(pts.first() - offset);
  for (qsizetype i = 1; i < pts.size(); ++i) path.lineTo(pts[i] - offset);
  return path;
}

// A path that goes nowhere (a click) strokes to nothing; with round caps it is a dot.
void strokeOrDot(QPainter& p, const QPainterPath& path, const QPen& pen) {
  if (path.length() > 0 || pen.capStyle() != Qt::RoundCap) {
    p.strokePath(path, pen);
    return;
  }
  // The dot is as wide as the stroke would be: the marker's 16 gives a radius of 8. The pen's
  // colour carries its alpha along, so a marker dot is as translucent as a marker line.
  const qreal r = pen.widthF() / 2;
  QPainterPath dot;
  dot.addEllipse(path.elementAt(0), r, r);
  p.fillPath(dot, pen.color());
}

void drawArrow(QPainter& p, const QColor& color, QPointF from, QPointF to) {
  // With both ends on the same point atan2(0, 0) is 0, so the arrow is still drawn and faces
  // right.
  const qreal a = std::atan2(to.y() - from.y(), to.x() - from.x());
  constexpr qreal h = 16;
  // Half the opening of the head, about 25.7°. The head's base then lies 16 × cos(25.7°) ≈ 14.4
  // behind the tip, and the shaft, ending 16 × 0.6 = 9.6 behind it, stops inside the head.
  constexpr qreal spread = M_PI / 7;
  // The shaft stops short of the tip so its round cap does not poke through the head.
  const QPointF shaftEnd = to - QPointF(std::cos(a), std::sin(a)) * h * 0.6;
  QPainterPath shaft(from);
  shaft.lineTo(shaftEnd);
  strokeOrDot(p, shaft, strokePen(color, 3.5, Qt::RoundCap, Qt::MiterJoin));
  QPainterPath head(to);
  head.lineTo(to - h * QPointF(std::cos(a - spread), std::sin(a - spread)));
  head.lineTo(to - h * QPointF(std::cos(a + spread), std::sin(a + spread)));
  head.closeSubpath();
  head.setFillRule(Qt::WindingFill);
  p.fillPath(head, color);
}

void drawMark(QPainter& p, const ShotMark& mark, QPointF offset) {
  // Must come before first() and last(), which need a non-empty list.
  if (mark.pts.isEmpty()) return;
  const QPointF f = mark.pts.first() - offset;
  const QPointF l = mark.pts.last() - offset;
  switch (mark.tool) {
    case ShotTool::none:
      return;
    case ShotTool::pen:
      strokeOrDot(p, polyline(mark.pts, offset), strokePen(mark.color, 3, Qt::RoundCap, Qt::RoundJoin));
      return;
    case ShotTool::marker: {
      // One stroke for the whole path, so a path crossing itself does not darken.
      QColor tint = mark.color;
      // Scales the colour's own alpha instead of replacing it: an opaque colour ends at 0.38, a
      // half transparent one at 0.19.
      tint.setAlphaF(tint.alphaF() * 0.38);
      strokeOrDot(p, polyline(mark.pts, offset), strokePen(tint, 16, Qt::RoundCap, Qt::RoundJoin));
      return;
    }
    case ShotTool::line: {
      QPainterPath path(f);
      path.lineTo(l);
      strokeOrDot(p, path, strokePen(mark.color, 3, Qt::RoundCap, Qt::MiterJoin));
      return;
    }
    case ShotTool::arrow:
      drawArrow(p, mark.color, f, l);
      return;
    case ShotTool::rect: {
      QPainterPath path;
      // A drag up or to the left gives a negative size; from (50, 40) to (10, 20) normalized()
      // makes a 40 × 20 rectangle at (10, 20).
      path.addRoundedRect(QRectF(f, l).normalized(), 2, 2);
      p.strokePath(path, strokePen(mark.color, 3, Qt::FlatCap, Qt::MiterJoin));
      return;
    }
    case ShotTool::text: {
      QFont font = p.font();
      font.setPixelSize(18);
      font.setWeight(QFont::DemiBold);
      p.setFont(font);
      p.setPen(mark.color);
      // The first point is the text's top-left corner, and the huge box only keeps long text from
      // being clipped. TextSingleLine prints a line break in the text as a space.
      p.drawText(QRectF(f, QSizeF(1e5, 1e4)), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, mark.text);
      return;
    }
  }
}

}  // namespace

QString toolName(ShotTool tool) {
  for (const auto& [t, name] : kNames)
    if (t == tool) return QString::fromLatin1(name);
  return {};
}

// The match is exact and case-sensitive. "none" is a tool name too and gives ShotTool::none, not
// an empty optional.
std::optional<ShotTool> toolFromName(const QString& name) {
  for (const auto& [t, n] : kNames)
    if (name == QLatin1String(n)) return t;
  return std::nullopt;
}

ShotMark::ShotMark(ShotTool tool, QColor color, QList<QPointF> pts, QString text)
    : id(QUuid::createUuid()), tool(tool), color(color), pts(std::move(pts)), text(std::move(text)) {}

const QList<QColor>& shotColors() {
  static const QList<QColor> colors{QColor::fromRgbF(0.92f, 0.22f, 0.21f), QColor::fromRgbF(1.0f, 0.8f, 0.0f),
                                    QColor::fromRgbF(0.13f, 0.7f, 0.33f),
                                    QColor::fromRgbF(0.16f, 0.47f, 0.96f), QColor(Qt::white)};
  return colors;
}

void drawShotMarks(QPainter& painter, const QList<ShotMark>& marks, QPointF offset) {
  // drawMark changes the font and pen for text marks; the save and restore pair gives the caller
  // its own settings back.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  for (const ShotMark& mark : marks) drawMark(painter, mark, offset);
  painter.restore();
}

}  // namespace nork
