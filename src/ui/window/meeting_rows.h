#pragma once

// How the sidebar's meeting list draws its two kinds of meeting row: a
// meeting with a transcript (title, facts, file name, tags, alarm look) and a
// meeting still awaited (spinner, state, name). The geometry is one pure
// function, so the size the list asks for and the picture always agree.

#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include "library/library_records.h"

class QPainter;

namespace nork {

class Model;
struct Importing;
struct ListRow;

// The status line of an awaited meeting: recognised now, queued, or its
// source still being converted.
QString pendingState(const QString& working, const Importing& item);
QString pendingState(const Model& m, const Importing& item);
// Whether anything happens to it now: it is recognised or converted, or waits
// behind a recognition that runs. A queue with no recogniser at work (no
// speech engine) stands still, and so does its wheel.
bool pendingMoves(const QString& working, const Importing& item);

// The tags a meeting row shows: the unsplit chip first while the meeting has
// issues, then its tags; at most 3, and "…" after them when there are more.
struct RowTags {
  QList<Tag> shown;
  bool more = false;
};
RowTags rowTags(const QList<Tag>& tags, int issues);

// Where each part of a meeting row lies, in the row's own coordinates; an
// absent part has an empty rectangle.
struct RowGeometry {
  QSize size;
  QStringList title;  // the lines shown, the last one elided
  QList<QRectF> titleLines;
  QRectF when;
  QRectF kind;
  QRectF inHub;
  QRectF fileLine;
  QList<QRectF> tags;  // the chips shown, at most 3
  QRectF more;         // "…" when there are more tags
};

// The row of a meeting with a transcript.
struct Row {
  // Its geometry `width` wide with that many issues.
  static RowGeometry geometry(const ListRow& row, int issues, int width);
  // Paints it in `rect`; `hover` while the pointer is over it.
  static void paint(QPainter& p, const QRect& rect, const ListRow& row, int issues, bool hover);
};

// The row of a meeting still awaited.
struct PendingRow {
  static int height();
  // `turn` is the spinner's angle in degrees.
  static void paint(QPainter& p, const QRect& rect, const ListRow& row, bool hover, int turn);
  // Where the spinner of a row painted in `rect` turns: all a turn draws again.
  static QRect wheelArea(const QRect& rect);
};

}  // namespace nork
