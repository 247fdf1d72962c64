/*
 * Sets the application-wide style, palette, font and icon theme, and supplies small pieces for the
 * views: pixel-sized fonts, plain-text labels, a narrow scroll bar and tinted symbols. An icon is
 * asked for by a symbol name, which a fixed table turns into a Breeze name; symbolPixmap tries its
 * hand-drawn marks first and the theme after them. Theme lookups use the search paths and theme
 * name that setLook puts in place, so it belongs before the first icon request.
 */
#include "ui/kit/look.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QTranslator>
#include <algorithm>

#include "core/log.h"
#include "ui/kit/colors.h"

namespace nork {

void setLook(QApplication& app) {
  // Fusion draws from the palette alone, so the desktop's own style and colour
  // scheme cannot darken or restyle the views.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);

  // Roles set without a group fill Active, Inactive and Disabled alike, so a window that loses the
  // focus keeps its colours, the selection's included.
  QPalette palette;
  palette.setColor(QPalette::Window, page);
  palette.setColor(QPalette::WindowText, ink);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::AlternateBase, page);
  palette.setColor(QPalette::Text, ink);
  palette.setColor(QPalette::PlaceholderText, muted);
  palette.setColor(QPalette::Button, Qt::white);
  palette.setColor(QPalette::ButtonText, ink);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, navy);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, navy);
  palette.setColor(QPalette::LinkVisited, navy2);
  palette.setColor(QPalette::ToolTipBase, Qt::white);
  palette.setColor(QPalette::ToolTipText, ink);
  palette.setColor(QPalette::Light, Qt::white);
  palette.setColor(QPalette::Midlight, colorHex(0xE2E8F0));
  palette.setColor(QPalette::Mid, colorHex(0xCBD5E1));
  palette.setColor(QPalette::Dark, colorHex(0x94A3B8));
  palette.setColor(QPalette::Shadow, ink);
  // These must follow the calls above, which wrote the Disabled group too: placed earlier, muted
  // would be overwritten with ink and disabled text would look enabled.
  palette.setColor(QPalette::Disabled, QPalette::Text, muted);
  palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
  app.setPalette(palette);

  // The check only logs: kitFont names the family either way, and Qt picks a substitute when it is
  // missing.
  if (!QFontDatabase::families().contains(QLatin1String(fontFamily)))
    qCDebug(lcApp) << "the font" << fontFamily << "is not installed; the desktop's font stands in";
  app.setFont(kitFont(13));

  // Some platforms (the offscreen one among them) give Qt no icon folders.
  QStringList iconPaths = QIcon::themeSearchPaths();
  // Found folders are appended, so those Qt already knew are searched first, and a folder in both
  // lists is not added twice.
  for (const QString& dir : QStandardPaths::locateAll(
           QStandardPaths::GenericDataLocation, QStringLiteral("icons"), QStandardPaths::LocateDirectory))
    if (!iconPaths.contains(dir)) iconPaths << dir;
  QIcon::setThemeSearchPaths(iconPaths);
  // The table's icon names are Breeze's; under another theme some could be missing, and symbol
  // would then return a null icon.
  QIcon::setThemeName(QStringLiteral("breeze"));
}

// Returns false when the file cannot be loaded or installed; Qt's own texts then stay untranslated
// and the application runs on.
bool installQtTranslations(QApplication& app) {
  // Owned by the application, since Qt keeps only a pointer to an installed translator and it must
  // outlive every text lookup.
  auto* qt = new QTranslator(&app);
  if (!qt->load(QLocale(QLocale::Ukrainian, QLocale::Ukraine), QStringLiteral("qtbase"), QStringLiteral("_"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    qCDebug(lcApp) << "Qt's Ukrainian translations are not installed (qt6-translations-l10n)";
    delete qt;
    return false;
  }
  return QCoreApplication::installTranslator(qt);
}

// Sizes are in pixels, so they do not follow the screen's font DPI. The value is rounded and held
// at 1 or more, as QFont refuses zero and negative sizes: 12.6 gives 13, while 0.3 rounds to 0 and
// becomes 1.
QFont kitFont(double pixels, QFont::Weight weight) {
  QFont font(QString::fromLatin1(fontFamily));
  font.setPixelSize(qMax(1, qRound(pixels)));
  font.setWeight(weight);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  // Left to itself, QLabel guesses the format, and text that looks like HTML would be rendered as
  // markup.
  l->setTextFormat(Qt::PlainText);
  l->setFont(font);
  // The colour goes into every group of the label's own palette, so a disabled label keeps it
  // instead of turning muted.
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
  return l;
}

// Styles the vertical bar alone. Of its 8 px width the handle's side margins take 2, leaving 6, so
// the 3 px radius rounds the ends fully. The minimum height keeps the handle easy to grab in long
// lists, and the zero-height line rules remove the arrow buttons.
void slimScrollBar(QAbstractScrollArea* area) {
  area->verticalScrollBar()->setStyleSheet(QStringLiteral(
      "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(23, 69, 106, 0.28); border-radius: 3px;"
      " min-height: 28px; margin: 0 1px; }"
      "QScrollBar::handle:vertical:hover { background: rgba(23, 69, 106, 0.45); }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
}

// Built on the first call and shared by reference afterwards. Several symbols may share an icon,
// as plus and plus.circle share list-add, so an icon name does not lead back to one symbol. For
// circle, checkmark.circle.fill and terminal these entries serve symbol only, because symbolPixmap
// draws those itself.
const QList<QPair<QString, QString>>& symbolTable() {
  static const QList<QPair<QString, QString>> table = {
      {"archivebox", "package"},
      {"arrow.down.doc", "document-import"},
      {"arrow.down.to.line", "download"},
      {"arrow.turn.down.right", "go-jump"},
      {"arrow.up.doc", "document-export"},
      {"arrow.up.forward.app", "window-new"},
      {"arrow.up.right", "draw-arrow"},
      {"arrow.uturn.backward", "edit-undo"},
      {"bubble.left", "dialog-messages"},
      {"calendar", "view-calendar"},
      {"calendar.badge.clock", "view-calendar-upcoming-events"},
      {"camera.viewfinder", "camera-photo"},
      {"checklist", "view-task"},
      {"checkmark.circle.fill", "dialog-ok"},
      {"checkmark.square.fill", "checkbox"},
      {"chevron.backward", "go-previous"},
      {"chevron.down", "arrow-down"},
      {"chevron.left", "arrow-left"},
      {"chevron.left.forwardslash.chevron.right", "code-context"},
      {"chevron.right", "arrow-right"},
      {"chevron.up.chevron.down", "handle-sort"},
      {"circle", "draw-circle"},
      {"creditcard", "wallet-open"},
      {"display", "video-display"},
      {"doc", "text-x-generic"},
      {"doc.on.clipboard", "edit-paste"},
      {"doc.on.clipboard.fill", "edit-paste"},
      {"doc.on.doc", "edit-copy"},
      {"doc.text", "view-pim-notes"},
      {"envelope", "mail-message"},
      {"exclamationmark.circle.fill", "dialog-error"},
      {"exclamationmark.triangle.fill", "dialog-warning"},
      {"film", "video-x-generic"},
      {"folder", "folder"},
      {"folder.fill", "folder"},
      {"gearshape", "configure"},
      {"gobackward.15", "media-seek-backward"},
      {"goforward.15", "media-seek-forward"},
      {"hand.wave.fill", "hand"},
      {"highlighter", "draw-highlight"},
      {"keyboard", "input-keyboard"},
      {"line.diagonal", "draw-line"},
      {"link", "link"},
      {"macwindow", "window"},
      {"macwindow.badge.plus", "window-new"},
      {"magnifyingglass", "edit-find"},
      {"mic.fill", "audio-input-microphone"},
      {"paintpalette", "color-management"},
      {"paperclip", "mail-attachment"},
      {"pause.circle.fill", "media-playback-pause"},
      {"pause.fill", "media-playback-pause"},
      {"pencil", "document-edit"},
      {"pencil.tip", "draw-freehand"},
      {"person", "user"},
      {"person.2", "group"},
      {"person.2.wave.2.fill", "meeting-attending"},
      {"person.crop.circle", "im-user"},
      {"person.crop.square.badge.camera", "camera-web"},
      {"phone.fill", "call-start"},
      {"photo", "insert-image"},
      {"pin.fill", "pin"},
      {"play.fill", "media-playback-start"},
      {"plus", "list-add"},
      {"plus.circle", "list-add"},
      {"record.circle", "media-record"},
      {"rectangle", "draw-rectangle"},
      {"rectangle.dashed.badge.record", "media-record"},
      {"sidebar.left", "sidebar-expand-left"},
      {"slider.horizontal.3", "adjustlevels"},
      {"sparkles", "tools-wizard"},
      {"square", "draw-rectangle"},
      {"square.and.arrow.up", "document-share"},
      {"stop.fill", "media-playback-stop"},
      {"tablecells", "table"},
      {"tag", "tag"},
      {"terminal", "utilities-terminal"},
      {"text.alignleft", "format-justify-left"},
      {"text.viewfinder", "edit-select-text"},
      {"textformat", "draw-text"},
      {"trash", "edit-delete"},
      {"waveform", "view-media-visualization"},
      {"xmark", "window-close"},
      {"xmark.circle.fill", "dialog-close"},
  };
  return table;
}

// The match is exact and case-sensitive; an unlisted name gives an empty string, which symbol
// takes as no icon.
QString breezeName(const QString& symbol) {
  for (const auto& [name, icon] : symbolTable())
    if (name == symbol) return icon;
  return {};
}

// A name outside the table and a listed icon the theme lacks end alike: a debug line and a null
// icon, which the caller can test with isNull as symbolPixmap does.
QIcon symbol(const QString& name) {
  const QString icon = breezeName(name);
  if (icon.isEmpty() || !QIcon::hasThemeIcon(icon)) {
    qCDebug(lcApp) << "no icon for the symbol" << name;
    return {};
  }
  return QIcon::fromTheme(icon);
}

namespace {

// The choice marks Breeze has no faithful icon for: its "circle" is a full
// disc and its check has no disc, which made a chosen item look unchosen.
bool paintChoiceMark(QPainter& p, const QString& name, double pixels, const QColor& color) {
  const bool on = name == QLatin1String("checkmark.circle.fill");
  // False means the painter is untouched, so the next mark or the theme icon can still be tried on
  // the same pixmap.
  if (!on && name != QLatin1String("circle")) return false;
  p.setRenderHint(QPainter::Antialiasing);
  // The line grows with the mark but never falls below 1: 24 pixels give 2, and 9 give 1 instead
  // of 0.75.
  const double line = std::max(1.0, pixels / 12.0);
  // A pen straddles its path, so the disc is inset by half a line to keep the stroke inside the
  // pixmap: at 24 pixels it runs from 1 to 23 and the stroke reaches 0 and 24.
  const QRectF disc = QRectF(0, 0, pixels, pixels).adjusted(line / 2, line / 2, -line / 2, -line / 2);
  if (!on) {
    p.setPen(QPen(color, line));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(disc);
    return true;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(disc);
  // The check is cut out of the disc, so whatever lies below shows through.
  QPainterPath check;
  check.moveTo(pixels * 0.29, pixels * 0.52);
  check.lineTo(pixels * 0.44, pixels * 0.67);
  check.lineTo(pixels * 0.72, pixels * 0.36);
  // Clear erases wherever the stroke covers, whatever the pen's colour. The mode stays set on the
  // painter, so the check has to be drawn last.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(QPen(Qt::black, pixels / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(check);
  return true;
}

// The terminal: Breeze has only the full-colour application icon, which the
// tint would fill into a solid square. A prompt and a cursor instead.
bool paintTerminalMark(QPainter& p, const QString& name, double pixels, const QColor& color) {
  if (name != QLatin1String("terminal")) return false;
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color, std::max(1.0, pixels / 10.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  // Points are fractions of the size: at 50 pixels the prompt runs from (9, 14) to its tip at (21,
  // 25) and back to (9, 36), with the cursor at height 37 from 25 to 41.
  QPainterPath prompt;
  prompt.moveTo(pixels * 0.18, pixels * 0.28);
  prompt.lineTo(pixels * 0.42, pixels * 0.5);
  prompt.lineTo(pixels * 0.18, pixels * 0.72);
  p.drawPath(prompt);
  p.drawLine(QPointF(pixels * 0.5, pixels * 0.74), QPointF(pixels * 0.82, pixels * 0.74));
  return true;
}

// The update's circled down arrow: Breeze's "download" is a tray.
bool paintDownloadMark(QPainter& p, const QString& name, double pixels, const QColor& color) {
  // This name is not in symbolTable, so symbol gives a null icon for it; the mark is reached
  // through symbolPixmap alone.
  if (name != QLatin1String("arrow.down.circle.fill")) return false;
  p.setRenderHint(QPainter::Antialiasing);
  const double line = std::max(1.0, pixels / 12.0);
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawEllipse(QRectF(0, 0, pixels, pixels).adjusted(line / 2, line / 2, -line / 2, -line / 2));
  // The arrow is cut out of the disc, as the check of a chosen item is.
  QPainterPath arrow;
  // The shaft and the head are separate subpaths that meet at one tip. At 100 pixels that is (50,
  // 72), with the head's ends at (31, 53) and (69, 53).
  arrow.moveTo(pixels * 0.5, pixels * 0.25);
  arrow.lineTo(pixels * 0.5, pixels * 0.72);
  arrow.moveTo(pixels * 0.31, pixels * 0.53);
  arrow.lineTo(pixels * 0.5, pixels * 0.72);
  arrow.lineTo(pixels * 0.69, pixels * 0.53);
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.setPen(QPen(Qt::black, pixels / 9.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(arrow);
  return true;
}

}  // namespace

// An unknown name still yields a pixmap of the requested size, fully transparent and not null for
// a positive size.
QPixmap symbolPixmap(const QString& name, int pixels, const QColor& color, double dpr) {
  // Storage is in device pixels, drawing in logical ones: 16 pixels at a ratio of 1.5 make a 24 ×
  // 24 pixmap that painters still address from 0 to 16.
  QPixmap tinted(QSize(pixels, pixels) * dpr);
  tinted.setDevicePixelRatio(dpr);
  // A new pixmap's content is undefined, and the cut-out marks and the tint both rely on the alpha
  // this fill provides.
  tinted.fill(Qt::transparent);
  {
    // The block ends this painter before the next one opens, since a pixmap takes one active
    // painter at a time.
    QPainter drawn(&tinted);
    if (paintChoiceMark(drawn, name, pixels, color) || paintTerminalMark(drawn, name, pixels, color) ||
        paintDownloadMark(drawn, name, pixels, color))
      return tinted;
  }
  const QIcon icon = symbol(name);
  if (icon.isNull()) return tinted;
  QPainter p(&tinted);
  icon.paint(&p, QRect(0, 0, pixels, pixels));
  // SourceIn keeps the alpha the icon left and replaces its colour: with an opaque tint, a
  // half-opaque edge pixel becomes half-opaque tint, and an empty pixel stays empty.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(QRect(0, 0, pixels, pixels), color);
  return tinted;
}

}  // namespace nork
