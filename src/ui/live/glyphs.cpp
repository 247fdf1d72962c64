/*
 * Replaces the full-width plus with an ordinary one in text about to be painted when neither the
 * kit font nor an installed family has it.
 */
#include "ui/live/glyphs.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#include "ui/kit/look.h"

namespace nork {

namespace {

bool haveWidePlus() {
  constexpr uint widePlus = 0xFF0B;
  if (QFontMetrics(kitFont(13)).inFontUcs4(widePlus)) return true;
  const QStringList families = QFontDatabase::families();
  for (const QString& family : families) {
    if (QFontMetrics(QFont(family)).inFontUcs4(widePlus)) return true;
  }
  return false;
}

}  // namespace

QString drawable(const QString& text) {
  // The font scan runs once, on the first call.
  static const bool have = haveWidePlus();
  if (have || !text.contains(QChar(0xFF0B))) return text;
  QString shown = text;
  return shown.replace(QChar(0xFF0B), QLatin1Char('+'));
}

}  // namespace nork
