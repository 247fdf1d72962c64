#pragma once

// The annotation layer of a screenshot: the tools, one mark, the palette, and the
// one routine that paints marks, used both on the overlay and in the finished
// picture so that both show the same thing at the same place.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <optional>

class QPainter;

namespace nork {

enum class ShotTool { none, pen, line, arrow, rect, marker, text };

QString toolName(ShotTool tool);
// None for a name that is no tool.
std::optional<ShotTool> toolFromName(const QString& name);

// Points are overlay coordinates: points from the screen's top-left, y downward.
struct ShotMark {
  ShotMark(ShotTool tool, QColor color, QList<QPointF> pts, QString text = {});

  QUuid id;
  ShotTool tool;
  QColor color;
  QList<QPointF> pts;
  QString text;
};

// Red, yellow, green, blue, white; a new editor starts with the first.
const QList<QColor>& shotColors();

// Paints `marks` in order, each point moved by -offset.
void drawShotMarks(QPainter& painter, const QList<ShotMark>& marks, QPointF offset);

}  // namespace nork
