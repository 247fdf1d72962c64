#include "library/import_names.h"

#include <QFileInfo>

#include "core/blanks.h"
#include "core/constants.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "core/graphemes.h"
#include "core/json_codec.h"
#include "core/meeting_id.h"
#include "core/name_text.h"

namespace nork {

namespace {

const QString kDash = QStringLiteral(" — ");
constexpr int kNameLimit = 80;

}  // namespace

QString importExtension(const QString& fileName) {
  return extensionOf(fileName);
}

QString importName(const QString& path) {
  QString name = stemOf(QFileInfo(path).fileName()).normalized(QString::NormalizationForm_C);
  // Tabs and line breaks would split the lines of the lists that name files;
  // format characters hide in a name or turn it around on screen.
  name = blankForFileName(name, u":\u2028\u2029");
  name.replace(kDash, QStringLiteral(" - "));
  name = trimBlanks(name);
  // Behind the stamp's " — " a leading "— " would make a second separator, and
  // the transcriber names the transcript after the last one.
  if (name.startsWith(QStringLiteral("— "))) name[0] = QLatin1Char('-');
  if (name.isEmpty()) return QStringLiteral("Завантажений файл");
  return leftGraphemes(name, kNameLimit);
}

QDateTime importDate(const QString& path) {
  const QDateTime changed = QFileInfo(path).lastModified();
  return changed.isValid() ? changed : QDateTime::currentDateTime();
}

ImportStems importStems(const QString& path, const ImportClaims& claimed) {
  const Globals& g = globals();
  const QDateTime when = importDate(path);
  const QString day = localStamp(when, QStringLiteral("yyyy-MM-dd HH-mm")) + kDash;
  const QString stamp = localStamp(when, QStringLiteral("yyyyMMdd HHmmss")) + kDash;
  const QString name = importName(path);

  const auto isFree = [&](const QString& candidate) {
    const QString stem = day + candidate;
    const QString base = stamp + candidate;
    if (claimed.stems.contains(stem) || claimed.bases.contains(base)) return false;
    if (entryExists(g.folder + QLatin1Char('/') + stem + QStringLiteral(".txt"))) return false;
    for (const QString& ext : audioExts)
      if (entryExists(g.audioDir + QLatin1Char('/') + base + QLatin1Char('.') + ext)) return false;
    return true;
  };
  QString candidate = name;
  for (int k = 2; !isFree(candidate); ++k) candidate = name + QLatin1Char(' ') + QString::number(k);
  return {day + candidate, stamp + candidate};
}

}  // namespace nork
