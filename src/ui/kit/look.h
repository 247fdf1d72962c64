#pragma once

// The application's one look, whatever the desktop's theme: a fixed light
// palette, Inter, and Breeze icons named by the symbol names the views use.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>

class QAbstractScrollArea;
class QApplication;
class QLabel;
class QWidget;

namespace nork {

// Sets the palette, the font and the icon theme once, before any window exists.
void setLook(QApplication& app);

// Qt's own texts (file dialogs, standard buttons) in Ukrainian, as the rest
// of the interface; false when the system has no Ukrainian Qt translations.
bool installQtTranslations(QApplication& app);

// The family every text of the application is set in.
inline constexpr const char* fontFamily = "Inter";

// The look's font at a size in device-independent pixels (the views' points).
QFont kitFont(double pixels, QFont::Weight weight = QFont::Normal);

// A label that shows `text` as it is (never as markup) in a font and colour.
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent);

// A thin vertical scroll bar for lists on the light panes: a rounded navy
// handle on no track, no arrows.
void slimScrollBar(QAbstractScrollArea* area);

// Every symbol name the views use, with the Breeze icon that shows it.
const QList<QPair<QString, QString>>& symbolTable();

// The Breeze name of a symbol; empty for a name outside the table.
QString breezeName(const QString& symbol);

// The icon of a symbol; a null icon for a name outside the table or an icon
// the theme lacks.
QIcon symbol(const QString& name);

// The symbol drawn in one colour, `pixels` square, for a surface that tints it
// (white on a badge, navy on a chip).
QPixmap symbolPixmap(const QString& name, int pixels, const QColor& color, double dpr = 1.0);

}  // namespace nork
