/*
 * Draws one clipboard card with a painter and settles what text, marks and hints it shows.
 * paintClipCard layers shadow, fill, clipped body with corner marks, border, spinner and footer,
 * in that order; the body goes to the painter that bodyOf picks for the entry's kind. Text blocks
 * are wrapped by cardLines and drawn by drawLines, whose returned height lets a body stack one
 * block under another. File icons and scaled pictures sit in function-local caches that outlive a
 * paint and have no lock, so painting must stay on one thread.
 */
#include "ui/clipboard/clip_card_paint.h"

#include <QCache>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QTextLayout>
#include <QUrl>
#include <cmath>

#include "clipboard/clip.h"
#include "clipboard/clip_kinds.h"
#include "ui/clipboard/clip_panel_palette.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"

namespace nork {

namespace {

// More than a card can ever show: long copies are laid out no further.
constexpr qsizetype shownChars = 2000;

QColor grey(double level) {
  return QColor::fromRgbF(float(level), float(level), float(level));
}

// The limit counts UTF-16 units. If the 2000th unit is the first half of a surrogate pair, the cut
// moves back to 1999, so half a character never reaches the layout.
QString shownPart(const QString& text) {
  if (text.size() <= shownChars) return text;
  qsizetype cut = shownChars;
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut);
}

// Draws lines from the top of `rect` and returns the height they took.
double drawLines(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
                 int most = 0) {
  const QFontMetricsF fm(font);
  // Without a limit the frame cuts the text: one line more than fits, so the
  // cut never falls on an ellipsis.
  if (most <= 0) most = std::max(1, int(std::ceil(rect.height() / fm.lineSpacing()))) + 1;
  // For a height of 64 and a line spacing of 15 the limit above is 5 + 1 = 6 lines. Nothing here
  // clips, so the line that overhangs is hidden only by the clip the caller has set.
  const QStringList lines = cardLines(text, font, rect.width(), most);
  p.setFont(font);
  p.setPen(color);
  double y = rect.top();
  for (const QString& line : lines) {
    // drawText with a point takes the baseline, not the top of the line, hence the ascent.
    p.drawText(QPointF(rect.left(), y + fm.ascent()), line);
    y += fm.lineSpacing();
  }
  return lines.size() * fm.lineSpacing();
}

// The file's icon as the desktop shows it, told from its name alone: the file
// may sit on a slow or vanished mount.
QIcon fileIcon(const QString& path) {
  // Keyed by MIME type, so a strip full of files of one type asks the icon theme once.
  static QHash<QString, QIcon> byType;
  static const QMimeDatabase mimes;
  const QFileInfo info(path);
  // The suffix test stands first so that isDir(), which asks the file system, runs only for names
  // without a suffix. A folder called "photos.2024" is therefore typed by its suffix, like a file.
  const QMimeType type = info.suffix().isEmpty() && info.isDir()
                             ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                             : mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  const auto hit = byType.constFind(type.name());
  if (hit != byType.constEnd()) return *hit;
  // From the exact type to its generic family to a plain document; the last answer is cached
  // whatever it is.
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
  byType.insert(type.name(), icon);
  return icon;
}

// A picture cut to fill `size`, scaled once per picture and size.
QImage filled(const QImage& image, QSizeF size, double dpr) {
  static QCache<QString, QImage> scaled(64);
  // cacheKey() changes when an image's content changes, so an altered picture misses the old
  // entry. Size and ratio belong to the key because the same picture needs other pixels on a
  // denser screen.
  const QString key =
      QStringLiteral("%1 %2x%3@%4").arg(image.cacheKey()).arg(size.width()).arg(size.height()).arg(dpr);
  // Returned as a cheap shared copy: the cache owns the object and may drop it on a later insert.
  if (const QImage* hit = scaled.object(key)) return *hit;
  const QSize pixels = (size * dpr).toSize();
  // Scaled until both sides cover the target, then cut from the middle: a 400 × 400 picture for
  // 220 × 88 at ratio 1 becomes 220 × 220, and the copy starts at (0, 66).
  QImage out = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  out = out.copy((out.width() - pixels.width()) / 2, (out.height() - pixels.height()) / 2, pixels.width(),
                 pixels.height());
  // Without the ratio the image would be drawn at its pixel size, twice too large on a screen of
  // ratio 2.
  out.setDevicePixelRatio(dpr);
  scaled.insert(key, new QImage(out));
  return out;
}

double deviceRatio(const QPainter& p) {
  return p.device() ? p.device()->devicePixelRatioF() : 1.0;
}

// ---- one body per kind

using BodyPainter = void (*)(QPainter&, const QRectF&, const ClipItem&, Clip&);

// Where a picture is still being decoded: a quiet shade with the picture mark.
void picturePlaceholder(QPainter& p, const QRectF& body) {
  p.fillRect(body, CC::white(0.05));
  const double side = 28;
  const QRectF mark(body.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
  // The opacity goes back to 1, not to its former value, so this expects a painter at full
  // opacity.
  p.setOpacity(0.35);
  symbol(QStringLiteral("photo")).paint(&p, mark.toAlignedRect());
  p.setOpacity(1);
}

// Three outcomes in turn: the decoded picture, the placeholder while it is awaited, and the
// entry's text when there is neither.
void pictureBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip& clip) {
  if (const std::optional<QImage> picture = clip.picture(item)) {
    p.drawImage(body.topLeft(), filled(*picture, body.size(), deviceRatio(p)));
    return;
  }
  if (clip.pictureWaiting(item)) return picturePlaceholder(p, body);
  drawLines(p, body.adjusted(12, 12, -12, -12), clipCardText(item.text), kitFont(12), CC::dim());
}

void colorBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip&) {
  const QString text = clipCardText(item.text);
  const QRectF swatch(body.left(), body.top(), body.width(), 52);
  // Text that does not parse as a colour still gets a swatch, in the button shade, with the text
  // below it as copied.
  p.fillRect(swatch, clipColor(text).value_or(CC::button()));
  QFont font = cardMonoFont(11, QFont::DemiBold);
  drawLines(p, body.adjusted(8, swatch.height() + 8, -8, -8), text, font, Qt::white);
}

void fileBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip&) {
  const QRectF inner = body.adjusted(12, 12, -12, -12);
  const ClipFileLines lines = clipFileLines(item.files.value_or(QStringList()));
  const QFont name = kitFont(11, QFont::Medium);
  const QFontMetricsF fm(name);
  const double dpr = deviceRatio(p);
  double y = inner.top();
  for (int i = 0; i < lines.names.size(); ++i) {
    const QRectF textRect(inner.left() + 18 + 8, 0, inner.width() - 26, 0);
    // The lines are counted before drawing so that icon and name can be centred on each other.
    // Width, font and limit must match the drawLines call below, or the centring is off. Two lines
    // at a spacing of 14 make a row 28 high, with the 18-pixel icon 5 below its top.
    const int rows = int(cardLines(lines.names[i], name, textRect.width(), 2).size());
    const double height = std::max(18.0, rows * fm.lineSpacing());
    // Names and paths share their index, as clipFileLines keeps the order. An entry without files
    // yields no names, so the optional is not dereferenced then.
    const QPixmap icon = fileIcon(item.files->at(i)).pixmap(QSize(18, 18), dpr);
    p.drawPixmap(QRectF(inner.left(), y + (height - 18) / 2, 18, 18), icon, QRectF(icon.rect()));
    drawLines(p,
              QRectF(textRect.left(), y + (height - rows * fm.lineSpacing()) / 2, textRect.width(), height),
              lines.names[i], name, Qt::white, 2);
    y += height + 8;
  }
  if (lines.more > 0)
    drawLines(p, QRectF(inner.left(), y, inner.width(), inner.bottom() - y),
              QStringLiteral("і ще ") + QString::number(lines.more), kitFont(10.5), CC::dim(), 1);
}

void codeBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip&) {
  // No inset at the bottom: the code runs down to the frame and is cut there.
  const QRectF inner = body.adjusted(12, 12, -12, 0);
  const double caption =
      drawLines(p, inner, QStringLiteral("Код"), kitFont(11, QFont::DemiBold), CC::ring(), 1);
  drawLines(p, inner.adjusted(0, caption + 6, 0, 0), clipCardText(item.text), cardMonoFont(10), grey(0.8));
}

void termBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip&) {
  const QRectF inner = body.adjusted(12, 12, -12, 0);
  const QFont dollarFont = cardMonoFont(10.5, QFont::Bold);
  const QString dollar = QStringLiteral("$");
  drawLines(p, inner, dollar, dollarFont, QColor::fromRgbF(0.35f, 0.85f, 0.5f), 1);
  // The command starts past the sign, and its wrapped lines keep that indent. clipTermCommand has
  // removed a copied "$ ", so the sign does not show twice.
  const double wide = QFontMetricsF(dollarFont).horizontalAdvance(dollar) + 6;
  drawLines(p, inner.adjusted(wide, 0, 0, 0), clipTermCommand(item.text), cardMonoFont(10.5), grey(0.88));
}

void linkBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip&) {
  const QRectF inner = body.adjusted(12, 12, -12, 0);
  const QString text = clipCardText(item.text);
  const QFont title = kitFont(12, QFont::Medium);
  // The title is held to one line, so this spacing is its full height: it centres the 12-pixel
  // mark and sets where the address begins.
  const double line = QFontMetricsF(title).lineSpacing();
  const double dpr = deviceRatio(p);
  const QPixmap mark = symbolPixmap(QStringLiteral("link"), 12, CC::ring(), dpr);
  p.drawPixmap(QRectF(inner.left(), inner.top() + (line - 12) / 2, 12, 12), mark, QRectF(mark.rect()));
  drawLines(p, QRectF(inner.left() + 18, inner.top(), inner.width() - 18, line), clipLinkTitle(text), title,
            CC::ring(), 1);
  drawLines(p, inner.adjusted(0, line + 8, 0, 0), text, kitFont(11), CC::dim(), 4);
}

void textBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip&) {
  drawLines(p, body.adjusted(8, 8, -8, 0), clipCardText(item.text), kitFont(12), grey(0.8));
}

// A kind with no row here is drawn as plain text. A new kind that wants the dark fill must also be
// added to darkBody.
BodyPainter bodyOf(const QString& kind) {
  static const QHash<QString, BodyPainter> painters{
      {QStringLiteral("image"), pictureBody}, {QStringLiteral("shot"), pictureBody},
      {QStringLiteral("color"), colorBody},   {QStringLiteral("file"), fileBody},
      {QStringLiteral("doc"), fileBody},      {QStringLiteral("sheet"), fileBody},
      {QStringLiteral("video"), fileBody},    {QStringLiteral("audio"), fileBody},
      {QStringLiteral("archive"), fileBody},  {QStringLiteral("code"), codeBody},
      {QStringLiteral("term"), termBody},     {QStringLiteral("link"), linkBody},
  };
  return painters.value(kind, textBody);
}

bool darkBody(const QString& kind) {
  return kind == QStringLiteral("code") || kind == QStringLiteral("term");
}

// ---- the footer row

void paintFooter(QPainter& p, const QRectF& row, const ClipItem& item, int index, Clip& clip) {
  const QRectF inner = row.adjusted(2, 0, -2, 0);
  const QFont font = kitFont(10.5);
  const QFontMetricsF fm(font);
  const double baseline = inner.top() + (inner.height() - fm.height()) / 2 + fm.ascent();
  // `right` moves leftwards as the hint and the age are placed, and the name gets what is left.
  // With 216 inside, a hint of 30 and an age of 40 leave 216 - 30 - 9 - 40 - 4 = 133, less 19 when
  // there is an icon.
  double right = inner.right();

  const QString hint = clipKeyHint(index);
  if (!hint.isEmpty()) {
    const QFont hintFont = kitFont(10, QFont::Medium);
    const QFontMetricsF hm(hintFont);
    right -= hm.horizontalAdvance(hint);
    p.setFont(hintFont);
    p.setPen(CC::dim());
    p.drawText(QPointF(right, inner.top() + (inner.height() - hm.height()) / 2 + hm.ascent()), hint);
    right -= 4 + 5;
  }
  const QString age = clipAgo(item.at);
  right -= fm.horizontalAdvance(age);
  p.setFont(font);
  p.setPen(CC::dim());
  p.drawText(QPointF(right, baseline), age);
  right -= 4;

  double left = inner.left();
  if (const std::optional<QImage> icon = clip.icon(item.bundle)) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(left, inner.top() + (inner.height() - 14) / 2, 14, 14), *icon);
    p.restore();
    left += 14 + 5;
  }
  p.setFont(font);
  p.setPen(grey(0.75));
  // The width left can fall below zero when hint and age are long; it is held at 0.
  p.drawText(QPointF(left, baseline), fm.elidedText(item.app, Qt::ElideRight, std::max(0.0, right - left)));
}

}  // namespace

QFont cardMonoFont(double pixels, QFont::Weight weight) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // Sizes are rounded to whole pixels, so 10.5 becomes 11. Qt accepts only sizes above zero, hence
  // the floor of 1.
  font.setPixelSize(qMax(1, qRound(pixels)));
  font.setWeight(weight);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QString clipCardText(const QString& text) {
  return text.trimmed();
}

// Only a dollar sign followed by a space counts as a prompt: "$ ls -la" gives "ls -la", while
// "$HOME/run" stays whole.
QString clipTermCommand(const QString& text) {
  const QString trimmed = clipCardText(text);
  return trimmed.startsWith(QStringLiteral("$ ")) ? trimmed.mid(2) : trimmed;
}

QString clipLinkTitle(const QString& text) {
  // An address without a scheme parses as a path with an empty host and so gets the fallback
  // title.
  const QUrl url(clipCardText(text), QUrl::StrictMode);
  // In letters as the address line below shows it, not in its ASCII form.
  if (url.isValid() && !url.host().isEmpty())
    return QUrl::fromAce(url.host(QUrl::EncodeUnicode).toLatin1(), QUrl::IgnoreIDNWhitelist);
  return QStringLiteral("Посилання");
}

ClipFileLines clipFileLines(const QStringList& paths) {
  ClipFileLines out;
  for (qsizetype i = 0; i < std::min<qsizetype>(paths.size(), 4); ++i)
    out.names.append(QFileInfo(paths[i]).fileName());
  // Six paths give four names and 2 more; four or fewer give 0.
  out.more = int(std::max<qsizetype>(paths.size() - 4, 0));
  return out;
}

// Going through the store's list rather than the entry's is what gives the dots their order and
// drops ids the store no longer has.
QList<QColor> clipTagDots(const ClipItem& item, const QList<ClipTag>& storeTags) {
  QList<QColor> dots;
  for (const ClipTag& tag : storeTags) {
    if (dots.size() == 3) break;
    if (item.tags.contains(tag.id)) dots.append(CC::tag(tag.color));
  }
  return dots;
}

// paintFooter keeps no room for an empty hint, so from the tenth card on the age moves to the
// right edge.
QString clipKeyHint(int index) {
  if (index < 0 || index > 8) return {};
  return QStringLiteral("Ctrl+") + QString::number(index + 1);
}

// Lays the text out line by line and stops at the limit. `most` must be at least 1: the test
// compares the count with most - 1, so 0 would never stop it.
QStringList cardLines(const QString& text, const QFont& font, double width, int most) {
  QString laid = shownPart(text);
  // QTextLayout breaks at this separator, not at '\n'. The swap is one unit for one, so positions
  // stay the same.
  laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laid, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // The width has to be set first: it decides how much text the line takes, and textLength() is
    // read right after.
    line.setLineWidth(width);
    QString part = laid.mid(line.textStart(), line.textLength());
    // A line's range includes the separator that ended it, which must not be drawn.
    if (!part.isEmpty() && part.back() == QChar::LineSeparator) part.chop(1);
    if (int(lines.size()) == most - 1 && line.textStart() + line.textLength() < laid.size()) {
      // The last line allowed while text goes on: it ends in "…", also when
      // it ends at a line break with room to spare.
      const QFontMetricsF fm(font);
      const QString rest = laid.mid(line.textStart());
      const qsizetype cut = rest.indexOf(QChar::LineSeparator);
      // For "a", "b", "c" on three lines and a limit of 2, the rest at the second line is "b",
      // separator, "c"; the cut is at 1 and the result "b…". With no separator ahead, the whole
      // rest is handed over and elided to the width.
      lines.append(cut < 0 ? fm.elidedText(rest, Qt::ElideRight, width)
                           : fm.elidedText(rest.left(cut) + QChar(0x2026), Qt::ElideRight, width));
      break;
    }
    lines.append(part);
  }
  layout.endLayout();
  return lines;
}

void paintCardSpinner(QPainter& p, const QRectF& rect, int step, const QColor& color) {
  constexpr int spokes = 12;
  const double side = std::min(rect.width(), rect.height());
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(rect.center());
  QPen pen;
  pen.setWidthF(side / 9.0);
  pen.setCapStyle(Qt::RoundCap);
  for (int i = 0; i < spokes; ++i) {
    // How many steps ago this spoke was the brightest. The second modulo is needed because % keeps
    // the sign: step 2 and spoke 5 give -3, then 9, and a strength of 0.37.
    const int age = ((step - i) % spokes + spokes) % spokes;
    pen.setColor(faded(color, 1.0 - age * 0.07));
    p.setPen(pen);
    // For a side of 20 the spoke runs from 5 to 9 above the centre; the rotation adds up, so spoke
    // i stands at i × 30 degrees.
    p.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
    p.rotate(360.0 / spokes);
  }
  p.restore();
}

// Sets no clip of its own, though text may run past the body and pictures have square corners. The
// caller clips, as paintClipCard does.
void paintClipCardBody(QPainter& p, const QRectF& body, const ClipItem& item, Clip& clip) {
  bodyOf(item.kind)(p, body, item, clip);
}

void paintClipCard(QPainter& p, QPointF at, const ClipItem& item, const ClipCardState& state, Clip& clip) {
  const QRectF body(at, QSizeF(cardWidth, cardBodyHeight));
  const QPainterPath shape = continuousRect(body, cardRadius);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);

  paintShadow(p, body, cardRadius,
              state.selected ? Shadow{faded(Qt::black, 0.35), 8, 2} : Shadow{faded(Qt::black, 0.15), 3, 2});
  p.fillPath(shape, darkBody(item.kind) ? cardLook::codeFill : CC::surface());

  // This inner save confines the rounded clip to the body and its marks. It must be undone before
  // the footer, which lies below the shape and would be cut away.
  p.save();
  p.setClipPath(shape);
  paintClipCardBody(p, body, item, clip);

  // The marks in the top-right corner: the pin, then the tag dots.
  const QList<QColor> dots = clipTagDots(item, clip.db().tags);
  // Dots are placed from the right, last one first, so they read in tag order. With the body at 0,
  // three dots start at 201, 187 and 173, and the pin at 159; without dots the pin takes 201.
  double x = body.right() - 9;
  for (qsizetype i = dots.size() - 1; i >= 0; --i) {
    x -= 10;
    p.setPen(Qt::NoPen);
    p.setBrush(dots[i]);
    p.drawEllipse(QRectF(x, body.top() + 9, 10, 10));
    x -= 4;
  }
  if (item.pinned) {
    const QPixmap pin = symbolPixmap(QStringLiteral("pin.fill"), 10, cardLook::pinMark, deviceRatio(p));
    p.drawPixmap(QRectF(x - 10, body.top() + 9, 10, 10), pin, QRectF(pin.rect()));
  }
  p.restore();

  // Drawn after the body, so a picture that fills the card does not cover the border.
  innerStroke(p, body, cardRadius, state.selected ? CC::ring() : faded(Qt::white, 0.08),
              state.selected ? 2.5 : 1);
  if (state.busy)
    paintCardSpinner(p, QRectF(body.center() - QPointF(10, 10), QSizeF(20, 20)), state.spin, Qt::white);

  paintFooter(p, QRectF(body.left(), body.bottom() + cardFooterGap, cardWidth, cardFooterHeight), item,
              state.index, clip);
  p.restore();
}

}  // namespace nork
