/*
 * Renders a transcript as one text document and paints bands, avatars and rules behind its text.
 * setTurns keeps the turns and their layout, and build writes them into a new QTextDocument whose
 * blocks carry their kind, colour, letter and time range as properties; paintDecorations reads
 * these back, so the two must agree on margins and paddings. Names and times are anchors that hold
 * a turn number, and follow turns a click on one into the onTime callback or the speaker menu.
 * setAudio recolours the times in place, at the positions build noted in `times_`.
 */
#include "ui/meeting/transcript_list.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QToolTip>
#include <QUrl>

#include "core/constants.h"
#include "core/graphemes.h"
#include "core/timecode.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

// Sizes of the list.
constexpr int kSide = 20;     // padding left and right
constexpr int kIndent = 40;   // avatar and the gap after it
constexpr int kColumn = 780;  // widest text column
// Of the 40 px indent the avatar takes 28, which leaves a gap of 12.
constexpr int kAvatar = 28;
constexpr int kHeadPadX = 12;
constexpr int kHeadPadY = 7;
constexpr int kNotePadX = 10;
constexpr int kNotePadY = 6;
constexpr int kTagPadX = 6;

// What a block of the document is, for the painting behind it.
enum Kind { plainBlock = 0, headBlock, nameBlock, noteBlock, topicBlock };
// Keys for values stored in the block formats themselves, so painting needs no separate table that
// could fall out of step with the document.
constexpr int kKind = QTextFormat::UserProperty;
constexpr int kColor = QTextFormat::UserProperty + 1;
constexpr int kLetter = QTextFormat::UserProperty + 2;
constexpr int kRange = QTextFormat::UserProperty + 3;

// Opens each note's text. paintDecorations measures the pill over the first kTag.size()
// characters, so nothing may be inserted before it.
const QString kTag = QStringLiteral("Примітка");

QTextCharFormat charFormat(double size, QFont::Weight weight, const QColor& color) {
  QTextCharFormat f;
  f.setFont(kitFont(size, weight));
  f.setForeground(color);
  return f;
}

// A gap of `px` pixels in the run of text, made of one stretched space.
void insertGap(QTextCursor& c, const QTextCharFormat& base, double px) {
  QTextCharFormat f = base;
  // A gap next to a name or time must not become part of its link.
  f.setAnchor(false);
  f.setAnchorHref(QString());
  // The letter spacing is added to the space's own width: for a 10 px gap and a 4 px space it is
  // 6. A gap narrower than the space cannot be made, and the clamp then leaves a plain space.
  const double space = QFontMetricsF(f.font()).horizontalAdvance(u' ');
  f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
  f.setFontLetterSpacing(std::max(0.0, px - space));
  c.insertText(QStringLiteral(" "), f);
}

// The distance between blocks lies wholly in the top margin, so each block's place follows from
// the `gap` that build carries along.
QTextBlockFormat blockFormat(Kind kind, double top, double left, double right) {
  QTextBlockFormat f;
  f.setProperty(kKind, int(kind));
  f.setTopMargin(top);
  f.setBottomMargin(0);
  f.setLeftMargin(left);
  f.setRightMargin(right);
  return f;
}

// Lines of a block in document coordinates.
template <typename Fn>
void eachLine(const QTextBlock& block, Fn fn) {
  const QTextLayout* lay = block.layout();
  const QPointF at = lay->position();
  for (int i = 0; i < lay->lineCount(); ++i) {
    const QTextLine line = lay->lineAt(i);
    fn(line, at + line.position());
  }
}

}  // namespace

// Names in order of first appearance. speakerColor takes its colour from this position, so the
// order must not depend on anything else.
QStringList speakersOf(const QList<Turn>& turns) {
  QStringList out;
  for (const Turn& t : turns) {
    if (t.who && !out.contains(*t.who)) out << *t.who;
  }
  return out;
}

QColor speakerColor(const QString& name, const QStringList& speakers) {
  // An unknown name gives -1 and is raised to 0, the first colour. Past the end the palette starts
  // over: with n colours, the speaker at position n shares the first one's.
  const qsizetype at = std::max<qsizetype>(0, speakers.indexOf(name));
  return colorHex(speakerPalette[size_t(at % qsizetype(speakerPalette.size()))]);
}

// Numbered speakers differ at the end of the name, others at the start: "Спікер 2" gives "2",
// "Гість" gives "Г".
QString avatarChar(const QString& name) {
  const bool numbered = name.startsWith(QStringLiteral("Спікер"));
  return (numbered ? rightGraphemes(name, 1) : leftGraphemes(name, 1)).toUpper();
}

// True when the turn before has the same speaker. A turn with no speaker never continues another,
// and index 0 has none before it.
bool continues(const QList<Turn>& turns, int index) {
  return index >= 1 && index < turns.size() && turns[index].who && turns[index - 1].who == turns[index].who;
}

TranscriptTurns::TranscriptTurns(QWidget* parent) : QTextBrowser(parent) {
  // Links such as "who:3" are not documents to load; the browser just reports the click through
  // anchorClicked.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setFrameShape(QFrame::NoFrame);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                          Qt::LinksAccessibleByMouse);
  setLineWrapMode(QTextEdit::FixedPixelWidth);
  // At most 20 * 2 + 40 + 780 = 860 px; resizeEvent narrows this to the viewport.
  setLineWrapColumnOrWidth(kSide * 2 + kIndent + kColumn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
  connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow(url); });
}

QUrl TranscriptTurns::link(const QString& what, int turn) {
  // The word becomes the URL's scheme and the number its path, "time:12" for turn 12, which is how
  // follow takes it apart.
  return QUrl(what + u':' + QString::number(turn));
}

void TranscriptTurns::setTurns(const QList<Turn>& turns, const TurnLayout& placed) {
  // The first call builds even when there are no turns. Later equal input is dropped, which spares
  // the layout and keeps the reader's selection.
  if (builds_ > 0 && turns == turns_ && placed == placed_) return;
  turns_ = turns;
  placed_ = placed;
  speakers_ = speakersOf(turns_);
  build();
}

void TranscriptTurns::setAudio(bool ready) {
  if (ready == audio_) return;
  audio_ = ready;
  // Nothing to recolour yet; build picks the colour from `audio_` when it runs.
  if (times_.isEmpty()) return;
  QTextCursor c(document());
  c.beginEditBlock();
  // Only the foreground is set and merged, so the font and the link of each time stay. No text
  // changes, so the stored positions stay valid.
  QTextCharFormat f;
  f.setForeground(audio_ ? navy : muted);
  for (const auto& [at, length] : times_) {
    c.setPosition(at);
    c.setPosition(at + length, QTextCursor::KeepAnchor);
    c.mergeCharFormat(f);
  }
  c.endEditBlock();
}

void TranscriptTurns::build() {
  ++builds_;
  const int scroll = verticalScrollBar()->value();
  // Filled before the view gets it, so the view does not follow every insertion.
  auto* doc = new QTextDocument(this);
  doc->setUndoRedoEnabled(false);
  doc->setDocumentMargin(0);
  doc->setDefaultFont(kitFont(14));
  QTextFrameFormat root = doc->rootFrame()->frameFormat();
  root.setTopMargin(16);
  root.setBottomMargin(16);
  doc->rootFrame()->setFrameFormat(root);
  times_.clear();

  const QTextCharFormat text = charFormat(14, QFont::Normal, ink);
  const QTextCharFormat headNo = charFormat(12, QFont::Bold, faded(Qt::white, 0.8));
  const QTextCharFormat headName = charFormat(14, QFont::Bold, Qt::white);
  const QTextCharFormat topic = charFormat(14, QFont::Bold, navy);
  const QTextCharFormat tag = charFormat(11, QFont::DemiBold, Qt::white);
  const QTextCharFormat noteTime = charFormat(11, QFont::Normal, brown);
  const QTextCharFormat noteText = charFormat(13, QFont::Medium, ink);
  const QTextCharFormat time = charFormat(11, QFont::Normal, audio_ ? navy : muted);
  const QFontMetricsF rangeMetrics(kitFont(12));

  QTextCursor c(doc);
  bool first = true;
  // A new document already holds one empty block. The first call formats that one instead of
  // inserting another, which would leave a blank line at the top.
  auto open = [&](const QTextBlockFormat& f, const QTextCharFormat& cf) {
    if (first) {
      c.setBlockFormat(f);
      c.setBlockCharFormat(cf);
      c.setCharFormat(cf);
      first = false;
    } else {
      c.insertBlock(f, cf);
    }
  };
  QTextBlockFormat textBlock;
  textBlock.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);

  double gap = 0;  // space above the next block
  auto note = [&](const NoteLine& n) {
    // The text starts at 20 + 40 + 10 + 6 = 76 px: the box painted behind it begins at 60 and the
    // tag's pill at 70. The top margin includes the box's padding, so a `gap` of 10 stays clear
    // above the box.
    QTextBlockFormat f =
        blockFormat(noteBlock, gap + kNotePadY, kSide + kIndent + kNotePadX + kTagPadX, kSide + kNotePadX);
    open(f, noteText);
    c.insertText(kTag, tag);
    // The pill reaches 6 px past the tag, so a gap of 14 leaves 8 visible.
    insertGap(c, noteTime, kTagPadX + 8);
    c.insertText(timecode(n.t.value_or(0)), noteTime);
    insertGap(c, noteText, 8);
    c.insertText(n.text, noteText);
    gap = 10 + kNotePadY;
  };

  for (const Turn& turn : turns_) {
    // The id doubles as the position in `turns_`: continues gets it as an index, and follow checks
    // link numbers against the list's size.
    const int i = turn.id;
    if (const auto head = placed_.heads.constFind(i); head != placed_.heads.cend()) {
      const QString range = sectionRange(*head);
      // A head at a later turn with a `gap` of 16 gets 16 + 12 + 7 = 35 px above its text, 28 of
      // them clear of the band. The right margin keeps the name from running under the time range.
      QTextBlockFormat f = blockFormat(headBlock, gap + (i == 0 ? 0 : 12) + kHeadPadY, kSide + kHeadPadX,
                                       kSide + kHeadPadX + rangeMetrics.horizontalAdvance(range) + 8);
      // The range is painted, not inserted, so it is not part of selected or copied text.
      f.setProperty(kRange, range);
      open(f, headName);
      c.insertText(QStringLiteral("Розділ ") + QString::number(head->id + 1), headNo);
      insertGap(c, headName, 10);
      c.insertText(head->name, headName);
      gap = 10 + kHeadPadY;
    }
    for (const NoteLine& n : placed_.before.value(i)) note(n);

    if (turn.topic) {
      open(blockFormat(topicBlock, gap + 10, kSide, kSide), topic);
      c.insertText(turn.text, topic);
    } else if (turn.who) {
      // A turn that continues the speaker before gets no name row, hence no time, avatar or entry
      // in `times_`.
      const bool more = continues(turns_, i);
      if (!more) {
        const QColor color = speakerColor(*turn.who, speakers_);
        QTextBlockFormat f = blockFormat(nameBlock, gap, kSide + kIndent, kSide);
        f.setProperty(kColor, color);
        f.setProperty(kLetter, avatarChar(*turn.who));
        QTextCharFormat who = charFormat(13, QFont::DemiBold, color);
        who.setAnchor(true);
        who.setAnchorHref(link(QStringLiteral("who"), i).toString());
        open(f, who);
        c.insertText(*turn.who, who);
        insertGap(c, time, 8);
        QTextCharFormat at = time;
        at.setAnchor(true);
        at.setAnchorHref(link(QStringLiteral("time"), i).toString());
        // Noted before the insertion, while the cursor still stands where the time will start.
        times_.append({c.position(), int(turn.time.size())});
        c.insertText(turn.time, at);
        gap = 3;
      }
      QTextBlockFormat f = blockFormat(plainBlock, gap, kSide + kIndent, kSide);
      f.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
      open(f, text);
      c.insertText(turn.text, text);
    } else {
      // The margins are swapped, not dropped: at full width the text keeps its 780 px column but
      // starts at the avatars' edge.
      QTextBlockFormat f = blockFormat(plainBlock, gap, kSide, kSide + kIndent);
      f.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
      open(f, text);
      c.insertText(turn.text, text);
    }
    // Notes that belong to the turn sit 10 px below it; the next turn comes after 16.
    gap = 10;
    for (const NoteLine& n : placed_.after.value(i)) note(n);
    gap = 16;
  }

  // The first document belongs to the text control, which drops it itself.
  QTextDocument* old = doc_;
  setDocument(doc);
  doc_ = doc;
  // Safe to drop only after setDocument has switched over. Each document is a child of this
  // widget, so without the delete the old ones would stay until the widget goes.
  delete old;
  // The new document starts at the top; this returns the reader to the old offset, which the bar
  // clamps if the text is now shorter.
  verticalScrollBar()->setValue(scroll);
}

void TranscriptTurns::follow(const QUrl& url) {
  bool ok = false;
  const int turn = url.path().toInt(&ok);
  // Drops links whose path is not a number or names a turn outside the list.
  if (!ok || turn < 0 || turn >= turns_.size()) return;
  if (url.scheme() == QLatin1String("time")) {
    // Times are links even without audio; until it is ready a click on one does nothing.
    if (audio_ && onTime) onTime(turn);
  } else if (url.scheme() == QLatin1String("who")) {
    speakerMenu(turn)->popup(QCursor::pos());
  }
}

// popup() returns at once, so the menu has to outlive the call: it is kept until the next one
// replaces it. It is filled anew each time for the given turn.
QMenu* TranscriptTurns::speakerMenu(int turn) {
  delete menu_;
  menu_ = new QMenu(this);
  menu_->setToolTipsVisible(true);
  if (fillMenu) fillMenu(*menu_, turn);
  return menu_;
}

void TranscriptTurns::resizeEvent(QResizeEvent* event) {
  const int width = std::min(viewport()->width(), kSide * 2 + kIndent + kColumn);
  // Setting the width lays the text out again. Growing the viewport from 1000 to 1200 px gives 860
  // both times and is skipped.
  if (lineWrapColumnOrWidth() != width) setLineWrapColumnOrWidth(width);
  QTextBrowser::resizeEvent(event);
}

bool TranscriptTurns::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString scheme = QUrl(anchorAt(help->pos())).scheme();
    const QString tip = scheme == QLatin1String("who") ? QStringLiteral("Хто це сказав")
                        : scheme == QLatin1String("time") ? QStringLiteral("Слухати з цього місця")
                                                          : QString();
    if (tip.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), tip, viewport());
    }
    return true;
  }
  return QTextBrowser::viewportEvent(event);
}

void TranscriptTurns::paintEvent(QPaintEvent* event) {
  bool whole = true;
  {
    // The inner scope ends this painter before the base class opens its own on the same viewport,
    // as two may not be active at once. Painting first puts the decorations under the text.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    whole = paintDecorations(p, event->rect());
  }
  QTextBrowser::paintEvent(event);
  // Text that was not laid out yet had no place for its bands and avatars;
  // the text's own painting has laid it out now, so they come at once.
  if (!whole) viewport()->update(event->rect());
}

// Paints what belongs behind the blocks in `area`, given in viewport coordinates. Returns false if
// it met a decorated block with no lines laid out yet, so that paintEvent asks for another pass.
bool TranscriptTurns::paintDecorations(QPainter& p, const QRect& area) {
  QAbstractTextDocumentLayout* lay = document()->documentLayout();
  const double dy = verticalScrollBar()->value();
  const double right = viewport()->width() - kSide;
  bool whole = true;
  QTextBlock block = cursorForPosition(QPoint(0, area.top())).block();
  // The name row of a turn whose text is at the top still shows its avatar.
  for (int back = 0; back < 2 && block.previous().isValid(); ++back) block = block.previous();
  for (; block.isValid(); block = block.next()) {
    const QRectF box = lay->blockBoundingRect(block).translated(0, -dy);
    // Blocks run downwards, so the first one well below the area ends the walk; a long transcript
    // costs only what is in sight.
    if (box.top() > area.bottom() + kAvatar) break;
    const int kind = block.blockFormat().intProperty(kKind);
    if (kind == plainBlock) continue;
    if (block.layout()->lineCount() == 0) {
      whole = false;
      continue;
    }
    const QTextLayout* tl = block.layout();
    const QPointF at = tl->position() + QPointF(0, -dy);
    const QTextLine firstLine = tl->lineAt(0);
    const QTextLine lastLine = tl->lineAt(tl->lineCount() - 1);
    // `top` and `bottom` span the text lines without the block's margins; each kind adds its own
    // padding, the same that build left room for.
    const double top = at.y() + firstLine.y();
    const double bottom = at.y() + lastLine.y() + lastLine.height();

    if (kind == headBlock) {
      const QRectF r(kSide, top - kHeadPadY, right - kSide, bottom - top + 2 * kHeadPadY);
      p.fillPath(continuousRect(r, corner), navy);
      p.setFont(kitFont(12));
      p.setPen(faded(Qt::white, 0.8));
      p.drawText(r.adjusted(0, 0, -kHeadPadX, 0), Qt::AlignRight | Qt::AlignVCenter,
                 block.blockFormat().stringProperty(kRange));
    } else if (kind == nameBlock) {
      // The avatar starts level with the name and, at 28 px, can reach down beside the text below,
      // within the indent that text leaves free.
      const QRectF r(kSide, top, kAvatar, kAvatar);
      p.fillPath(continuousRect(r, corner), block.blockFormat().colorProperty(kColor));
      p.setFont(kitFont(12, QFont::Bold));
      p.setPen(Qt::white);
      p.drawText(r, Qt::AlignCenter, block.blockFormat().stringProperty(kLetter));
    } else if (kind == noteBlock) {
      // Holds the right edge of the longest line as an x coordinate, so the box fits the text and
      // not the column: a line ending at 300 makes it 300 - 60 + 10 = 250 px wide.
      double width = 0;
      eachLine(block, [&](const QTextLine& line, const QPointF& pos) {
        width = std::max(width, pos.x() + line.naturalTextWidth());
      });
      const double left = kSide + kIndent;
      const QRectF r(left, top - kNotePadY, width - left + kNotePadX, bottom - top + 2 * kNotePadY);
      p.fillPath(continuousRect(r, corner), faded(orange, 0.1));
      // The pill's height comes from the tag's own 11 px font, because the line is set to the
      // taller note text; the shared baseline places it.
      const QFontMetricsF fm(kitFont(11, QFont::DemiBold));
      const double x0 = at.x() + firstLine.cursorToX(0);
      const double x1 = at.x() + firstLine.cursorToX(int(kTag.size()));
      const double baseline = top + firstLine.ascent();
      const QRectF pill(x0 - kTagPadX, baseline - fm.ascent() - 2, x1 - x0 + 2 * kTagPadX, fm.height() + 4);
      p.fillPath(continuousRect(pill, corner), orange);
    } else if (kind == topicBlock) {
      // A thin rule runs from 10 px after the topic's last line to the right edge, at half the
      // line's height. It is left out when the text leaves no room.
      const double x = at.x() + lastLine.x() + lastLine.naturalTextWidth() + 10;
      if (x < right) {
        const double y = at.y() + lastLine.y() + lastLine.height() / 2;
        p.fillRect(QRectF(x, y, right - x, 1), faded(navy, 0.12));
      }
    }
  }
  return whole;
}

}  // namespace nork
