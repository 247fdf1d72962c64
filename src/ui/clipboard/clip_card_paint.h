#pragma once

// One card of the clipboard strip drawn with a painter: the framed body drawn
// per kind, the pin and tag marks in its corner, the footer row under it, and
// the small rules that decide what each part shows.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

#include "clipboard/clip_records.h"

class QPainter;

namespace nork {

class Clip;

// The cards' own colours beside the panel's palette (clip_panel_palette.h).
namespace cardLook {
inline const QColor codeFill = QColor::fromRgbF(0.07f, 0.09f, 0.13f);
inline const QColor pinMark = QColor::fromRgbF(1.0f, 0.75f, 0.3f);
}  // namespace cardLook

// Geometry of one card, in device-independent pixels.
inline constexpr double cardWidth = 220;
inline constexpr double cardBodyHeight = 88;
inline constexpr double cardFooterGap = 5;
inline constexpr double cardFooterHeight = 16;
inline constexpr double cardHeight = cardBodyHeight + cardFooterGap + cardFooterHeight;
inline constexpr double cardRadius = 12;

// The monospaced face at a size in pixels.
QFont cardMonoFont(double pixels, QFont::Weight weight = QFont::Normal);

// The text a card shows: blank lines and spaces gone from both ends only.
QString clipCardText(const QString& text);
// A command line as the "term" body shows it after its "$" caption.
QString clipTermCommand(const QString& text);
// The title of a link card: the host of the address, or "Посилання".
QString clipLinkTitle(const QString& text);

// The file rows of a file card: the names of the first four paths, and how
// many more there are.
struct ClipFileLines {
  QStringList names;
  int more = 0;
};
ClipFileLines clipFileLines(const QStringList& paths);

// The dots of an entry's tags: in the store's order, the first three that the
// store still knows.
QList<QColor> clipTagDots(const ClipItem& item, const QList<ClipTag>& storeTags);

// "Ctrl+1" … "Ctrl+9" for the first nine cards (the keys that paste them),
// empty for the rest.
QString clipKeyHint(int index);

// The lines of `text` at `width`, keeping its line breaks, at most `most`;
// the last one ends in "…" when text is left over.
QStringList cardLines(const QString& text, const QFont& font, double width, int most);

// How one card is drawn besides its entry.
struct ClipCardState {
  int index = 0;
  bool selected = false;
  bool busy = false;  // its text recognition is running: the spinner shows
  int spin = 0;       // the spinner's step
};

// Draws the card whose top-left corner is `at`: the shadow, the body, the
// marks, the border, the spinner and the footer row. Pictures and icons come
// from the controller's caches.
void paintClipCard(QPainter& p, QPointF at, const ClipItem& item, const ClipCardState& state, Clip& clip);

// The body alone, drawn into `body` (220 × 88) for the entry's kind.
void paintClipCardBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip& clip);

// The spinner of a running job, twelve spokes centred in `rect`.
void paintCardSpinner(QPainter& p, const QRectF& rect, int step, const QColor& color);

}  // namespace nork
